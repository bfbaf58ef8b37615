#pragma once
// The export wizard: a chain of page dialogs over one session, one UI package and one view
// configuration. The kinds differ in their source pages and in what follows the destination page.
#include <QEventLoop>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"

namespace mt {
class TConvertTypeOptions;
class TConvertSession;
class TConvertSessionObjectFactory;
}  // namespace mt

namespace mt::ui {

class TWizardDlg;
class TSummaryDlg;
class TConvertDlg;
class TConvertUIPackage;
class TConvertSessionViewConfiguration;

class TConvertWizard : public QObject, public TObject {
    Q_OBJECT
public:
    TConvertWizard();
    ~TConvertWizard() override;

    // Builds the pages, packages, session and view configuration for the type.
    void Init(std::unique_ptr<TConvertTypeOptions> typeOptions, TConvertSessionObjectFactory& factory);
    // Starts the first page with these tables or views chosen (those the source offers).
    virtual void Preselect(const std::vector<std::string>& /*names*/) {}
    // Shows the first page modally; returns when the wizard closes.
    void Start();
    // Loads the session file into every page and starts at the summary page.
    void StartWithSession(const std::string& fileName);

    // The pages in step order (for tests and screenshots).
    const std::vector<TWizardDlg*>& Pages() const { return pageOrder_; }
    TConvertSession& Session() const { return *session_; }
    TConvertSessionViewConfiguration& ViewConfiguration() const { return *viewConfiguration_; }
    // The steps as "name=comment" pairs.
    const std::vector<std::pair<std::string, std::string>>& Steps() const { return steps_; }
    // The kind as the main window's command names it ("Export Table To Excel").
    static std::string KindCaption(const std::string& convertType);

protected:
    virtual void CreateSourcePages() = 0;
    virtual void CreateExtraPages() {}
    virtual void FillSteps() = 0;
    virtual void BindPackages();
    virtual void AfterSessionCreated() {}
    virtual void AfterPackageCreated() {}
    virtual void DestinationNext();
    virtual void ShowLoaded();
    // Next on the first page.
    virtual void SourceNext() = 0;

    TWizardDlg* NewPage(const std::string& itemType, const std::string& dlgType);
    TWizardDlg* AddPage(std::unique_ptr<TWizardDlg> page);
    // Shows the page and runs the window loop until the wizard closes.
    void RunUntilClosed(TWizardDlg* first);
    void AddStep(const std::string& name, const std::string& comment) { steps_.emplace_back(name, comment); }
    void ShowInstead(TWizardDlg* from, TWizardDlg* to);
    void ShowSummary(TWizardDlg* from);
    void Back(TWizardDlg* page);
    void CloseAll(TWizardDlg* page);
    void Run();

    TConvertSessionObjectFactory* factory_ = nullptr;
    std::unique_ptr<TConvertTypeOptions> typeOptions_;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertUIPackage> package_;
    std::unique_ptr<TConvertSessionViewConfiguration> viewConfiguration_;
    std::vector<std::pair<std::string, std::string>> steps_;
    std::vector<std::unique_ptr<TWizardDlg>> pages_;
    std::vector<TWizardDlg*> pageOrder_;
    TWizardDlg* sourcePage_ = nullptr;
    TWizardDlg* sourceConfigPage_ = nullptr;
    TWizardDlg* destPage_ = nullptr;
    TWizardDlg* itemMapPage_ = nullptr;
    TSummaryDlg* summaryPage_ = nullptr;
    TConvertDlg* runPage_ = nullptr;
    bool closing_ = false;
    bool finished_ = false;
    QEventLoop* loop_ = nullptr;
};

// The wizard for a convert type key ("TableToExcel", …), built by the application's session object
// factory.
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType);

// Registers the UI packages, controllers, view configuration, wizards and pages by class name.
void RegisterWizardClasses();

}  // namespace mt::ui
