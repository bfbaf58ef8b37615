/*
 * Runs the conversion wizard from the first page to the closed window. Init builds the pages, the
 * area packages, the session and the view configuration, in that order, because each later part is
 * bound to the earlier ones. The base class moves between pages, runs the conversion and waits in
 * its own event loop, while the derived classes supply source pages, extra pages, step names and
 * preselection for one item, many into one and many into many. The page order list is shared by
 * Back, the step display and closing. The end of the code registers the wizard classes by name.
 */
#include "ui/wizard/UConvertWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>

#include "base/ULog.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "session/USourceSetOptions.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDestSetController.h"
#include "ui/wizard/UFieldMapController.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UItemMapDlg.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UNItemSourceSetUIPackage.h"
#include "ui/wizard/USourceSetController.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

// A type that is not in the list is its own caption: "TableToExcel" becomes "Export Table To
// Excel", while an unlisted name comes back unchanged.
std::string TConvertWizard::KindCaption(const std::string& convertType) {
    // The main window's command for the kind.
    static const std::pair<const char*, const char*> kinds[] = {
        {"TableToExcel", "Export Table To Excel"},
        {"QueryToExcel", "Export Query To Excel"},
        {"TableSetToExcelSet", "Export Tables To Excel"},
        {"TableSetToExcel", "Export Similar Tables To 1 Sheet"},
    };
    for (const auto& [type, caption] : kinds)
        if (convertType == type) return caption;
    return convertType;
}

TConvertWizard::TConvertWizard() = default;

TConvertWizard::~TConvertWizard() {
    // The context pointer is cleared only if it is still this wizard's, so that one wizard's end
    // does not wipe the options of another that was set up later. Left in place, it would point to
    // freed options.
    if (factory_ && factory_->Context().convertTypeOptions == typeOptions_.get())
        factory_->Context().convertTypeOptions = nullptr;
    // The controllers hold the pages' controls: they go before the pages.
    viewConfiguration_.reset();
    package_.reset();
}

// The page class is chosen by the factory from the two names; ownership and the common handlers
// are settled in AddPage.
TWizardDlg* TConvertWizard::NewPage(const std::string& itemType, const std::string& dlgType) {
    return AddPage(As<TWizardDlg>(factory_->NewWizardDlg(itemType, dlgType), "TObject"));
}

// Pages must be added in the order the user meets them: Back goes to the previous entry of
// pageOrder_, and the index there is also the step number. Next is not set here, as it differs
// from page to page.
TWizardDlg* TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> owned) {
    TWizardDlg* page = owned.get();
    pages_.push_back(std::move(owned));
    pageOrder_.push_back(page);
    page->SetOnBack([this](TWizardDlg* p) { Back(p); });
    page->SetOnClose([this](TWizardDlg* p) { CloseAll(p); });
    return page;
}

