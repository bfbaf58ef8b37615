#include "engine/UConvertSessionObjectFactory.h"

#include <filesystem>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UDataReader.h"

namespace mt {

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

// The register steps are supplied by the derived factory, so call this on the finished object:
// from a base class constructor the calls would not reach the derived versions.
void TConvertSessionObjectFactory::Initialize() {
    RegisterFileExtensions();
    RegisterSessionFileSettings();
    RegisterForms();
    RegisterClasses();
}

// The extension keeps its dot, as the registered names do, and only the last one counts: "a.uld"
// is a session file, while "a.uld.bak" yields ".bak" and is not.
bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    const std::string ext = std::filesystem::path(fileName).extension().string();
    for (const auto& [name, type] : extensions_.Items())
        if (name == ext) return true;
    return false;
}

std::vector<std::string> TConvertSessionObjectFactory::SessionExtensions() const {
    std::vector<std::string> extensions;
    for (const auto& [name, type] : extensions_.Items()) extensions.push_back(name);
    return extensions;
}

// Expects the extension with its leading dot, in the form path::extension returns: ".uld" leads to
// "TableToExcel" once the factory below has registered its kinds.
std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& extension) const {
    return extensions_.Value(extension);
}

// An unknown convert type gives a setting with empty fields rather than an error; the session's
// SectionName then falls back to "Convert".
TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(const std::string& convertType) const {
    const auto it = fileSettings_.find(convertType);
    return it == fileSettings_.end() ? TSessionFileSetting{} : it->second;
}

// Keyed by the source's set type. Single types such as "Table" fall through to "files", which the
// executor's summary does not show, as it prints the noun only for runs of more than one item.
std::string TConvertSessionObjectFactory::GetItemsNoun(const std::string& setType) {
    if (setType == "TableSet") return "tables";
    if (setType == "MongoCollectionSet") return "collections";
    return "files";
}

// Matches single file types only: "Excel" qualifies but "ExcelSet" does not, so a set type must be
// reduced to its element type before asking.
bool TConvertSessionObjectFactory::IsFileType(const std::string& type) {
    for (const char* t : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
        if (type == t) return true;
    return false;
}

void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& sourceType, const std::string& classKey,
                                                       const std::string& className) {
    // The outer key is the role and the inner one the type, so the "SourceOptions" entry holds one
    // class name per source type. Indexing creates the role's list on first use; the destination
    // table is built the same way.
    sourceClasses_[classKey].SetValue(sourceType, className);
}

void TConvertSessionObjectFactory::RegisterDestClass(const std::string& destType, const std::string& classKey,
                                                     const std::string& className) {
    destClasses_[classKey].SetValue(destType, className);
}

namespace {
// Finds the class registered for a role and type, or throws. The two messages tell apart a role
// nobody registered from a role that lacks this type. The type is taken by value because it may be
// replaced before the search.
std::string LookupClass(const std::map<std::string, TNameValueList>& table, std::string type, const std::string& key,
                        const char* side) {
    // Csv and Tsv share the classes of Txt, so they need no registration of their own. The error
    // text shows the replaced type: a failed search for "Csv" is reported as "Txt".
    if (type == "Csv" || type == "Tsv") type = "Txt";
    const std::string op = std::string("TConvertSessionObjectFactory.Get") + side + "TypeClass ";
    const std::string what = std::string(side) + "Type/ClassType: " + type + "/" + key;
    const auto it = table.find(key);
    if (it == table.end()) throw Exception(op + "TryGetValue False Error " + what);
    const std::string name = it->second.Value(type);
    if (name.empty()) throw Exception(op + "Result Empty Error " + what);
    return name;
}
}  // namespace

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& sourceType,
                                                             const std::string& classKey) const {
    return LookupClass(sourceClasses_, sourceType, classKey, "Source");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& destType,
                                                           const std::string& classKey) const {
    return LookupClass(destClasses_, destType, classKey, "Dest");
}

