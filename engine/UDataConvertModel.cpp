#include "engine/UDataConvertModel.h"

#include "base/UErrors.h"
#include "base/UFieldTable.h"
#include "base/UMyIniFile.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"

namespace mt {

TSetKind SetKindOfToken(const std::string& token) {
    if (token == kSetType1To1) return TSetKind::sk1To1;
    if (token == kSetTypeNTo1) return TSetKind::skNTo1;
    if (token == kSetTypeNToN) return TSetKind::skNToN;
    return TSetKind::skNone;
}

const TConvertContext& TDataConvertModel::Context() const {
    if (!context_) throw Exception(ClassName() + " has no context: it was not made by the session object factory");
    return *context_;
}

void TConvertTypeOptions::SplitConvertType(const std::string& convertType, std::string& source, std::string& dest) {
    // The first "To" wins and case matters: "TableSetToExcel" is cut at 8 into "TableSet" and
    // "Excel". Without "To" the whole text is the source and dest is empty. The source output must
    // not be the same string as convertType, which is read again for dest.
    const auto p = convertType.find("To");
    source = p == std::string::npos ? convertType : convertType.substr(0, p);
    dest = p == std::string::npos ? std::string() : convertType.substr(p + 2);
}

TConvertTypeOptions::TConvertTypeOptions(const std::string& type) : convertType(type) {
    SplitConvertType(type, sourceType, destType);
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::FromSessionFile(const std::string& fileName) {
    // An unreadable file counts as empty text, so no marker matches and the result is null.
    // Lower-casing lets the markers match in whatever case the file uses.
    const std::string text = LowerCase(ReadFileBytes(fileName).value_or(""));
    const std::pair<const char*, const char*> sections[] = {{"[load]", "Load"},
                                                            {"[unload]", "Unload"},
                                                            {"[import]", "Import"},
                                                            {"[export]", "Export"},
                                                            {"[convert]", "Convert"}};
    std::string section;
    // List order decides, not position in the file: with both [Convert] and [Load] present, "Load"
    // is used.
    for (const auto& [marker, name] : sections)
        if (text.find(marker) != std::string::npos) {
            section = name;
            break;
        }
    if (section.empty()) return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(fileName, section);
    // Loading does not split ConvertType, so a section holding only that key is rejected.
    if (options->sourceType.empty() || options->destType.empty()) return nullptr;
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
    auto c = std::make_unique<TConvertTypeOptions>(*this);
    std::string s, d;
    SplitConvertType(convertType, s, d);
    // Only gaps are filled; a type set explicitly wins over the one in the name. A clone of
    // options holding just "TableToExcel" gains "Table" and "Excel", so it no longer equals its
    // original.
    if (c->sourceType.empty()) c->sourceType = s;
    if (c->destType.empty()) c->destType = d;
    return c;
}

const TFieldTable<TConvertTypeOptions>& TConvertTypeOptions::Fields() {
    using T = TConvertTypeOptions;
    // Built on the first call and shared afterwards. The names are the stored keys, so renaming
    // one loses the value in existing files.
    static const TFieldTable<T> table({
        {"ConvertType", &T::convertType, TFieldText::ftText, std::string()},
        {"SourceType", &T::sourceType, TFieldText::ftText, std::string()},
        {"DestType", &T::destType, TFieldText::ftText, std::string()},
        {"SourceStoreType", &T::sourceStoreType, TFieldText::ftText, std::string()},
    });
    return table;
}

void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    Fields().Save(*this, ini, section);
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Fields().Load(*this, TMyIniFile(fileName), section);
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
    // Another class of options gives a null cast and compares as unequal.
    const auto* o = dynamic_cast<const TConvertTypeOptions*>(&other);
    return o && Fields().Equal(*this, *o);
}

std::string TConvertTypeOptions::GetDescription() const {
    return "ConvertType: " + convertType + ", SourceType: " + sourceType + ", DestType: " + destType +
           ", SourceStoreType: " + sourceStoreType;
}

// "TableSet" to "Excel" is N to 1 and "TableSet" to "ExcelSet" is N to N. A single source with a
// set destination has no kind and gives skNone.
TSetKind TConvertTypeOptions::SetKind() const {
    const bool s = IsSetType(sourceType), d = IsSetType(destType);
    if (!s && !d) return TSetKind::sk1To1;
    if (s && !d) return TSetKind::skNTo1;
    if (s && d) return TSetKind::skNToN;
    return TSetKind::skNone;
}

}  // namespace mt