void TConvertWizard::Init(std::unique_ptr<TConvertTypeOptions> typeOptions, TConvertSessionObjectFactory& factory) {
    factory_ = &factory;
    typeOptions_ = std::move(typeOptions);
    // The context only borrows the options, which stay owned by the wizard; the destructor takes
    // the pointer back.
    factory.Context().convertTypeOptions = typeOptions_.get();
    // Refers to the member, because the parameter has been moved from and is empty by now.
    const TConvertTypeOptions& t = *typeOptions_;

    CreateSourcePages();
    // Only a many-to-many type gets the page for a set of destinations; many into one still uses
    // the page for a single one.
    destPage_ = NewPage(t.destType, t.IsNToN() ? "DestSet" : "Dest");
    destPage_->SetOnNext([this](TWizardDlg*) { DestinationNext(); });
    CreateExtraPages();
    summaryPage_ = &As<TSummaryDlg>(NewPage(t.destType, "Summary"), "TWizardDlg");
    // The run page is chosen by the source type, the destination and summary pages by the
    // destination type.
    runPage_ = &As<TConvertDlg>(NewPage(t.sourceType, "Convert"), "TWizardDlg");
    summaryPage_->SetOnNext([this](TWizardDlg*) { Run(); });
    // These handlers look up viewConfiguration_ when they are called, so they may be set now
    // although it is made further down.
    runPage_->SetOnStop([this] { viewConfiguration_->Stop(); });
    runPage_->SetOnSaveSession([this] { viewConfiguration_->SaveSession(); });
    // A false answer, from Cancel or a failed save, keeps the run page open.
    runPage_->SetOnCloseQuery([this](bool& allow) { allow = viewConfiguration_->CloseQuery(); });
    runPage_->SetOnView([this] { viewConfiguration_->ViewResult(); });
    runPage_->SetOnOpenFolder([this] { viewConfiguration_->OpenResultFolder(); });

    package_ = As<TConvertUIPackage>(factory.NewConvertUIPackage(t), "TObject");
    package_->Build(t, factory);
    // A hook for derived classes; the run page already exists here, so its buttons can be changed.
    AfterPackageCreated();
    // The areas have to sit on their pages before the view configuration binds the controllers to
    // them.
    BindPackages();

    // The session gets a copy of the type options, so it does not share the wizard's object.
    session_ = factory.NewSession(t.Clone());
    // Runs before the controllers receive the session's options, so what a derived class sets here
    // is in place when they first see them.
    AfterSessionCreated();

    viewConfiguration_ = As<TConvertSessionViewConfiguration>(factory.NewViewConfiguration(), "TObject");
    viewConfiguration_->Init(*session_, *package_);
    viewConfiguration_->Agent().SetParentWindow(runPage_);
    viewConfiguration_->Agent().SetOnSaved([this](const std::string& file) {
        // The memo is found by its object name; a run page without one simply shows no message.
        if (auto* memo = runPage_->findChild<QPlainTextEdit*>("memOutput"))
            memo->appendPlainText(QString::fromStdString("Session saved to " + file));
    });
    // Only a set wizard has a configuration page, and its source area is a set's.
    if (sourceConfigPage_)
        As<TNItemSourceSetController>(&viewConfiguration_->SourceSet(), "TDataConvertController")
            .BindConfig(As<TNItemSourceSetUIPackage>(package_->SourceArea(), "TUIPackage").Source());

    // Entry i of the steps describes page i, so a derived class must add exactly one step for each
    // page, in the same order.
    FillSteps();
    for (int i = 0; i < static_cast<int>(pageOrder_.size()); ++i)
        pageOrder_[i]->SetSteps(steps_, i, KindCaption(t.convertType));
    // One size for every page: the designed one, or what the widest page needs.
    QSize size = pageOrder_.front()->size();
    // expandedTo takes the larger width and the larger height separately: 600 by 400 and a page
    // needing 500 by 450 give 600 by 450.
    for (TWizardDlg* page : pageOrder_) size = size.expandedTo(page->minimumSizeHint());
    for (TWizardDlg* page : pageOrder_) page->resize(size);
}

// Spreads the areas over the pages. The destination page also carries the field map, and the
// summary page holds row selection, miscellaneous settings and preview. A wizard without a map
// page leaves the item map area uninitialised.
void TConvertWizard::BindPackages() {
    package_->SourceArea()->Init(sourcePage_);
    if (sourceConfigPage_)
        As<TNItemSourceSetUIPackage>(package_->SourceArea(), "TUIPackage").InitConfig(sourceConfigPage_);
    package_->DestArea()->Init(destPage_);
    package_->FieldMapArea()->Init(destPage_);
    if (itemMapPage_) package_->ItemMapArea()->Init(itemMapPage_);
    package_->RowsSelectArea()->Init(summaryPage_);
    package_->MiscArea()->Init(summaryPage_);
    package_->PreviewArea()->Init(summaryPage_);
    package_->ExecuteArea()->Init(runPage_);
}

// Swaps one page for another so that they look like a single window. The old page is hidden only
// after the new one is up, and nothing is hidden when both are the same.
void TConvertWizard::ShowInstead(TWizardDlg* from, TWizardDlg* to) {
    // Where and as large as the user left the wizard, the next page appears.
    if (from && from->isVisible() && from != to) {
        to->resize(from->size().expandedTo(to->minimumSizeHint()));
        to->move(from->pos());
    }
    to->show();
    to->raise();
    to->activateWindow();
    if (from && from != to) from->hide();
}

void TConvertWizard::ShowSummary(TWizardDlg* from) {
    // Filled anew on every visit, because the user may have gone back and changed something.
    summaryPage_->ShowSession(*session_);
    ShowInstead(from, summaryPage_);
}