// Looks up the class for the role and, when it is the special one, creates the built-in class with
// a type of the caller's choice instead of the original type. An empty special name switches this
// off. For source "Table" the controller found is ShowDataSourceController, which is therefore
// created with "Table_Origin"; looking that type up in turn yields TableSourceController and not
// the same class again.
std::unique_ptr<TObject> TConvertSessionObjectFactory::ByType(bool source, const std::string& type,
                                                              const std::string& key, const std::string& special,
                                                              const std::string& builtIn,
                                                              const std::string& builtInType) {
    const std::string name = source ? GetSourceTypeClass(type, key) : GetDestTypeClass(type, key);
    if (!special.empty() && name == special) return Create<TObject>(builtIn, "TObject", builtInType);
    return Create<TObject>(name, "TObject", type);
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceUIPackage(const std::string& t) {
    return ByType(true, t, "SourceUIPackage", "ShowDataSourceUIPackage", "ShowDataSourceUIPackage", t + "_Origin");
}
std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const std::string& t) {
    return As<TSourceOptions>(ByType(true, t, "SourceOptions", "", "", ""), "TObject");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceController(const std::string& t) {
    return ByType(true, t, "SourceController", "ShowDataSourceController", "ShowDataSourceController", t + "_Origin");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceSetChoiceUIPackage(const std::string& t) {
    return ByType(true, t, "SourceSetChoiceUIPackage", "", "", "");
}
std::unique_ptr<TDataConvertModel> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const std::string& t) {
    return As<TDataConvertModel>(ByType(true, t, "SourceSetChoiceOptions", "", "", ""), "TObject",
                                 "TSourceSetChoiceOptions");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceSetChoiceController(const std::string& t) {
    return ByType(true, t, "SourceSetChoiceController", "", "", "");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestUIPackage(const std::string& t) {
    return ByType(false, t, "DestUIPackage", "FileDestUIPackage", "FileDestUIPackage", t);
}
std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string& t) {
    return As<TDestOptions>(ByType(false, t, "DestOptions", "FileDestOptions", "FileDestOptions", t), "TObject");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestController(const std::string& t) {
    return ByType(false, t, "DestController", "FileDestController", "FileDestController", t);
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewFileExportUIPackage(const std::string& t) {
    return ByType(false, t, "FileExportUIPackage", "", "", "");
}
std::unique_ptr<TDataConvertModel> TConvertSessionObjectFactory::NewFileExportOptions(const std::string& t) {
    return As<TDataConvertModel>(ByType(false, t, "FileExportOptions", "", "", ""), "TObject", "TFileExportOptions");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewFileExportController(const std::string& t) {
    return ByType(false, t, "FileExportController", "", "", "");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestSetContainUIPackage(const std::string& t) {
    return ByType(false, t, "DestSetContainUIPackage", "FolderContainUIPackage", "FolderContainUIPackage", t);
}
std::unique_ptr<TDataConvertModel> TConvertSessionObjectFactory::NewDestSetContainOptions(const std::string& t) {
    return As<TDataConvertModel>(
        ByType(false, t, "DestSetContainOptions", "FolderContainOptions", "FolderContainOptions", t), "TObject",
        "TDestSetContainOptions");
}
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestSetContainController(const std::string& t) {
    return ByType(false, t, "DestSetContainController", "FolderContainController", "FolderContainController", t);
}

// Always throws, which is why the default branches that end in it return no value. The operation
// is the name of the calling method and serves only the message.
void TConvertSessionObjectFactory::SetKindError(const std::string& operation, const TConvertTypeOptions& t) {
    throw Exception("TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + t.GetDescription());
}

namespace {
// Short forms for the switches and TypeServed below. Those starting with E reduce the type to its
// element type, because the N-item classes are given the type of one item, not of the set.
std::string X(const TConvertTypeOptions& t) { return t.sourceType; }
std::string Y(const TConvertTypeOptions& t) { return t.destType; }
std::string EX(const TConvertTypeOptions& t) { return TConvertTypeOptions::ElementType(t.sourceType); }
std::string EY(const TConvertTypeOptions& t) { return TConvertTypeOptions::ElementType(t.destType); }
}  // namespace

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceAreaUIPackage(const TConvertTypeOptions& t) {
    switch (t.SetKind()) {
        case TSetKind::sk1To1: return NewSourceUIPackage(X(t));
        // Both N-item kinds share a class, so the set-kind token is what tells the object whether
        // its sources go to one destination or to one each.
        case TSetKind::skNTo1: return Create<TObject>("NItemSourceSetUIPackage", "TObject", EX(t), kSetTypeNTo1);
        case TSetKind::skNToN: return Create<TObject>("NItemSourceSetUIPackage", "TObject", EX(t), kSetTypeNToN);
        default: SetKindError("NewSourceAreaUIPackage", t);
    }
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestAreaUIPackage(const TConvertTypeOptions& t) {
    switch (t.SetKind()) {
        // Many sources into one still leave a single destination, so both kinds use the ordinary
        // destination package. Only N to N needs a set on this side.
        case TSetKind::sk1To1:
        case TSetKind::skNTo1: return NewDestUIPackage(Y(t));
        case TSetKind::skNToN: return Create<TObject>("NItemDestSetUIPackage", "TObject", EY(t));
        default: SetKindError("NewDestAreaUIPackage", t);
    }
}

// The type a role object serves: none, the source or destination type, their element types, or
// the whole convert type.
enum class TServes { svNone, svSource, svSourceElement, svDest, svDestElement, svConvertType };

namespace {
// Turns a role's marker into the actual type string. svNone ends in the default branch and gives
// an empty string, for classes that depend on no type.
std::string TypeServed(TServes serves, const TConvertTypeOptions& t) {
    switch (serves) {
        case TServes::svSource: return X(t);
        case TServes::svSourceElement: return EX(t);
        case TServes::svDest: return Y(t);
        case TServes::svDestElement: return EY(t);
        case TServes::svConvertType: return t.convertType;
        default: return {};
    }
}
}  // namespace

// One role's class for each set kind (1To1, NTo1, NToN): the class, the type it serves and the
// set-kind token it is given.
struct TKindChoice {
    const char* className;
    TServes serves;
    // Empty when the class does not need to know the set kind.
    const char* setKind;
};
struct TKindRole {
    // The name of the method the role belongs to, used only in the error for an unsupported set
    // kind; keep it equal to the method's own spelling.
    const char* operation;
    // The position carries the meaning: 0 is 1To1, 1 is NTo1 and 2 is NToN, as KindIndex returns
    // them. Changing the order in one place without the other would silently create the wrong
    // classes.
    TKindChoice choices[3];
};

namespace {
// The last two rows differ only in their token, so the N-item class must be told which of the two
// kinds it serves.
const TKindRole kSourceSetOptions{"NewSourceSetOptions",
                                  {{"1ItemSourceSetOptions", TServes::svSource, kSetType1To1},
                                   {"NItemSourceSetOptions", TServes::svSourceElement, kSetTypeNTo1},
                                   {"NItemSourceSetOptions", TServes::svSourceElement, kSetTypeNToN}}};
// The first two rows are equal because N to 1 also writes to a single destination; its served type
// is the destination type itself, not an element.
const TKindRole kDestSetOptions{"NewDestSetOptions",
                                {{"1ItemDestSetOptions", TServes::svDest, ""},
                                 {"1ItemDestSetOptions", TServes::svDest, ""},
                                 {"NItemDestSetOptions", TServes::svDestElement, ""}}};
const TKindRole kSourceSetController{"NewSourceSetController",
                                     {{"1ItemSourceSetController", TServes::svSource, kSetType1To1},
                                      {"NItemSourceSetController", TServes::svSourceElement, kSetTypeNTo1},
                                      {"NItemSourceSetController", TServes::svSourceElement, kSetTypeNToN}}};
const TKindRole kDestSetController{"NewDestSetController",
                                   {{"1ItemDestSetController", TServes::svDest, ""},
                                    {"1ItemDestSetController", TServes::svDest, ""},
                                    {"NItemDestSetController", TServes::svDestElement, ""}}};
// Here the split lies between one item and several, so N to 1 goes with N to N, unlike in the
// destination tables.
const TKindRole kExecuteUIPackage{"NewExecuteUIPackage",
                                  {{"ConvertExecuteUIPackage", TServes::svNone, ""},
                                   {"NItemConvertExecuteUIPackage", TServes::svNone, ""},
                                   {"NItemConvertExecuteUIPackage", TServes::svNone, ""}}};
const TKindRole kExecuteController{"NewExcuteController",
                                   {{"ConvertSessionExecuteController", TServes::svNone, ""},
                                    {"NItemConvertSessionExecuteController", TServes::svNone, ""},
                                    {"NItemConvertSessionExecuteController", TServes::svNone, ""}}};
// Pairing sources with destinations is a matter for N to N alone; the other kinds get a null
// package that takes the same place.
const TKindRole kItemMapUIPackage{"NewItemMapUIPackage",
                                  {{"NullItemMapUIPackage", TServes::svNone, ""},
                                   {"NullItemMapUIPackage", TServes::svNone, ""},
                                   {"ItemMapUIPackage", TServes::svNone, ""}}};
// Each kind has its own class here. Only the N to N one is given a type, and it is the whole
// convert type, since the mapping concerns both sides.
const TKindRole kItemMapOptions{"NewItemMapOptions",
                                {{"1To1ItemMapOptions", TServes::svNone, ""},
                                 {"NTo1ItemMapOptions", TServes::svNone, ""},
                                 {"NToNItemMapOptions", TServes::svConvertType, ""}}};

// Gives the position in a role's choices, or -1 for a kind without one; callers must test for that
// before indexing.
int KindIndex(TSetKind kind) {
    switch (kind) {
        case TSetKind::sk1To1: return 0;
        case TSetKind::skNTo1: return 1;
        case TSetKind::skNToN: return 2;
        default: return -1;
    }
}
}  // namespace

// Picks the role's row for the set kind and creates its class. For an N to N type, k is 2, so
// kDestSetOptions yields NItemDestSetOptions with the destination's element type and no token,
// while kSourceSetOptions adds the NToN token.
template <typename Base>
std::unique_ptr<Base> TConvertSessionObjectFactory::ByKind(const TKindRole& role, const TConvertTypeOptions& t,
                                                           const std::string& baseName) {
    const int k = KindIndex(t.SetKind());
    // Has to precede the array access, since -1 would read outside the choices. SetKindError
    // throws, so execution does not go on with a bad index.
    if (k < 0) SetKindError(role.operation, t);
    const TKindChoice& c = role.choices[k];
    return Create<Base>(c.className, baseName, TypeServed(c.serves, t), c.setKind);
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions& t) {
    return ByKind<TSourceSetOptions>(kSourceSetOptions, t, "TSourceSetOptions");
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& t) {
    return ByKind<TDestSetOptions>(kDestSetOptions, t, "TDestSetOptions");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceSetController(const TConvertTypeOptions& t) {
    return ByKind<TObject>(kSourceSetController, t, "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestSetController(const TConvertTypeOptions& t) {
    return ByKind<TObject>(kDestSetController, t, "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewExecuteUIPackage(const TConvertTypeOptions& t) {
    return ByKind<TObject>(kExecuteUIPackage, t, "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewExcuteController(const TConvertTypeOptions& t) {
    return ByKind<TObject>(kExecuteController, t, "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewItemMapUIPackage(const TConvertTypeOptions& t) {
    return ByKind<TObject>(kItemMapUIPackage, t, "TObject");
}

// Unlike the roles that go through ByKind, an unsupported set kind gives a null pointer here
// instead of an exception, so a caller has to allow for it.
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewItemMapController(const TConvertTypeOptions& t) {
    switch (t.SetKind()) {
        case TSetKind::sk1To1:
        case TSetKind::skNTo1: return Create<TObject>("NullItemMapController", "TObject");
        case TSetKind::skNToN: return Create<TObject>("NToNItemMapController", "TObject", t.convertType);
        default: return nullptr;
    }
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& t) {
    return ByKind<TItemMapOptions>(kItemMapOptions, t, "TItemMapOptions");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewWizard(const TConvertTypeOptions& t) {
    TLog::Global().Debug("NewWizard, ConvertTypeOptions, " + t.GetDescription());
    switch (t.SetKind()) {
        case TSetKind::sk1To1: return Create<TObject>("1To1Wizard", "TObject");
        case TSetKind::skNTo1: return Create<TObject>("NTo1Wizard", "TObject");
        // The default branch covers N to N as well as any kind not listed, so this method does not
        // reject a convert type.
        default: return Create<TObject>("NToNWizard", "TObject");
    }
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewConvertUIPackage(const TConvertTypeOptions& t) {
    // Only N to N counts as a batch here; N to 1 shares the ordinary package with 1 to 1.
    return Create<TObject>(t.SetKind() == TSetKind::skNToN ? "BatchConvertUIPackage" : "ConvertUIPackage", "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewPreviewUIPackage(const TConvertTypeOptions& t) {
    // The test must stay the same as in NewPreviewController, so that the grid package is paired
    // with the grid controller and the plain part with the null one.
    return Create<TObject>(t.destType == "Table" ? "GridPreviewUIPackage" : "PartUIPackage", "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewPreviewController(const TConvertTypeOptions& t) {
    return Create<TObject>(t.destType == "Table" ? "GridPreviewController" : "NullPreviewController", "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewFieldMapUIPackage(const TConvertTypeOptions& t) {
    // Database sets as destination have no single field map to show and get an empty part. File
    // sets such as "ExcelSet" are not in the test and do get the field map package.
    const bool none = t.destType == "MongoCollectionSet" || t.destType == "TableSet";
    return Create<TObject>(none ? "PartUIPackage" : "FieldMapUIPackage", "TObject");
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewViewConfiguration() {
    return Create<TObject>("ConvertSessionViewConfiguration", "TObject");
}

// Knows only the destinations without a field map. For others a derived factory has to supply the
// controller, as the one below does; otherwise this throws.
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions& t) {
    if (t.destType == "MongoCollectionSet" || t.destType == "TableSet")
        return Create<TObject>("NullFieldMapController", "TObject");
    throw Exception("TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: " +
                    t.GetDescription());
}

// Covers the dialogs common to the kinds of session, the summary and the conversion itself.
// Dialogs for choosing a source or destination belong to the derived factory, which tries its own
// table first and falls back to this one.
std::unique_ptr<TObject> TConvertSessionObjectFactory::NewWizardDlg(const std::string& itemType,
                                                                    const std::string& dlgType) {
    if (dlgType == "Summary")
        return Create<TObject>(itemType == "Table" ? "PreviewSummaryDlg" : "SimpleSummaryDlg", "TObject");
    if (dlgType == "Convert")
        return Create<TObject>(TConvertTypeOptions::IsSetType(itemType) ? "OutputAllDlg" : "OutputDlg", "TObject");
    throw Exception("Error ItemType/DlgType: " + itemType + "/" + dlgType);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> typeOptions) {
    // Copied before the move, because typeOptions is null afterwards and the type is still needed
    // to find the file settings.
    const std::string type = typeOptions->convertType;
    // The session keeps a reference to this factory, so the factory must outlive the sessions it
    // creates.
    auto session = std::make_unique<TConvertSession>(std::move(typeOptions), *this);
    session->SetFileSetting(GetSessionFileSetting(type));
    return session;
}

// Reads the real file type behind a "SelectFile" destination. DestType is preferred, but when it
// is missing or itself says "SelectFile", FileType decides. With DestType=SelectFile and
// FileType=csv the result is "Txt", the name under which the text classes are looked up.
std::string TConvertSessionObjectFactory::StoredFileType(const std::string& fileName) {
    TMyIniFile ini(fileName);
    std::string type = ini.ReadString("Unload", "DestType", "");
    if (type.empty() || type == "SelectFile") type = ini.ReadString("Unload", "FileType", "");
    if (SameText(type, "CSV")) type = "Txt";
    return type;
}

// The types have to be final before NewSession, which builds the session and picks its file
// settings from them; the options are loaded last, into the finished session. If loading throws,
// the session is destroyed and the exception reaches the caller.
std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSessionFromFile(const std::string& fileName) {
    auto typeOptions = TConvertTypeOptions::FromSessionFile(fileName);
    if (!typeOptions) {
        // With no types in the file the extension decides: "a.ulq" becomes "QueryToExcel".
        const std::string type = GetConvertTypeByExt(std::filesystem::path(fileName).extension().string());
        typeOptions = std::make_unique<TConvertTypeOptions>(type);
    }
    // A file that names source and destination types but no convert type: its kind's settings
    // (the section above all) must still be found.
    if (typeOptions->convertType.empty()) {
        // Source "Table" and destination "Excel" join to "TableToExcel", a registered kind. With
        // destination "SelectFile" the result "TableToSelectFile" is not registered, so the
        // extension supplies the kind instead.
        const std::string joined = typeOptions->sourceType + "To" + typeOptions->destType;
        typeOptions->convertType = fileSettings_.count(joined)
                                       ? joined
                                       : GetConvertTypeByExt(std::filesystem::path(fileName).extension().string());
    }
    // Runs after the convert type is settled and changes only the destination type. A stored type
    // "Excel" gives "Excel" for a single file and "ExcelSet" for a set.
    if (typeOptions->destType == "SelectFile") typeOptions->destType = StoredFileType(fileName);
    else if (typeOptions->destType == "SelectFileSet") typeOptions->destType = StoredFileType(fileName) + "Set";
    auto session = NewSession(std::move(typeOptions));
    session->LoadFromFile(fileName);
    return session;
}

// The executor comes without a session; SetSession must be called before Execute, which uses it at
// once.
std::unique_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::NewExecutor() {
    return std::make_unique<TConvertSessionExecutor>();
}

// The first argument is ignored: the same class serves whatever is asked for, and only the log
// file name is set.
std::unique_ptr<TLogConvertOutputer> TConvertSessionObjectFactory::NewLogOutputer(const std::string&,
                                                                                  const std::string& logFile) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->logFileName = logFile;
    return outputer;
}

// Each convert type named here needs a matching entry in RegisterSessionFileSettings; without one,
// a session opened by that extension would get empty settings.
void TQuorlaneSessionObjectFactory::RegisterFileExtensions() {
    extensions_.SetValue(".uld", "TableToExcel");
    extensions_.SetValue(".ulq", "QueryToExcel");
    extensions_.SetValue(".uls", "TableSetToExcel");
    extensions_.SetValue(".ula", "TableSetToExcelSet");
}

void TQuorlaneSessionObjectFactory::RegisterSessionFileSettings() {
    // The fields are the recent list, dialog filter, default extension and section. The extension
    // has no dot here, unlike in the extension table, because users such as the executor's dump
    // add it themselves. The section "Unload" is also the one StoredFileType reads.
    fileSettings_["TableToExcel"] = {"TableSessions", "Export From Table Session(*.uld)|*.uld", "uld", "Unload"};
    fileSettings_["QueryToExcel"] = {"QuerySessions", "Export From Query Session(*.ulq)|*.ulq", "ulq", "Unload"};
    fileSettings_["TableSetToExcel"] = {"SimilarTablesSessions", "Export Similar Tables Session(*.uls)|*.uls", "uls",
                                        "Unload"};
    fileSettings_["TableSetToExcelSet"] = {"AllSessions", "Batch Unload Session(*.ula)|*.ula", "ula", "Unload"};
}

void TQuorlaneSessionObjectFactory::RegisterClasses() {
    // The columns are the source type and then its UI package, options and controller. The
    // "_Origin" rows name the real source classes; the plain rows put the show-data classes in
    // front but keep the same options.
    const char* sourceRows[][4] = {
        {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
        {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
        {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
        {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
    };
    for (const auto& r : sourceRows) {
        RegisterSourceClass(r[0], "SourceUIPackage", r[1]);
        RegisterSourceClass(r[0], "SourceOptions", r[2]);
        RegisterSourceClass(r[0], "SourceController", r[3]);
    }
    // Choosing a set of sources exists for tables only. Asking for one of these three roles with
    // "Query" finds the role but no class, and so throws.
    RegisterSourceClass("Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage");
    RegisterSourceClass("Table", "SourceSetChoiceOptions", "SchemaChoiceOptions");
    RegisterSourceClass("Table", "SourceSetChoiceController", "SchemaChoiceController");
    // Pairs of role and class, all registered for "Excel", the element type behind both single
    // files and sets. A further file type would need its own pass over such a table.
    const char* destRows[][2] = {
        {"DestUIPackage", "FileDestUIPackage"},
        {"DestOptions", "FileDestOptions"},
        {"DestController", "FileDestController"},
        {"FileExportUIPackage", "ExcelExportUIPackage"},
        {"FileExportOptions", "ExcelExportOptions"},
        {"FileExportController", "ExcelExportController"},
        {"DestSetContainUIPackage", "ExcelDestSetContainUIPackage"},
        {"DestSetContainOptions", "ExcelDestSetContainOptions"},
        {"DestSetContainController", "ExcelDestSetContainController"},
    };
    for (const auto& r : destRows) RegisterDestClass("Excel", r[0], r[1]);
}

std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewWizardDlg(const std::string& itemType,
                                                                     const std::string& dlgType) {
    // The columns are the dialog type, the item type and the class. "Dest" goes with the single
    // type "Excel" and "DestSet" with "ExcelSet", so a mixed pair such as "Dest" and "ExcelSet"
    // matches no row and ends in the base method's exception.
    const char* rows[][3] = {
        {"Source", "Table", "OpenTableDlg"},
        {"Source", "Query", "OpenQueryDlg"},
        {"SourceSet", "TableSet", "SelectSourceDBSchemaDlg"},
        {"Dest", "Excel", "SaveExcelDlg"},
        {"DestSet", "ExcelSet", "SaveExcelSetEnhanceDlg"},
    };
    for (const auto& r : rows)
        if (dlgType == r[0] && itemType == r[1]) return Create<TObject>(r[2], "TObject");
    return TConvertSessionObjectFactory::NewWizardDlg(itemType, dlgType);
}

// Expects the set type, not its element: "TableSet" passes and "Table" throws. The destination
// counterpart likewise accepts "ExcelSet" alone.
std::unique_ptr<TDataConvertModel> TQuorlaneSessionObjectFactory::NewItemMapSourceColumnOptions(const std::string& t) {
    if (t != "TableSet")
        throw Exception("TQuorlaneSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " + t);
    return Create<TDataConvertModel>("TableItemMapSourceColumnOptions", "TItemMapSourceColumnOptions");
}

std::unique_ptr<TDataConvertModel> TQuorlaneSessionObjectFactory::NewItemMapDestColumnOptions(const std::string& t) {
    if (t != "ExcelSet")
        throw Exception("TQuorlaneSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: " + t);
    return Create<TDataConvertModel>("FileItemMapDestColumnOptions", "TItemMapDestColumnOptions");
}

std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewItemMapSourceColumnController(const std::string& t) {
    if (t != "TableSet")
        throw Exception("TQuorlaneSessionObjectFactory.NewItemMapSourceColumnController Error SourceType: " + t);
    return Create<TObject>("TableItemMapSourceColumnController", "TObject");
}

// Takes no type, unlike the source column's method, as the only destination set this factory
// registers is a set of files.
std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewItemMapDestColumnController() {
    return Create<TObject>("FileItemMapDestColumnController", "TObject");
}

std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewItemMapFieldsConfigColumnController() {
    return Create<TObject>("NullItemMapFiledsConfigColumnController", "TObject");
}

// Ignores the convert type, since the registered kinds all write to Excel files and share one
// column map controller. The base version would throw for them.
std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions&) {
    return Create<TObject>("FileColumnMapController", "TObject");
}

std::unique_ptr<TLobConvertOptions> TQuorlaneSessionObjectFactory::NewLobOptions() {
    return Create<TLobConvertOptions>("LobConvertOptions", "TLobConvertOptions");
}

std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewLobUIPackage() {
    return Create<TObject>("LobUnloadSimpleUIPackage", "TObject");
}

std::unique_ptr<TObject> TQuorlaneSessionObjectFactory::NewLobController() {
    return Create<TObject>("LobUnloadSimpleController", "TObject");
}

// Enters the LOB options class in the registry under its unit-qualified name. The registration
// happens when this function is called, not at load time, so call it before the class is to be
// created by name. Each use of the maker gives a new object, so callers do not share options.
void RegisterEngineClasses() {
    TClassRegistry::Register("ULobConvertOptions.TLobConvertOptions",
                             [] { return std::make_unique<TLobConvertOptions>(); });
}

}  // namespace mt
