/*
 * Builds the option objects of a conversion session, saves, loads and compares them as one list,
 * and points a single reusable item at the pair to convert next. The convert type comes first,
 * because the factory derives the source set, destination set and item map from it. For each index
 * ConfigOne lets the item map select the current pair and then copies the resulting pointers into
 * the item. Anything that works on all options goes through Options(), whose order must be the
 * same in every session.
 */
#include "engine/UConvertSession.h"

#include <filesystem>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

namespace fs = std::filesystem;

TRecentFileList TTaskSession::RecentFiles() const {
    return TRecentFileList(std::string(kAppRegKey) + "\\" + fileSetting_.registryListName);
}

void TTaskSession::SaveToFile(const std::string& fileName) {
    std::error_code ec;
    // An empty file (the save dialog makes a new one so) holds nothing worth a copy.
    if (fs::exists(fileName, ec) && !(fs::is_regular_file(fileName, ec) && fs::file_size(fileName, ec) == 0)) {
        fs::copy_file(fileName, fileName + ".bak", fs::copy_options::overwrite_existing, ec);
        // Thrown before the name, the recent list or the file is touched, so a failed copy leaves
        // the old session file as it was.
        if (ec) throw Exception("Cannot keep a copy of " + fileName + ": " + ec.message());
    }
    fileName_ = fileName;
    RecentFiles().Add(fs::absolute(fileName).string());
    SaveOptions(fileName);
}

// Loads the file into a second session of the same type and compares the two. A file that cannot
// be loaded counts as changed.
bool TTaskSession::IsChanged() const {
    if (fileName_.empty()) return true;
    try {
        auto saved = NewSameType();
        saved->LoadFromFile(fileName_);
        return !Equals(*saved);
    } catch (const std::exception&) {
        return true;
    }
}

std::string TTaskSession::Caption() const { return fileName_.empty() ? GetDescription() : fileName_; }

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                                 TConvertSessionObjectFactory& factory)
    : factory_(factory), typeOptions_(std::move(typeOptions)) {
    // Uses the member, since the parameter was emptied by the move.
    sourceSet_ = factory_.NewSourceSetOptions(*typeOptions_);
    destSet_ = factory_.NewDestSetOptions(*typeOptions_);
    itemMap_ = factory_.NewItemMapOptions(*typeOptions_);
    rowsSelect_ = std::make_unique<TConvertRowsSelectOptions>();
    misc_ = std::make_unique<TConvertMiscOptions>();
    // The map borrows both sets. It is declared after them in the class and is therefore destroyed
    // before them.
    itemMap_->SetSourceSet(sourceSet_.get());
    itemMap_->SetDestSet(destSet_.get());
    item_ = std::make_unique<TConvertItem>();
}

// Defined here because the header only forward-declares some option types, and unique_ptr needs
// them complete to delete them.
TConvertSession::~TConvertSession() = default;

std::vector<TDataConvertModel*> TConvertSession::Options() const {
    return {typeOptions_.get(), sourceSet_.get(), destSet_.get(), itemMap_.get(), rowsSelect_.get(), misc_.get()};
}

int TConvertSession::ItemCount() const { return itemMap_->ItemCount(); }

void TConvertSession::ConfigOne(int index) {
    // Must come first: the current source and destination read below depend on the selected index.
    itemMap_->ConfigItem(index);
    for (const auto* options : Options()) TLog::Global().Debug(MaskSqlKeys(options->GetDescription()));
    // True from two items on, false for a single one.
    item_->readSample_ = ItemCount() > 1;
    item_->source_ = sourceSet_->CurrentSourceOptions();
    item_->dest_ = destSet_->CurrentDestOptions();
    item_->rowsSelect_ = rowsSelect_.get();
    item_->misc_ = misc_.get();
}

void TConvertSession::AfterConvertOne(int index) { itemMap_->AfterConvertItem(index); }

bool TConvertSession::CanConvertItem() const {
    const TDestOptions* dest = destSet_->CurrentDestOptions();
    // Without a current destination nothing objects, so the answer is yes.
    return !dest || dest->CanConvertItem();
}

std::string TConvertSession::GetDescription() const {
    return "From : " + sourceSet_->GetDescription() + "\r\nTo : " + destSet_->GetDescription();
}

void TConvertSession::SaveOptions(const std::string& fileName, bool fresh) const {
    const std::string section = SectionName();
    TIniFileBatch batch(fileName, fresh);
    for (const auto* options : Options()) options->SaveToFile(fileName, section);
    // Reached only when all options were written; an exception from one of them skips the commit.
    batch.Commit();
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    // The recent list is a convenience: a settings store that cannot be written stops no export.
    try {
        RecentFiles().Add(fs::absolute(fileName).string());
    } catch (const std::exception& e) {
        const std::string text = std::string("Can not update the recent session list: ") + e.what();
        TLog::Global().Log(TLogLevel::llWarn, text);
        TLog::GetLogger("cmdline").Log(TLogLevel::llWarn, text);
    }
    const std::string section = SectionName();
    for (auto* options : Options()) {
        options->LoadFromFile(fileName, section);
        options->AfterLoad();
    }
    // A file that names no type gets it from its extension, passed with the dot, such as ".csv".
    if (typeOptions_->convertType.empty())
        typeOptions_->convertType = factory_.GetConvertTypeByExt(fs::path(fileName).extension().string());
}

bool TConvertSession::Equals(const TTaskSession& other) const {
    const auto* o = dynamic_cast<const TConvertSession*>(&other);
    if (!o) return false;
    const auto mine = Options(), theirs = o->Options();
    if (mine.size() != theirs.size()) return false;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (!mine[i]->Equals(*theirs[i])) return false;
    return true;
}

bool TConvertSession::IsBlank() const {
    return fileName_.empty() && (destSet_->GetDescription().empty() || ItemCount() == 0);
}

std::unique_ptr<TTaskSession> TConvertSession::NewSameType() const {
    // Carries over only the convert type; the other options start fresh from the factory and the
    // constructor.
    return factory_.NewSession(typeOptions_->Clone());
}

}  // namespace mt
