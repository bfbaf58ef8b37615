/*
 * Controls where converted data goes and opens the result afterwards. A one-item set hands its
 * work to one destination controller, a set of several items to a container controller. A file
 * destination is split again into a file name part and an export part made for the type, and the
 * name travels from the edit through onFileName to the export part. SetRoleType has to run before
 * BindUI and SetOptions, because it creates the sub-controllers that both of them use.
 */
#include "ui/wizard/UDestSetController.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/UFolders.h"
#include "base/UStrUtils.h"
#include "engine/USourceOptions.h"
#include "excel/UExcelExportOptions.h"
#include "session/UFileDestOptions.h"
#include "ui/wizard/UFileDestUIPackage.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNItemDestSetUIPackage.h"
#include "ui/wizard/USourceController.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

namespace {

// Made at first use and shared by OpenWithDesktop and SetDesktopOpener. While it is empty, Qt
// opens the path.
std::function<bool(const std::string&)>& DesktopOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// The result as the user should read it: a full path.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // When no full path can be formed, the path is returned as given. Normalizing works on the
    // text alone: "/out/x/../a.xls" becomes "/out/a.xls" without following links.
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

bool OpenWithDesktop(const std::string& path) {
    if (DesktopOpener()) return DesktopOpener()(path);
    // False when no launcher is found; Qt says so only on standard error.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// The opener replaces the desktop completely; passing an empty function brings the desktop back.
void SetDesktopOpener(std::function<bool(const std::string&)> opener) { DesktopOpener() = std::move(opener); }

// An empty ResultPath means the destination has nothing to open, and the call does nothing.
void TDestSetController::ViewResult() {
    if (ResultPath().empty()) return;
    const std::string path = FullPath(ResultPath());
    if (!OpenWithDesktop(path))
        ShowMessage(nullptr, "No program is set up to open \"" + path +
                                 "\".\nUse Open Folder to see where it is, or set up a program for this kind of file.");
}

void TDestSetController::OpenResultFolder() {
    if (ResultPath().empty()) return;
    const std::filesystem::path result = FullPath(ResultPath());
    std::error_code ec;
    // A result that is a folder is opened itself; otherwise its parent is taken, so "/out/a.xls"
    // opens "/out". With the error code a missing path raises no exception and counts as not a
    // folder.
    const std::string folder =
        std::filesystem::is_directory(result, ec) ? result.string() : result.parent_path().string();
    if (!OpenWithDesktop(folder)) ShowMessage(nullptr, "No program is set up to open the folder \"" + folder + "\".");
}

namespace {

class TDestFileView : public TDataConvertView {
public:
    explicit TDestFileView(TDestFileUIPackage& package) : package_(package) {
        // The package may come without a file edit; Validate then accepts, and the controller
        // skips its file name work.
        if (package.edtDataFile) {
            WatchEvent(package.edtDataFile);
            connect(package.edtDataFile, &TFileNameEdit::changed, this, [this] { DoChange(package_.edtDataFile); });
            // The extension is added when editing ends rather than on each change, so a half-typed
            // name is left alone.
            connect(package.edtDataFile->LineEdit(), &QLineEdit::editingFinished, this,
                    [this] { package_.edtDataFile->CompleteExtension(); });
        }
        WatchEvent(package.cbbEncoding);
    }
    bool Validate() override {
        TFileNameEdit* edit = package_.edtDataFile;
        if (!edit) return true;
        // Completed before the checks, so the name tested is the one the edit holds afterwards.
        edit->CompleteExtension();
        const std::string name = edit->FileName();
        if (name.empty()) return Refuse(edit, "Please input data file name.");
        // An existing file is not probed, because opening it this way would empty it.
        if (std::filesystem::exists(name)) return true;
        // The folder must exist and be writable: the run would fail at its end otherwise.
        std::ofstream probe(name, std::ios::binary);
        if (!probe) {
            // Taken before the message is built, since later calls may change errno.
            const std::string reason = std::strerror(errno);
            return Refuse(edit, "Can not create data file \"" + name + "\" : " + reason);
        }
        // The probe has created an empty file. It is closed before removal because some platforms
        // refuse to delete an open file.
        probe.close();
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
        return true;
    }
    TDestFileUIPackage& package_;
};

}  // namespace

void TDestFileController::InitUI() {
    SetView(std::make_unique<TDestFileView>(PackageAs<TDestFileUIPackage>()));
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (!package.edtDataFile) return;
    // The view connected to the same signal earlier, in its constructor, so an unmuted edit
    // reaches the options before onFileName passes the name on. Using the view as context ends the
    // connection with it.
    QObject::connect(package.edtDataFile, &TFileNameEdit::changed, View(), [this] {
        if (onFileName) onFileName(FileName());
    });
    // No source is known yet, so the suggested name is "query" plus the edit's default extension.
    if (package.edtDataFile->FileName().empty()) Suggest({});
}

// Quotes are dropped, separators become underscores and the rest is lowercased: Sales."Q1/Q2" with
// the extension "xls" gives "sales.q1_q2.xls". An empty source name gives "query".
std::string TDestFileController::SuggestedName(const std::string& sourceName, const std::string& defaultExt) {
    std::string name;
    for (char c : sourceName.empty() ? std::string("query") : sourceName) {
        if (c == '"') continue;
        name += (c == '*' || c == '\\' || c == '/' || c == '|') ? '_' : c;
    }
    name = QString::fromStdString(name).toLower().toStdString();
    return defaultExt.empty() ? name : name + "." + defaultExt;
}

// Replaces the file name but keeps the folder already chosen. With "/out/a.xls" in the edit,
// default extension "xls" and source "Orders", the result is "/out/orders.xls", provided "/out"
// exists.
void TDestFileController::Suggest(const std::string& sourceName) {
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (!package.edtDataFile) return;
    const std::string current = package.edtDataFile->FileName();
    std::filesystem::path folder =
        current.empty() ? std::filesystem::path() : std::filesystem::path(current).parent_path();
    // The documents folder, made when missing (as the set page makes its folder); the home
    // folder only when it cannot be made.
    std::error_code ec;
    if (folder.empty()) {
        folder = GetMyDocumentsDir();
        std::filesystem::create_directories(folder, ec);
    }
    // This also tests a folder taken from the current name. Such a folder is not created when
    // missing; the home folder takes its place.
    if (!std::filesystem::is_directory(folder, ec)) folder = QDir::homePath().toStdString();
    package.edtDataFile->SetFileName((folder / SuggestedName(sourceName, package.edtDataFile->DefaultExt())).string());
    // Filled while muted too: the page still learns the name.
    if (View()->Muted() && onFileName) onFileName(FileName());
}

std::string TDestFileController::FileName() const {
    auto& package = static_cast<TDestFileView*>(View())->package_;
    return package.edtDataFile ? package.edtDataFile->FileName() : std::string();
}

void TDestFileController::UpdateView() {
    auto* options = OptionsIfSet<TFileDestOptions>();
    if (!options) return;
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (package.edtDataFile) {
        package.edtDataFile->SetFileName(options->destFile);
        // Loading the name lists the workbook's sheets before the stored sheet and limit are shown.
        if (onFileName) onFileName(FileName());
    }
    // findText gives -1 for an encoding the box does not list, and the box then keeps its
    // selection.
    const int index = package.cbbEncoding->findText(QString::fromStdString(options->encoding));
    if (index >= 0) package.cbbEncoding->setCurrentIndex(index);
}

void TDestFileController::UpdateOptions() {
    // An edit can arrive before options are set; there is nothing to write to then.
    auto* options = OptionsIfSet<TFileDestOptions>();
    if (!options) return;
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (package.edtDataFile) options->destFile = package.edtDataFile->FileName();
    // The form's encoding box is hidden and empty: it changes nothing then.
    if (package.cbbEncoding->count() > 0) options->encoding = package.cbbEncoding->currentText().toStdString();
}

void TFileDestController::SetRoleType(const std::string& type, const std::string&) {
    destType_ = type;
    file_ = std::make_unique<TDestFileController>();
    // The file part is listed before the export part, so on loading the name arrives before the
    // stored export options are shown. Both are added as plain pointers because file_ and export_
    // own them.
    AddSubController(file_.get());
    export_ = As<TFileExportController>(SessionFactory().NewFileExportController(type), "TObject");
    AddSubController(export_.get());
}

void TFileDestController::InitUIForSubControllers() {
    auto& package = PackageAs<TFileDestUIPackage>();
    // Set before file_ is bound, since binding may already suggest a name. The export part is
    // bound first for the same reason: FileNameChanged can then work on a bound controller.
    file_->onFileName = [this](const std::string& name) { export_->FileNameChanged(name); };
    export_->BindUI(package.Export());
    file_->BindUI(&package.file);
    file_->SetOnChange([this](QObject* sender) { DoChange(sender); });
    export_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void TFileDestController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    file_->SetOptions(options);
    auto* dest = AsOptional<TFileDestOptions>(options, "TDataConvertModel");
    // The export part works on the options nested in the file options, or on null while none are
    // set.
    export_->SetOptions(dest ? dest->ExportOptions() : nullptr);
}

std::string TFileDestController::ResultPath() const {
    auto* dest = OptionsIfSet<TFileDestOptions>();
    return dest ? dest->DestFileName() : std::string();
}

void TFileDestController::SourceChanged(const std::string& sourceName) {
    // The new file name is put in place before the export part learns of the new source.
    file_->Suggest(sourceName);
    export_->SourceChanged(sourceName);
}

void T1ItemDestSetController::SourceChanged() {
    // Only a file destination takes a name from the source.
    auto* file = dynamic_cast<TFileDestController*>(dest_.get());
    auto* set = AsOptional<TSourceSetOptions>(sourceSet_, "TDataConvertModel");
    // Without a current source the file name stays as it is.
    TSourceOptions* source = set ? set->CurrentSourceOptions() : nullptr;
    if (file && source) file->SourceChanged(source->ItemName());
}

void T1ItemDestSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TDestSetController::SetRoleType(type, setKind);
    dest_ = As<TDataConvertController>(SessionFactory().NewDestController(type), "TObject");
    AddSubController(dest_.get());
}

void T1ItemDestSetController::InitUIForSubControllers() {
    // The destination shares the set's own package, unlike the several-item set, which binds a
    // nested one.
    dest_->BindUI(package_);
    // A change below goes on through this controller's DoChange, so the set's options get their
    // AfterLoad too before the owner is told.
    dest_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestSetController::SetOptions(options);
    auto* set = AsOptional<TDestSetOptions>(options, "TDataConvertModel");
    // dest_ keeps the pointer handed over here, so SetOptions has to run again when the set's
    // current destination becomes another object.
    dest_->SetOptions(set ? set->CurrentDestOptions() : nullptr);
}

std::string T1ItemDestSetController::ResultPath() const {
    // Only a file destination has a result to open.
    auto* file = dynamic_cast<TFileDestController*>(dest_.get());
    return file ? file->ResultPath() : std::string();
}

void TNItemDestSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TDestSetController::SetRoleType(type, setKind);
    contain_ = As<TDataConvertController>(SessionFactory().NewDestSetContainController(type), "TObject");
    AddSubController(contain_.get());
}

void TNItemDestSetController::InitUIForSubControllers() {
    auto& package = PackageAs<TNItemDestSetUIPackage>();
    contain_->BindUI(package.Contain());
    contain_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestSetController::SetOptions(options);
    auto* set = AsOptional<TNItemDestSetOptions>(options, "TDataConvertModel");
    // The container is the same object that ResultPath later reads for the folder or file.
    contain_->SetOptions(set ? set->Container() : nullptr);
}

// With storeType "1 Table 1 File" and destFolder "/out" this gives "/out", and OpenResultFolder
// opens that folder itself if it exists. Any other store type gives destFile. Other containers
// give an empty path, so nothing is opened.
std::string TNItemDestSetController::ResultPath() const {
    auto* set = OptionsIfSet<TNItemDestSetOptions>();
    // A plain folder container has no store type to tell folder from workbook.
    auto* contain = set ? dynamic_cast<TExcelDestSetContainOptions*>(set->Container()) : nullptr;
    if (!contain) return {};
    // A workbook per table: their folder; a sheet per table: the one workbook.
    return contain->storeType == "1 Table 1 File" ? contain->destFolder : contain->destFile;
}

}  // namespace mt::ui