// Both parts of the page must be valid before either next page appears. A refusal by the
// destination ends the check, so the field map is then not asked.
void TConvertWizard::DestinationNext() {
    if (!viewConfiguration_->DestSet().Validate() || !viewConfiguration_->FieldMap().Validate()) return;
    viewConfiguration_->FieldMap().SaveAndNotify();
    if (itemMapPage_) ShowInstead(destPage_, itemMapPage_);
    else ShowSummary(destPage_);
}

void TConvertWizard::Back(TWizardDlg* page) {
    const auto it = std::find(pageOrder_.begin(), pageOrder_.end(), page);
    // An unknown page and the first one have nowhere to go back to. Otherwise the entry before it
    // is shown: from index 2 the user returns to index 1.
    if (it == pageOrder_.end() || it == pageOrder_.begin()) return;
    ShowInstead(page, *(it - 1));
}

void TConvertWizard::CloseAll(TWizardDlg* page) {
    // Closing the other pages can bring their close handlers back into this method; the flag turns
    // those nested calls into no-ops.
    if (closing_) return;
    closing_ = true;
    for (TWizardDlg* other : pageOrder_)
        if (other != page) other->close();
    closing_ = false;
    finished_ = true;
    // Ends the wait in RunUntilClosed; outside it loop_ is null and finished_ alone records the
    // close.
    if (loop_) loop_->quit();
}

// The run page is shown first, so that errors in saving or converting appear where the user is
// looking. If the pages cannot be saved, the run does not start and the page never enters its
// running state.
void TConvertWizard::Run() {
    ShowInstead(summaryPage_, runPage_);
    try {
        viewConfiguration_->SaveAll();
    } catch (const std::exception& e) {
        runPage_->findChild<QPlainTextEdit*>("memOutput")->appendPlainText(QString::fromStdString(e.what()));
        return;
    }
    runPage_->EnterRunning();
    try {
        viewConfiguration_->Execute();
    } catch (const std::exception& e) {
        runPage_->findChild<QPlainTextEdit*>("memOutput")->appendPlainText(QString::fromStdString(e.what()));
    }
    // Reached after a failed run too, since the exception was caught above; the page would
    // otherwise stay in its running state.
    runPage_->LeaveRunning();
    viewConfiguration_->ItemMap().AfterRun();
}

// Shows the page and blocks the caller in a nested event loop until CloseAll ends it. The flag is
// reset first so that the wizard can be shown again.
void TConvertWizard::RunUntilClosed(TWizardDlg* first) {
    finished_ = false;
    // The wizard opens in the middle of the screen; the later pages take its place.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = first->frameGeometry();
        // The frame is centred, title bar included, within the area free of taskbars: a frame of
        // 800 by 600 in 1920 by 1040 starts at 560, 220.
        frame.moveCenter(screen->availableGeometry().center());
        first->move(frame.topLeft());
    }
    first->show();
    first->raise();
    first->activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    // If the page was closed while being shown, quit had no running loop to end; entering the loop
    // now would wait for a close that has already happened.
    if (!finished_) loop.exec();
    // The loop lives on this stack frame, so the pointer must not outlast it.
    loop_ = nullptr;
}

void TConvertWizard::Start() { RunUntilClosed(pageOrder_.front()); }

// When loading fails, the exception goes to the caller and no page is shown.
void TConvertWizard::StartWithSession(const std::string& fileName) {
    TLog::Global().Debug("Load session file: " + fileName);
    viewConfiguration_->LoadSession(fileName);
    ShowLoaded();
}

// Starts at the summary, as a loaded session already has its settings; Back still leads to the
// earlier pages.
void TConvertWizard::ShowLoaded() {
    summaryPage_->ShowSession(*session_);
    RunUntilClosed(summaryPage_);
}

// The kinds.

