#pragma once
// Decides which class plays each role for a convert type: five tables filled once at construction,
// and rules that branch on the set kind. Classes are created by name ("TableSourceOptions" names
// the class registered as "UTableSourceOptions.TTableSourceOptions"); a role object that serves a
// type learns it through TTypedObject.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "base/UNameValueList.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertSession.h"

namespace mt {

// Declared without definitions. Code that lets a returned unique_ptr to the executor, the log
// outputer or the LOB options be destroyed must include the full type, because the default deleter
// does not compile for an incomplete one.
class TConvertSessionExecutor;
class TLogConvertOutputer;
class TLobConvertOptions;
struct TKindRole;

// A role object made for a type ("Table", "Excel") and, for set roles, a set-kind token.
class TTypedObject {
public:
    virtual ~TTypedObject() = default;
    // Create calls this once the object is built, so a constructor cannot rely on the type yet.
    // Both arguments default to empty in Create: an empty setKind goes with a role made by type
    // alone, and type may be empty too.
    virtual void SetRoleType(const std::string& type, const std::string& setKind) = 0;
};

class TConvertSessionObjectFactory {
public:
    // Stores only the address. The registration hooks are pure virtual and cannot be reached while
    // the base is being constructed, which is why filling the tables is a separate call. A copied
    // context would still name the original factory, so pass the factory by pointer or reference.
    TConvertSessionObjectFactory() { context_.sessionFactory = this; }
    virtual ~TConvertSessionObjectFactory();
    // Fills the tables in their order; call once after construction.
    void Initialize();
    // What the objects it makes work with; the application fills it.
    TConvertContext& Context() { return context_; }
    const TConvertContext& Context() const { return context_; }

    virtual bool IsSessionFile(const std::string& fileName) const;
    // The extensions of session files, ".uld" and the like.
    std::vector<std::string> SessionExtensions() const;
    virtual std::unique_ptr<TConvertSession> NewSessionFromFile(const std::string& fileName);
    virtual std::unique_ptr<TConvertSessionExecutor> NewExecutor();
    virtual std::unique_ptr<TLogConvertOutputer> NewLogOutputer(const std::string& sessionFile,
                                                                const std::string& logFile);

    void RegisterSourceClass(const std::string& sourceType, const std::string& classKey, const std::string& className);
    void RegisterDestClass(const std::string& destType, const std::string& classKey, const std::string& className);
    std::string GetSourceTypeClass(const std::string& sourceType, const std::string& classKey) const;
    std::string GetDestTypeClass(const std::string& destType, const std::string& classKey) const;
    std::string GetConvertTypeByExt(const std::string& extension) const;
    TSessionFileSetting GetSessionFileSetting(const std::string& convertType) const;
    static std::string GetItemsNoun(const std::string& setType);
    static bool IsFileType(const std::string& type);
    // "U" + name + ".T" + name.
    static std::string QualifiedName(const std::string& className) { return "U" + className + ".T" + className; }

