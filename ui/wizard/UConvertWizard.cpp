#include "ui/wizard/UConvertWizard.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/base/ULog.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDestSetController.h"
#include "ui/wizard/UFieldMapController.h"
#include "ui/wizard/UItemMapDlg.h"
#include "ui/wizard/UNItemSourceSetUIPackage.h"
#include "ui/wizard/USourceSetController.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

TConvertWizard::TConvertWizard() = default;

TConvertWizard::~TConvertWizard() {
    if (factory_ && factory_->Context().convertTypeOptions == typeOptions_.get())
        factory_->Context().convertTypeOptions = nullptr;
    // The controllers hold the pages' controls: they go before the pages.
    viewConfiguration_.reset();
    package_.reset();
}

TWizardDlg* TConvertWizard::NewPage(const std::string& itemType, const std::string& dlgType) {
    std::unique_ptr<TObject> obj = factory_->NewWizardDlg(itemType, dlgType);
    auto* page = dynamic_cast<TWizardDlg*>(obj.get());
    if (!page) throw Exception("Cast Error: TObject to TWizardDlg, Real type: " + obj->ClassName());
    obj.release();
    return AddPage(std::unique_ptr<TWizardDlg>(page));
}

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
    factory.Context().convertTypeOptions = typeOptions_.get();
    const TConvertTypeOptions& t = *typeOptions_;

    CreateSourcePages();
    destPage_ = NewPage(t.destType, t.IsNToN() ? "DestSet" : "Dest");
    destPage_->SetOnNext([this](TWizardDlg*) { DestinationNext(); });
    CreateExtraPages();
    summaryPage_ = dynamic_cast<TSummaryDlg*>(NewPage(t.destType, "Summary"));
    runPage_ = dynamic_cast<TConvertDlg*>(NewPage(t.sourceType, "Convert"));
    if (!summaryPage_ || !runPage_) throw Exception("Cast Error: TWizardDlg to TSummaryDlg/TConvertDlg");
    summaryPage_->SetOnNext([this](TWizardDlg*) { Run(); });
    runPage_->SetOnStop([this] { viewConfiguration_->Stop(); });
    runPage_->SetOnSaveSession([this] { viewConfiguration_->SaveSession(); });
    runPage_->SetOnCloseQuery([this](bool& allow) { allow = viewConfiguration_->CloseQuery(); });
    runPage_->SetOnView([this] { viewConfiguration_->ViewResult(); });
    runPage_->SetOnOpenFolder([this] { viewConfiguration_->OpenResultFolder(); });

    std::unique_ptr<TObject> package = factory.NewConvertUIPackage(t);
    auto* convertPackage = dynamic_cast<TConvertUIPackage*>(package.get());
    if (!convertPackage)
        throw Exception("Cast Error: TObject to TConvertUIPackage, Real type: " + package->ClassName());
    package.release();
    package_.reset(convertPackage);
    package_->Build(t, factory);
    AfterPackageCreated();
    BindPackages();

    session_ = factory.NewSession(t.Clone());
    AfterSessionCreated();

    std::unique_ptr<TObject> configuration = factory.NewViewConfiguration();
    auto* viewConfiguration = dynamic_cast<TConvertSessionViewConfiguration*>(configuration.get());
    if (!viewConfiguration)
        throw Exception("Cast Error: TObject to TConvertSessionViewConfiguration, Real type: " +
                        configuration->ClassName());
    configuration.release();
    viewConfiguration_.reset(viewConfiguration);
    viewConfiguration_->Init(*session_, *package_);
    viewConfiguration_->Agent().SetParentWindow(runPage_);
    if (auto* nItem = dynamic_cast<TNItemSourceSetController*>(&viewConfiguration_->SourceSet());
        nItem && sourceConfigPage_)
        nItem->BindConfig(dynamic_cast<TNItemSourceSetUIPackage*>(package_->SourceArea())->Source());

    FillSteps();
    for (int i = 0; i < static_cast<int>(pageOrder_.size()); ++i) pageOrder_[i]->SetSteps(steps_, i);
}

void TConvertWizard::BindPackages() {
    package_->SourceArea()->Init(sourcePage_);
    if (sourceConfigPage_)
        if (auto* set = dynamic_cast<TNItemSourceSetUIPackage*>(package_->SourceArea()))
            set->InitConfig(sourceConfigPage_);
    package_->DestArea()->Init(destPage_);
    package_->FieldMapArea()->Init(destPage_);
    if (itemMapPage_) package_->ItemMapArea()->Init(itemMapPage_);
    package_->RowsSelectArea()->Init(summaryPage_);
    package_->MiscArea()->Init(summaryPage_);
    package_->PreviewArea()->Init(summaryPage_);
    package_->ExecuteArea()->Init(runPage_);
}