namespace {

// The wizard for a single source and a single destination, with one page per step and no extra
// pages. Only the source decides whether the first page may be left.
class T1To1Wizard : public TConvertWizard {
public:
    std::string ClassName() const override { return "T1To1Wizard"; }

protected:
    void CreateSourcePages() override {
        sourcePage_ = NewPage(typeOptions_->sourceType, "Source");
        // The first page: nothing to go back to.
        sourcePage_->BackButton()->hide();
        sourcePage_->SetOnNext([this](TWizardDlg*) { SourceNext(); });
    }
    void FillSteps() override {
        AddStep("Source", "Config Source");
        AddStep("Target", "Set Target");
        AddStep("Summary", "Summary");
        AddStep("Convert", "Convert Data");
    }
    void SourceNext() override {
        if (viewConfiguration_->SourceSet().Validate()) ShowInstead(sourcePage_, destPage_);
    }

public:
    // Only the first name counts, as the page holds one table. An empty list, or a page without
    // the table box, leaves the choice as it is.
    void Preselect(const std::vector<std::string>& names) override {
        auto* table = sourcePage_->findChild<QComboBox*>("cbbSourceTable");
        if (names.empty() || !table) return;
        // A view is listed once views are shown.
        auto* views = sourcePage_->findChild<QCheckBox*>("chkShowViews");
        // Views are switched on only when the name is not in the list yet, so a plain table does
        // not change the user's setting.
        if (views && !views->isChecked() && table->findText(QString::fromStdString(names.front())) < 0)
            views->setChecked(true);
        table->setCurrentText(QString::fromStdString(names.front()));
    }
};

// Common ground of the wizards with many sources: the page to choose the items, an optional page
// to configure them, and the check that their columns fit together.
class TSetWizard : public TConvertWizard {
protected:
    void CreateSourcePages() override {
        sourcePage_ = NewPage(typeOptions_->sourceType, "SourceSet");
        sourcePage_->SetOnNext([this](TWizardDlg*) { SourceNext(); });
        const std::string element = TConvertTypeOptions::ElementType(typeOptions_->sourceType);
        // Some element types need no settings of their own; sourceConfigPage_ then stays null, and
        // the step lists and SourceNext allow for that.
        if (HasSourceConfigPage(element)) {
            sourceConfigPage_ = NewPage(element, "SourceFirst");
            sourceConfigPage_->SetOnNext([this](TWizardDlg*) { ShowInstead(sourceConfigPage_, destPage_); });
        }
    }
    void SourceNext() override {
        auto& set = As<TNItemSourceSetController>(&viewConfiguration_->SourceSet(), "TDataConvertController");
        // The choice is saved first, because the validation and the column comparison below work
        // on the chosen items.
        set.Choice()->SaveAndNotify();
        if (!set.Validate()) return;
        if (!SimilarEnough()) return;
        // Item 0 is handled before the set is saved and announced, and before the configuration
        // page can appear.
        session_->SourceSet().ConfigItem(0);
        set.SaveAndNotify();
        ShowInstead(sourcePage_, sourceConfigPage_ ? sourceConfigPage_ : destPage_);
    }

public:
    // Ticks exactly the named rows and clears the others: with names A and C, the rows A, B, C end
    // up ticked, clear, ticked. An empty list changes nothing.
    void Preselect(const std::vector<std::string>& names) override {
        auto* grid = sourcePage_->findChild<QTableWidget*>("grdTableList");
        if (names.empty() || !grid) return;
        const auto listed = [grid](const std::string& name) {
            for (int row = 0; row < grid->rowCount(); ++row)
                if (CellText(grid, row, 1) == name) return true;
            return false;
        };
        auto* views = sourcePage_->findChild<QCheckBox*>("chkShowViews");
        // One name missing from the grid is enough to switch the views on. The rows are counted
        // again afterwards, since the list may have grown.
        if (views && !views->isChecked() && !std::all_of(names.begin(), names.end(), listed)) views->setChecked(true);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const bool chosen = std::find(names.begin(), names.end(), CellText(grid, row, 1)) != names.end();
            SetRowChecked(grid, row, chosen);
        }
        // The ticks were set by code, so the choice is saved and announced explicitly.
        if (Choice()) Choice()->SaveAndNotify();
    }

protected:
    // Null when the source controller is not one for a set, which callers have to allow for.
    TDataConvertController* Choice() const {
        auto* set = dynamic_cast<TNItemSourceSetController*>(&viewConfiguration_->SourceSet());
        return set ? set->Choice() : nullptr;
    }
    // Into one sheet, the rows of every table go by position under the first table's header: the
    // user hears which tables do not have its columns, and decides.
    bool SimilarEnough() {
        auto* set = dynamic_cast<TNItemSourceSetOptions*>(&session_->SourceSet());
        // A source set of another kind has no columns to compare and passes without a question, as
        // does a set without mismatches.
        if (!set) return true;
        const std::vector<TColumnMismatch> mismatches = set->ColumnMismatches();
        if (mismatches.empty()) return true;
        const std::string first = set->Choice().FirstItemName();
        std::string text = "These tables do not have the columns of \"" + first +
                           "\"; their rows would be written by position under its header:\r\n";
        // Adds one line for each mismatch, the table's name followed by what differs.
        for (const TColumnMismatch& m : mismatches) text += "\r\n" + m.table + ": " + m.difference;
        text += "\r\n\r\nExport them into one sheet all the same?";
        return AskYesNo(sourcePage_, text);
    }
};