    // Roles by type.
    std::unique_ptr<TObject> NewSourceUIPackage(const std::string& sourceType);
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType);
    std::unique_ptr<TObject> NewSourceController(const std::string& sourceType);
    std::unique_ptr<TObject> NewSourceSetChoiceUIPackage(const std::string& sourceType);
    std::unique_ptr<TDataConvertModel> NewSourceSetChoiceOptions(const std::string& sourceType);
    std::unique_ptr<TObject> NewSourceSetChoiceController(const std::string& sourceType);
    std::unique_ptr<TObject> NewDestUIPackage(const std::string& destType);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType);
    std::unique_ptr<TObject> NewDestController(const std::string& destType);
    std::unique_ptr<TObject> NewFileExportUIPackage(const std::string& destType);
    std::unique_ptr<TDataConvertModel> NewFileExportOptions(const std::string& destType);
    std::unique_ptr<TObject> NewFileExportController(const std::string& destType);
    std::unique_ptr<TObject> NewDestSetContainUIPackage(const std::string& destType);
    std::unique_ptr<TDataConvertModel> NewDestSetContainOptions(const std::string& destType);
    std::unique_ptr<TObject> NewDestSetContainController(const std::string& destType);

    // Roles by set kind.
    std::unique_ptr<TObject> NewSourceAreaUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewDestAreaUIPackage(const TConvertTypeOptions& t);
    // SetKind reads the sourceType and destType fields of t, not its convertType text. Options
    // filled by hand need both fields set before they are passed to a role that depends on the
    // kind.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& t);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewSourceSetController(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewDestSetController(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewExecuteUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewExcuteController(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewItemMapUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewItemMapController(const TConvertTypeOptions& t);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewWizard(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewConvertUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewPreviewUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewPreviewController(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewFieldMapUIPackage(const TConvertTypeOptions& t);
    std::unique_ptr<TObject> NewViewConfiguration();

    // Takes ownership of the options, leaving the caller's moved pointer empty. Pass a Clone()
    // when the caller still needs its own.
    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> typeOptions);
    // The file type a file-destination session stores ("Txt" for "CSV").
    static std::string StoredFileType(const std::string& fileName);

    virtual std::unique_ptr<TObject> NewWizardDlg(const std::string& itemType, const std::string& dlgType);
    // The item map column and LOB roles have no default here, so a subclass that lacks one of them
    // stays abstract and cannot be instantiated.
    virtual std::unique_ptr<TDataConvertModel> NewItemMapSourceColumnOptions(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TDataConvertModel> NewItemMapDestColumnOptions(const std::string& destType) = 0;
    virtual std::unique_ptr<TObject> NewItemMapSourceColumnController(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TObject> NewItemMapDestColumnController() = 0;
    virtual std::unique_ptr<TObject> NewItemMapFieldsConfigColumnController() = 0;
    virtual std::unique_ptr<TObject> NewFieldMapController(const TConvertTypeOptions& t);
    virtual std::unique_ptr<TLobConvertOptions> NewLobOptions() = 0;
    virtual std::unique_ptr<TObject> NewLobUIPackage() = 0;
    virtual std::unique_ptr<TObject> NewLobController() = 0;
    // On by default. A factory whose product has no field mapping overrides this.
    virtual bool FieldMapFeatureEnabled() const { return true; }

protected:
    // All four hooks must be overridden, even by a factory that has nothing to add to one of the
    // tables; an empty body is enough.
    virtual void RegisterFileExtensions() = 0;
    virtual void RegisterSessionFileSettings() = 0;
    virtual void RegisterForms() = 0;
    virtual void RegisterClasses() = 0;

    // Creates the named class (without its "T") and checks its base.
    template <typename Base>
    std::unique_ptr<Base> Create(const std::string& className, const std::string& baseName,
                                 const std::string& type = {}, const std::string& setKind = {}) {
        auto obj = TClassRegistry::Create<Base>(QualifiedName(className), "TObject", baseName);
        if (auto* model = dynamic_cast<TDataConvertModel*>(obj.get())) model->SetContext(&context_);
        if (auto* typed = dynamic_cast<TTypedObject*>(obj.get())) typed->SetRoleType(type, setKind);
        return obj;
    }
    // The role's class for the convert type's set kind, from the role's table row.
    template <typename Base>
    std::unique_ptr<Base> ByKind(const TKindRole& role, const TConvertTypeOptions& t, const std::string& baseName);
    std::unique_ptr<TObject> ByType(bool source, const std::string& type, const std::string& key,
                                    const std::string& special, const std::string& builtIn,
                                    const std::string& builtInType);
    [[noreturn]] static void SetKindError(const std::string& operation, const TConvertTypeOptions& t);

    // Models hold the address of this member, not a copy: a service filled in later is seen by
    // objects already made, and the member must not be replaced by one at another address.
    TConvertContext context_;
    TNameValueList extensions_;
    std::map<std::string, TSessionFileSetting> fileSettings_;
    std::map<std::string, std::string> forms_;
    // Source and destination classes are kept apart, so a type that can stand at either end, such
    // as "Table", may have a different class for each.
    std::map<std::string, TNameValueList> sourceClasses_;
    std::map<std::string, TNameValueList> destClasses_;
};

// The concrete factory: it supplies each role and hook the base leaves pure, and replaces the
// base's wizard dialog and field map controller. Session loading, the executor, the log outputer
// and the field map switch stay as the base has them.
class TQuorlaneSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    std::unique_ptr<TObject> NewWizardDlg(const std::string& itemType, const std::string& dlgType) override;
    std::unique_ptr<TDataConvertModel> NewItemMapSourceColumnOptions(const std::string& sourceType) override;
    std::unique_ptr<TDataConvertModel> NewItemMapDestColumnOptions(const std::string& destType) override;
    std::unique_ptr<TObject> NewItemMapSourceColumnController(const std::string& sourceType) override;
    std::unique_ptr<TObject> NewItemMapDestColumnController() override;
    std::unique_ptr<TObject> NewItemMapFieldsConfigColumnController() override;
    std::unique_ptr<TObject> NewFieldMapController(const TConvertTypeOptions& t) override;
    std::unique_ptr<TLobConvertOptions> NewLobOptions() override;
    std::unique_ptr<TObject> NewLobUIPackage() override;
    std::unique_ptr<TObject> NewLobController() override;

protected:
    void RegisterFileExtensions() override;
    void RegisterSessionFileSettings() override;
    // Adds no forms, but the body is needed for the class to be instantiable.
    void RegisterForms() override {}
    void RegisterClasses() override;
};

// The engine's classes that are created by name.
void RegisterEngineClasses();

}  // namespace mt