void TConvertWizard::ShowInstead(TWizardDlg* from, TWizardDlg* to) {
    // Where the user left the wizard, the next page appears.
    if (from && from->isVisible()) to->move(from->pos());
    to->show();
    to->raise();
    to->activateWindow();
    if (from && from != to) from->hide();
}

void TConvertWizard::ShowSummary(TWizardDlg* from) {
    summaryPage_->ShowSession(*session_);
    ShowInstead(from, summaryPage_);
}

void TConvertWizard::DestinationNext() {
    if (!viewConfiguration_->DestSet().Validate() || !viewConfiguration_->FieldMap().Validate()) return;
    viewConfiguration_->FieldMap().SaveAndNotify();
    if (itemMapPage_) ShowInstead(destPage_, itemMapPage_);
    else ShowSummary(destPage_);
}

void TConvertWizard::Back(TWizardDlg* page) {
    const auto it = std::find(pageOrder_.begin(), pageOrder_.end(), page);
    if (it == pageOrder_.end() || it == pageOrder_.begin()) return;
    ShowInstead(page, *(it - 1));
}

void TConvertWizard::CloseAll(TWizardDlg* page) {
    if (closing_) return;
    closing_ = true;
    for (TWizardDlg* other : pageOrder_)
        if (other != page) other->close();
    closing_ = false;
    finished_ = true;
    if (loop_) loop_->quit();
}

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
    runPage_->LeaveRunning();
    viewConfiguration_->ItemMap().AfterRun();
}

void TConvertWizard::RunUntilClosed(TWizardDlg* first) {
    finished_ = false;
    // The wizard opens in the middle of the screen; the later pages take its place.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = first->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        first->move(frame.topLeft());
    }
    first->show();
    first->raise();
    first->activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    if (!finished_) loop.exec();
    loop_ = nullptr;
}

void TConvertWizard::Start() { RunUntilClosed(pageOrder_.front()); }

void TConvertWizard::StartWithSession(const std::string& fileName) {
    TLog::Global().Debug("Load session file: " + fileName);
    viewConfiguration_->LoadSession(fileName);
    ShowLoaded();
}

void TConvertWizard::ShowLoaded() {
    summaryPage_->ShowSession(*session_);
    RunUntilClosed(summaryPage_);
}

// The kinds.

namespace {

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
};

class TSetWizard : public TConvertWizard {
protected:
    void CreateSourcePages() override {
        sourcePage_ = NewPage(typeOptions_->sourceType, "SourceSet");
        sourcePage_->SetOnNext([this](TWizardDlg*) { SourceNext(); });
        const std::string element = TConvertTypeOptions::ElementType(typeOptions_->sourceType);
        if (HasSourceConfigPage(element)) {
            sourceConfigPage_ = NewPage(element, "SourceFirst");
            sourceConfigPage_->SetOnNext([this](TWizardDlg*) { ShowInstead(sourceConfigPage_, destPage_); });
        }
    }
    void SourceNext() override {
        auto& set = dynamic_cast<TNItemSourceSetController&>(viewConfiguration_->SourceSet());
        set.Choice()->SaveAndNotify();
        if (!set.Validate()) return;
        session_->SourceSet().ConfigItem(0);
        set.SaveAndNotify();
        ShowInstead(sourcePage_, sourceConfigPage_ ? sourceConfigPage_ : destPage_);
    }
};

class TNTo1Wizard : public TSetWizard {
public:
    std::string ClassName() const override { return "TNTo1Wizard"; }

protected:
    void AfterSessionCreated() override {
        if (TDestOptions* dest = session_->DestSet().CurrentDestOptions()) dest->sharedDest = true;
    }
    void FillSteps() override {
        AddStep("Open Source", "Open Source Set");
        if (sourceConfigPage_) AddStep("Source Config", "Config Source");
        AddStep("Target", "Set Target");
        AddStep("Summary", "Summary");
        AddStep("Convert", "Convert Data");
    }
};

class TNToNWizard : public TSetWizard {
public:
    std::string ClassName() const override { return "TNToNWizard"; }

protected:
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

std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType) {
    TConvertSessionObjectFactory& factory = SessionFactory();
    auto typeOptions = std::make_unique<TConvertTypeOptions>(convertType);
    std::unique_ptr<TObject> obj = factory.NewWizard(*typeOptions);
    auto* wizard = dynamic_cast<TConvertWizard*>(obj.get());
    if (!wizard) throw Exception("Cast Error: TObject to TConvertWizard, Real type: " + obj->ClassName());
    obj.release();
    std::unique_ptr<TConvertWizard> result(wizard);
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
template <typename T>
void Register(const char* name) {
    // "TableSourceUIPackage" is found as "UTableSourceUIPackage.TTableSourceUIPackage".
    TClassRegistry::Register(std::string("U") + name + ".T" + name, [] { return std::make_unique<T>(); });
}
}  // namespace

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