// Many sources into one destination. It has no map page, and marks the destination as shared by
// all items.
class TNTo1Wizard : public TSetWizard {
public:
    std::string ClassName() const override { return "TNTo1Wizard"; }

protected:
    void AfterSessionCreated() override {
        // Set before the view configuration passes the destination options to the controllers.
        if (TDestOptions* dest = session_->DestSet().CurrentDestOptions()) dest->sharedDest = true;
    }
    void FillSteps() override {
        AddStep("Open Source", "Open Source Set");
        // Added only when the page exists; an extra step would shift the numbers of all later
        // pages.
        if (sourceConfigPage_) AddStep("Source Config", "Config Source");
        AddStep("Target", "Set Target");
        AddStep("Summary", "Summary");
        AddStep("Convert", "Convert Data");
    }
};

// Many sources into as many destinations, with a page between target and summary where the items
// are matched.
class TNToNWizard : public TSetWizard {
public:
    std::string ClassName() const override { return "TNToNWizard"; }

protected:
    // Init calls this between making the destination page and the summary page, which puts the map
    // page at the right place in the page order.
    void CreateExtraPages() override {
        itemMapPage_ = AddPage(std::make_unique<TItemMapDlg>());
        itemMapPage_->SetOnNext([this](TWizardDlg*) {
            if (viewConfiguration_->ItemMap().Validate()) ShowSummary(itemMapPage_);
        });
    }
    void AfterPackageCreated() override { runPage_->ViewButton()->setText(QObject::tr("&View Last")); }
    void FillSteps() override {
        AddStep("Open Source", "Open Source Set");
        if (sourceConfigPage_) AddStep("Config Source", "Config Source Set");
        AddStep("Target", "Set Target Set");
        AddStep("Map", "Map Items");
        AddStep("Summary", "Summary");
        AddStep("Convert", "Convert Data");
    }
};

}  // namespace

// The wizard class is chosen by the factory from the type options. Init is a separate call because
// it uses virtual hooks, which would not reach the derived class from the base constructor. The
// caller owns the wizard, which must be gone before the factory, since its destructor still uses
// it.
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType) {
    TConvertSessionObjectFactory& factory = SessionFactory();
    auto typeOptions = std::make_unique<TConvertTypeOptions>(convertType);
    auto result = As<TConvertWizard>(factory.NewWizard(*typeOptions), "TObject");
    result->Init(std::move(typeOptions), factory);
    return result;
}

}  // namespace mt::ui

// Registration by class name.

#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UConvertRowsSelectUIPackage.h"
#include "ui/wizard/UExcelDestSetContainUIPackage.h"
#include "ui/wizard/UExcelExportController.h"
#include "ui/wizard/UExcelExportUIPackage.h"
#include "ui/wizard/UFieldMapUIPackage.h"
#include "ui/wizard/UFileDestUIPackage.h"
#include "ui/wizard/UNItemDestSetUIPackage.h"
#include "ui/wizard/UOpenQueryDlg.h"
#include "ui/wizard/UOpenTableDlg.h"
#include "ui/wizard/UOutputAllDlg.h"
#include "ui/wizard/UOutputDlg.h"
#include "ui/wizard/UPreviewSummaryDlg.h"
#include "ui/wizard/UQuerySourceUIPackage.h"
#include "ui/wizard/USaveExcelDlg.h"
#include "ui/wizard/USaveExcelSetEnhanceDlg.h"
#include "ui/wizard/USchemaChoiceUIPackage.h"
#include "ui/wizard/USelectSourceDBSchemaDlg.h"
#include "ui/wizard/UShowDataSourceUIPackage.h"
#include "ui/wizard/USimpleSummaryDlg.h"
#include "ui/wizard/UTableSourceUIPackage.h"

namespace mt::ui {

namespace {
// T needs a default constructor, as the registered function makes a new object on each call. The
// name is the class name without its leading T.
template <typename T>
void Register(const char* name) {
    // "TableSourceUIPackage" is found as "UTableSourceUIPackage.TTableSourceUIPackage".
    TClassRegistry::Register(std::string("U") + name + ".T" + name, [] { return std::make_unique<T>(); });
}
}  // namespace

// Has to run before the first wizard is made, so that the classes can be found by name. A new
// class needs its own line here, with a name that matches the class exactly.
void RegisterWizardClasses() {
    // UI packages.
    Register<TPartUIPackage>("PartUIPackage");
    Register<TTableSourceUIPackage>("TableSourceUIPackage");
    Register<TQuerySourceUIPackage>("QuerySourceUIPackage");
    Register<TShowDataSourceUIPackage>("ShowDataSourceUIPackage");
    Register<TSchemaChoiceUIPackage>("SchemaChoiceUIPackage");
    Register<TNItemSourceSetUIPackage>("NItemSourceSetUIPackage");
    Register<TFileDestUIPackage>("FileDestUIPackage");
    Register<TExcelExportUIPackage>("ExcelExportUIPackage");
    Register<TNItemDestSetUIPackage>("NItemDestSetUIPackage");
    Register<TExcelDestSetContainUIPackage>("ExcelDestSetContainUIPackage");
    Register<TItemMapUIPackage>("ItemMapUIPackage");
    Register<TNullItemMapUIPackage>("NullItemMapUIPackage");
    Register<TFieldMapUIPackage>("FieldMapUIPackage");
    Register<TGridPreviewUIPackage>("GridPreviewUIPackage");
    Register<TConvertExecuteUIPackage>("ConvertExecuteUIPackage");
    Register<TNItemConvertExecuteUIPackage>("NItemConvertExecuteUIPackage");
    Register<TConvertUIPackage>("ConvertUIPackage");
    Register<TBatchConvertUIPackage>("BatchConvertUIPackage");
    Register<TLobUnloadSimpleUIPackage>("LobUnloadSimpleUIPackage");
    // Controllers and the view configuration.
    Register<T1ItemSourceSetController>("1ItemSourceSetController");
    Register<TNItemSourceSetController>("NItemSourceSetController");
    Register<TTableSourceController>("TableSourceController");
    Register<TQuerySourceController>("QuerySourceController");
    Register<TShowDataSourceController>("ShowDataSourceController");
    Register<TSchemaChoiceController>("SchemaChoiceController");
    Register<T1ItemDestSetController>("1ItemDestSetController");
    Register<TNItemDestSetController>("NItemDestSetController");
    Register<TFileDestController>("FileDestController");
    Register<TExcelExportController>("ExcelExportController");
    Register<TExcelDestSetContainController>("ExcelDestSetContainController");
    Register<TNullItemMapController>("NullItemMapController");
    Register<TNToNItemMapController>("NToNItemMapController");
    Register<TFileColumnMapController>("FileColumnMapController");
    Register<TNullPreviewController>("NullPreviewController");
    Register<TConvertSessionExecuteController>("ConvertSessionExecuteController");
    Register<TNItemConvertSessionExecuteController>("NItemConvertSessionExecuteController");
    Register<TConvertSessionViewConfiguration>("ConvertSessionViewConfiguration");
    // Wizards and their pages.
    Register<T1To1Wizard>("1To1Wizard");
    // The wizard classes sit in the unnamed namespace above, so they can be registered only from
    // this source file.
    Register<TNTo1Wizard>("NTo1Wizard");
    Register<TNToNWizard>("NToNWizard");
    Register<TOpenTableDlg>("OpenTableDlg");
    Register<TOpenQueryDlg>("OpenQueryDlg");
    Register<TSelectSourceDBSchemaDlg>("SelectSourceDBSchemaDlg");
    Register<TSaveExcelDlg>("SaveExcelDlg");
    Register<TSaveExcelSetEnhanceDlg>("SaveExcelSetEnhanceDlg");
    Register<TItemMapDlg>("ItemMapDlg");
    Register<TSimpleSummaryDlg>("SimpleSummaryDlg");
    Register<TPreviewSummaryDlg>("PreviewSummaryDlg");
    Register<TOutputDlg>("OutputDlg");
    Register<TOutputAllDlg>("OutputAllDlg");
}

}  // namespace mt::ui
