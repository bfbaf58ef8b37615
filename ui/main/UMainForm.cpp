/*
 * Builds and runs the program's main window. The constructor makes the actions first; the menus,
 * the tool bar and the tree's menu then find them by object name, so one action serves every place
 * it appears in. Logon and logoff go through the facade, and the form carries the result to the
 * commands, the tree, the title and the child windows. Export and session commands end in the form
 * manager. After the window is first shown, FirstShown opens a given file or asks for a logon. The
 * free functions at the end make the application object and run its event loop.
 */
#include "ui/main/UMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "support/UMessageBoxes.h"
#include "support/UUpdateCheck.h"
#include "ui/main/UDBFacade.h"
#include "ui/main/UDBInfoDlg.h"
#include "ui/main/UDBObjectView.h"
#include "ui/main/UDialogFactory.h"
#include "ui/main/UExportKinds.h"
#include "ui/main/UFormManager.h"
#include "ui/main/USqlForm.h"
#include "ui/main/UUserGuide.h"
#include "ui/main/UWorkspace.h"
#include "ui/wizard/UAccessibility.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/ULogonBatchFileCreateDlg.h"
#include "ui/wizard/UMessages.h"
#include "ui_UMainForm.h"

namespace mt::ui {

namespace {

const char* kTitle = "Marrowtab";
constexpr int kLeftPanelWidth = 233;

// Hands exceptions escaping event handlers to the application's exception hook; the loop goes on.
}  // namespace

// "Log" becomes "Log - Marrowtab", "About Marrowtab" stays as it is, and an empty title becomes
// "Marrowtab". The search for the name minds the case.
QString PlatformTitle(const QString& title) {
    if (title.isEmpty()) return kTitle;
    return title.contains(kTitle) ? title : title + " - " + kTitle;
}

namespace {

class TGuiApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Qt does not support exceptions passing through its event loop, so handlers run inside this
    // try. An EAbort ends the handler quietly; any other std::exception goes to the application's
    // hook when there is an application; in both cases the event counts as not handled. Thrown
    // types outside std::exception are not caught here.
    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        bool result = false;
        try {
            result = QApplication::notify(receiver, event);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            if (TApp* app = TApp::Current()) app->HandleException(e.what());
        }
        // Only the native window's title gets the product name; windowTitle() keeps the plain
        // caption. A title set before the native window exists is made up for by the Show event.
        if ((type == QEvent::WindowTitleChange || type == QEvent::Show) && receiver->isWidgetType())
            if (auto* widget = static_cast<QWidget*>(receiver); widget->isWindow() && widget->windowHandle())
                widget->windowHandle()->setTitle(PlatformTitle(widget->windowTitle()));
        return result;
    }
};

// Captions with the mnemonics of the menus; the text without "&" is the command's name.
struct TKindCaptions {
    const char* exportCaption;
    const char* sessionCaption;
};
// Read by position alongside ExportKinds(): row 0 is the table, 1 the query, 2 the tables, 3 the
// similar tables. A new kind needs its row here at the same place, or CreateActions would read
// past the end.
const TKindCaptions kKindCaptions[] = {
    {"Export &Table To Excel", "Export &Table To Excel Session"},
    {"Export &Query To Excel", "Export &Query To Excel Session"},
    {"Export T&ables To Excel", "Export T&ables To Excel Session"},
    {"Export &Similar Tables To 1 Sheet", "Export &Similar Tables To 1 Sheet Session"},
};

std::string GeometryKey() { return std::string(kAppRegKey) + "\\MainForm"; }

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<::Ui::MainForm>()) {
    TDBObjectFactory* destFactory = nullptr;
    // Without a current application object the databases are not asked for. With one, the
    // destination's factory stands in for the facade when there is no source.
    if (TApp::Current()) {
        factory_ = TDBConvertApp::DBInstance().SourceDBFactory();
        destFactory = TDBConvertApp::DBInstance().DestDBFactory();
    }

    ui_->setupUi(this);

    TStartTaskCommands commands;
    commands.exportCommand = [this](const std::string& type) { ExportCommand(type); };
    commands.sessionCommand = [this](const std::string& type) { SessionCommand(type); };
    commands.openSession = [this](const std::string& type, const std::string& file) { OpenSession(type, file); };
    dialogFactory_ = std::make_unique<TDialogFactory>(this, commands);
    facade_ = std::make_unique<TDBFacade>(factory_ ? factory_ : destFactory);
    formManager_ = std::make_unique<TDBConvertFormManager>(this, ui_->tabWindows, ui_->mdiArea, factory_, destFactory);
    workspace_ = std::make_unique<TWorkspace>(*formManager_);

    // The order matters from here on. The actions use the form manager's pager; the menus and the
    // tool bar look the actions up by name; the object view needs the pop-up menu from
    // SetUpLeftPanel and the Database menu from CreateMenus; and SetLoggedOn switches the tool
    // bar's buttons and the session submenu.
    CreateActions();
    CreateMenus();
    CreateToolBar();

    SetUpLeftPanel();
    // The tab strip spans the window's width less the left panel's, as the splitter keeps it.
    ui_->splMain->setSizes({kLeftPanelWidth, 1000 - kLeftPanelWidth});

    objectView_ = std::make_unique<TDBObjectView>(ui_->tvObjects, ui_->lblSchema, ui_->cbbSchema, pmObjects_,
                                                  [this] { ViewTableData(); });
    objectView_->AlsoOfferIn(findChild<QMenu*>("mnuDatabase"));
    connect(&formManager_->Pager(), &TMDIPager::childCountChanged, this, &TMainForm::UpdateWindowCommands);
    lblStatus_ = new QLabel(statusBar());
    lblStatus_->setObjectName("lblStatus");
    statusBar()->addWidget(lblStatus_, 1);
    connect(ui_->mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::ShowChildStatus);

    SetTitle(kTitle);
    RestoreGeometry();
    SetLoggedOn(false);
    UpdateWindowCommands(0);
    // Setting the handlers also brings up the two commands and the Tools menu, which were made
    // hidden.
    SetCreateBatchFileHandler([this] { ShowBatchFileDialog(this); });
    SetScheduledTasksHandler([this] { ShowScheduledTasks(this); });
}

TMainForm::~TMainForm() = default;

QAction* TMainForm::NewAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                              const std::function<void()>& run, const char* themeIcon, int fallbackIcon) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (themeIcon) {
        const QIcon fallback =
            fallbackIcon >= 0 ? style()->standardIcon(static_cast<QStyle::StandardPixmap>(fallbackIcon)) : QIcon();
        action->setIcon(QIcon::fromTheme(themeIcon, fallback));
    }
    connect(action, &QAction::triggered, this, [run] { run(); });
    return action;
}

void TMainForm::CreateActions() {
    NewAction(
        "actLogon", "&Logon", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { Logon(); }, "network-connect",
        QStyle::SP_DialogOkButton);
    NewAction(
        "actLogoff", "Log&off", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), [this] { Logoff(); },
        "network-disconnect", QStyle::SP_DialogCancelButton);
    NewAction("actDBInfo", "Database &Information", {}, [this] { DatabaseInformation(); });
    // Counts along with the kinds, so that the caption with its mnemonic comes from the same row
    // of kKindCaptions. Row 0, the table export, is also the one that gets Ctrl+E.
    int i = 0;
    for (const TExportKind& kind : ExportKinds()) {
        const std::string type = kind.convertType;
        NewAction(kind.exportAction, kKindCaptions[i].exportCaption,
                  i == 0 ? QKeySequence(Qt::CTRL | Qt::Key_E) : QKeySequence(), [this, type] { ExportCommand(type); });
        NewAction(kind.sessionAction, kKindCaptions[i].sessionCaption, {}, [this, type] { SessionCommand(type); });
        ++i;
    }
    QAction* sql = NewAction(
        "actSqlQuery", "S&ql Query", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { SqlQuery(); }, "document-new",
        QStyle::SP_FileDialogNewFolder);
    sql->setIconText("Sql Query");
    NewAction(
        "actOpenSqlFile", "&Open Sql File", QKeySequence::Open, [this] { OpenSqlFile(); }, "document-open",
        QStyle::SP_DialogOpenButton);
    NewAction("actExit", "E&xit", QKeySequence::Quit, [this] { close(); });
    NewAction("actCreateBatchFile", "Create &Batch File", {}, [this] {
        // The handler is read when the command runs, not when the action is made, so one set later
        // is the one called.
        if (createBatchFileHandler_) createBatchFileHandler_();
    })->setVisible(false);
    NewAction("actScheduledTasks", "&Scheduled Tasks", {}, [this] {
        if (scheduledTasksHandler_) scheduledTasksHandler_();
    })->setVisible(false);
    QAction* task = NewAction(
        "actSelectTask", "Select Task", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { dialogFactory_->ShowStartTask(); },
        "view-list-icons", QStyle::SP_FileDialogListView);
    task->setToolTip("Select Task");
    addAction(task);  // the shortcut works without a menu item

    TMDIPager& pager = formManager_->Pager();
    NewAction("actWindowArrange", "&Arrange", {}, [&pager] { pager.Arrange(); });
    NewAction("actWindowCascade", "&Cascade", {}, [&pager] { pager.Cascade(); });
    NewAction("actWindowClose", "C&lose", QKeySequence(Qt::CTRL | Qt::Key_F4), [&pager] { pager.CloseActive(); });
    NewAction("actWindowMinimizeAll", "&Minimize All", {}, [&pager] { pager.MinimizeAll(); });
    NewAction("actWindowTileHorizontal", "Tile &Horizontally", {}, [&pager] { pager.TileHorizontally(); });
    NewAction("actWindowTileVertical", "&Tile Vertically", {}, [&pager] { pager.TileVertically(); });

    NewAction(
        "actContent", "&Content", QKeySequence::HelpContents, [this] { ShowContent(); }, "help-contents",
        QStyle::SP_DialogHelpButton);
    NewAction("actShowLog", "Show &Log", {}, [this] { ShowLog(); });
    NewAction("actOpenExceptionFile", "Open &Exception File", {}, [this] { OpenExceptionFile(); });
    NewAction("actHomepage", "&Homepage", {}, [this] { OpenHomepage(); });
    NewAction("actSupportEmail", "Support E&mail", {}, [this] { WriteSupportEmail(); });
    NewAction("actCheckUpdate", "Check &Update", {}, [this] { dialogFactory_->ShowCheckUpdate(); });
    NewAction("actAbout", "&About Marrowtab", {}, [this] { dialogFactory_->ShowAbout(); });
}

void TMainForm::CreateMenus() {
    // Looks only among the form's direct children. An unknown name gives null, so the names below
    // must match those in CreateActions letter by letter.
    auto act = [this](const char* name) { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); };
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    for (const TExportKind& kind : ExportKinds()) file->addAction(act(kind.exportAction));
    file->addSeparator();
    file->addAction(act("actSqlQuery"));
    file->addAction(act("actOpenSqlFile"));
    file->addSeparator();
    mnuOpenSession_ = file->addMenu("Open S&ession");
    mnuOpenSession_->setObjectName("mnuOpenSession");
    mnuOpenSession_->menuAction()->setObjectName("actOpenSession");
    // This order (table, tables, query, similar tables) differs from that of ExportKinds(), so the
    // names are listed by hand.
    for (const char* name :
         {"actOpenTableSession", "actOpenTablesSession", "actOpenQuerySession", "actOpenSimilarTablesSession"})
        mnuOpenSession_->addAction(act(name));
    file->addSeparator();
    file->addAction(act("actExit"));

    QMenu* database = menuBar()->addMenu("&Database");
    database->setObjectName("mnuDatabase");
    for (const char* name : {"actLogon", "actLogoff", "actDBInfo"}) database->addAction(act(name));

    QMenu* tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    for (const char* name : {"actCreateBatchFile", "actScheduledTasks"}) tools->addAction(act(name));
    // Both commands start hidden, and the menu with them; ShowToolsMenu brings it back once a
    // handler is set.
    tools->menuAction()->setVisible(false);

    QMenu* window = menuBar()->addMenu("&Window");
    window->setObjectName("mnuWindow");
    for (const char* name : {"actWindowArrange", "actWindowCascade", "actWindowClose", "actWindowMinimizeAll",
                             "actWindowTileHorizontal", "actWindowTileVertical"})
        window->addAction(act(name));

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    for (const char* name :
         {"actContent", "actShowLog", "actOpenExceptionFile", "actHomepage", "actSupportEmail", "actCheckUpdate"})
        help->addAction(act(name));
    help->addSeparator();
    help->addAction(act("actAbout"));
}

void TMainForm::CreateToolBar() {
    auto act = [this](const char* name) { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); };
    QToolBar* bar = addToolBar("Tool Bar");
    bar->setObjectName("tbMain");
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    bar->addAction(act("actLogon"));
    bar->addAction(act("actLogoff"));

    // Makes a button that opens its menu at once on a click and has no command of its own. The
    // menu holds the same actions as the menu bar, so enabling or renaming one of them shows in
    // both.
    auto dropDown = [this, bar](const char* name, const QString& caption, const char* themeIcon,
                                QStyle::StandardPixmap fallback, const std::vector<QAction*>& actions) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(caption);
        button->setAccessibleName(caption);
        button->setIcon(QIcon::fromTheme(themeIcon, style()->standardIcon(fallback)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // A widget of the bar's own keeps the bar's icon size like its action buttons.
        button->setIconSize(bar->iconSize());
        connect(bar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (QAction* a : actions) menu->addAction(a);
        button->setMenu(menu);
        bar->addWidget(button);
        return button;
    };
    std::vector<QAction*> exports, sessions;
    for (const TExportKind& kind : ExportKinds()) {
        exports.push_back(act(kind.exportAction));
        sessions.push_back(act(kind.sessionAction));
    }
    btnExport_ = dropDown("btnExport", "Export", "document-export", QStyle::SP_ArrowRight, exports);
    btnOpenSession_ = dropDown("btnOpenSession", "Open Session", "document-open-recent", QStyle::SP_DirOpenIcon,
                               {act("actOpenTableSession"), act("actOpenTablesSession"), act("actOpenQuerySession"),
                                act("actOpenSimilarTablesSession")});
    (void)sessions;
    bar->addAction(act("actSqlQuery"));
    bar->addAction(act("actSelectTask"));
    // An icon that comes only smaller than the bar's size would stand smaller, and its caption
    // higher, than the others: it is drawn up to the size.
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        const QIcon icon = button->icon();
        if (icon.isNull() || icon.actualSize(bar->iconSize()) == bar->iconSize()) continue;
        const QIcon fitted(
            icon.pixmap(icon.availableSizes().isEmpty() ? bar->iconSize() : icon.availableSizes().last())
                .scaled(bar->iconSize() * devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // An action's button mirrors its action, so the icon has to go on the action, and the
        // menus showing that action get it too. The drop-down buttons have no default action and
        // take the icon themselves.
        if (QAction* action = button->defaultAction()) action->setIcon(fitted);
        else button->setIcon(fitted);
    }
}

void TMainForm::SetUpLeftPanel() {
    pmObjects_ = new QMenu(ui_->tvObjects);
    pmObjects_->setObjectName("pmObjects");
    for (const TExportKind& kind : ExportKinds())
        pmObjects_->addAction(findChild<QAction*>(kind.exportAction, Qt::FindDirectChildrenOnly));
}

// Makes the commands follow the connection: Logon goes off when the others go on. The actions are
// shared, so this greys them in the menus, the tool bar and the tree's menu together. The two
// drop-down buttons and the session submenu are not among those actions and are switched one by
// one.
void TMainForm::SetLoggedOn(bool loggedOn) {
    loggedOn_ = loggedOn;
    auto act = [this](const char* name) { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); };
    act("actLogon")->setEnabled(!loggedOn);
    for (const char* name : {"actLogoff", "actSqlQuery", "actOpenSqlFile", "actCreateBatchFile", "actSelectTask"})
        act(name)->setEnabled(loggedOn);
    for (const TExportKind& kind : ExportKinds()) {
        act(kind.exportAction)->setEnabled(loggedOn);
        act(kind.sessionAction)->setEnabled(loggedOn);
    }
    btnExport_->setEnabled(loggedOn);
    btnOpenSession_->setEnabled(loggedOn);
    mnuOpenSession_->menuAction()->setEnabled(loggedOn);
}

void TMainForm::UpdateWindowCommands(int childCount) {
    for (const char* name : {"actWindowArrange", "actWindowCascade", "actWindowClose", "actWindowMinimizeAll",
                             "actWindowTileHorizontal", "actWindowTileVertical"})
        findChild<QAction*>(name, Qt::FindDirectChildrenOnly)->setEnabled(childCount > 0);
}

// An empty handler hides the command again, and the Tools menu goes with it when the other handler
// is empty as well.
void TMainForm::SetCreateBatchFileHandler(std::function<void()> handler) {
    createBatchFileHandler_ = std::move(handler);
    findChild<QAction*>("actCreateBatchFile", Qt::FindDirectChildrenOnly)->setVisible(bool(createBatchFileHandler_));
    ShowToolsMenu();
}

void TMainForm::SetScheduledTasksHandler(std::function<void()> handler) {
    scheduledTasksHandler_ = std::move(handler);
    findChild<QAction*>("actScheduledTasks", Qt::FindDirectChildrenOnly)->setVisible(bool(scheduledTasksHandler_));
    ShowToolsMenu();
}

void TMainForm::ShowToolsMenu() {
    // An empty menu is no use to anyone: it shows once it has a command.
    if (auto* tools = menuBar()->findChild<QMenu*>("mnuTools"))
        tools->menuAction()->setVisible(createBatchFileHandler_ || scheduledTasksHandler_);
}

void TMainForm::Logon() {
    if (facade_->Logon()) ShowLoggedOn();
}

// Used after the logon dialog, after a session's saved logon and after a database file was opened.
// The facade must be connected by then, since its factory is used without a check.
void TMainForm::ShowLoggedOn() {
    SetLoggedOn(true);
    // Borrowed from the factory, not owned. Logoff sets it back to null, which ViewTableData takes
    // as not logged on.
    dictionary_ = &facade_->Factory()->GetDictionary();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set needs one restore; an exception while the tree
    // is filled must not leave the wait cursor behind.
    try {
        objectView_->SetFactory(facade_->Factory());
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    SetTitle(QString(kTitle) + " -- " + QString::fromStdString(dictionary_->GetDatabaseName()));
}

void TMainForm::Logoff() {
    // A statement still running in a SQL window must end before its connection closes.
    for (TSqlForm* sql : findChildren<TSqlForm*>()) sql->StopExecute(true);
    // When the facade does not log off, the tree, the title and the windows stay, though running
    // statements have already been told to stop.
    if (!facade_->Logoff()) return;
    SetLoggedOn(false);
    objectView_->ClearView();
    dictionary_ = nullptr;
    SetTitle(QString(kTitle) + " -- Not Logged On");
    formManager_->CloseAllForms();
}

void TMainForm::SetTitle(const QString& title) {
    // Stored before the window is told: setWindowTitle sends a title change event, and changeEvent
    // would put the old title back if title_ still held it.
    title_ = title;
    setWindowTitle(title);
}

// Setting the title in here sends a second event into this method, but the two titles agree by
// then, so it goes no deeper. Before the first SetTitle title_ is null and the window's title is
// left alone.
void TMainForm::changeEvent(QEvent* event) {
    // A maximised child window would add " - [its caption]" to the title; the tab strip names
    // the child already.
    if (event->type() == QEvent::WindowTitleChange && !title_.isNull() && windowTitle() != title_)
        setWindowTitle(title_);
    QMainWindow::changeEvent(event);
}

void TMainForm::ExportCommand(const std::string& convertType) {
    // The wizard starts from what the tree has selected: the object for one table, the tables
    // for a set when several are selected (with one, the set keeps its every-table default).
    std::vector<std::string> chosen;
    // The key's text decides. "TableToExcel" and "QueryToExcel" have no "Set" in them and take the
    // one selected object; "TableSetToExcelSet" and "TableSetToExcel" take the list. Three
    // selected tables give three names, while a single one fails size() > 1 and leaves chosen
    // empty.
    if (convertType.find("Set") == std::string::npos) {
        if (const std::string name = objectView_->GetSelectedObject(); !name.empty()) chosen.push_back(name);
    } else if (const auto names = objectView_->GetSelectedObjects(); names.size() > 1) {
        chosen = names;
    }
    formManager_->StartExport(convertType, chosen);
}

void TMainForm::SessionCommand(const std::string& convertType) {
    const TExportKind& kind = ExportKindOf(convertType);
    const QString file = ChooseFile(QString(kind.sessionCommand).remove('&'), kind.filter, kind.defaultExt);
    if (!file.isEmpty()) OpenSession(convertType, file.toStdString());
}

void TMainForm::OpenSession(const std::string& convertType, const std::string& fileName) {
    formManager_->StartSession(convertType, fileName);
}

void TMainForm::SqlQuery() { formManager_->OpenQueryWindow(""); }

void TMainForm::OpenSqlFile() {
    const QString file = ChooseFile("Open Sql File", "Sql File (*.sql)|*.sql", "sql");
    if (!file.isEmpty()) formManager_->OpenSqlFileWindow(file.toStdString(), "");
}

// The object view calls this for its data command. The dictionary is tested as well, because it is
// null while logged off. It writes the SELECT for the schema and name, and the new SQL window runs
// it straight away.
void TMainForm::ViewTableData() {
    const std::string name = objectView_->GetSelectedObject();
    if (name.empty() || !dictionary_) {
        support::ShowMessageBox(this, support::TMessageKind::mkRefusal, "Please select a table or view.", kTitle);
        return;
    }
    formManager_->OpenDataWindow(dictionary_->GetSelectAllSQL(objectView_->GetSchema(), name), "");
}

void TMainForm::DatabaseInformation() {
    TDBInfoDlg dlg(this);
    dlg.exec();
}

// Returns the chosen path, or an empty string when the user cancels. The filter is turned into
// Qt's form first, so a fileChooser_, which replaces the dialog when set, gets the same title,
// filter and extension.
QString TMainForm::ChooseFile(const QString& title, const std::string& filter, const std::string& defaultExt) {
    const QString nameFilter = TFileNameEdit::ToQtFilter(filter);
    const QString ext = QString::fromStdString(defaultExt);
    if (fileChooser_) return fileChooser_(title, nameFilter, ext);
    QFileDialog dlg(this, title);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(nameFilter);
    dlg.setDefaultSuffix(ext);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

void TMainForm::OpenLocalFile(const std::string& fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fileName)));
}

void TMainForm::ShowContent() { OpenUserGuide(this); }

void TMainForm::ShowLog() { formManager_->ShowLog(); }

void TMainForm::OpenExceptionFile() { OpenLocalFile(GetExceptionLogFile(kProductName)); }

namespace {
QString ConfigFileText() {
    // The path is wanted only for a message, so a data folder that cannot be had gives the bare
    // file name instead of a second error.
    try {
        return QString::fromStdString(GetAppDataDir(kProductName) + "config.ini");
    } catch (const std::exception&) {
        return "config.ini";
    }
}
}  // namespace

void TMainForm::OpenHomepage() {
    const std::string address = AppConfig().homepage;
    if (address.empty()) {
        support::ShowMessageBox(this, support::TMessageKind::mkNotice,
                                "No homepage address is configured. It is set as Homepage in the [Support] "
                                "section of " +
                                    ConfigFileText().toStdString() + ".",
                                "Homepage");
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

void TMainForm::WriteSupportEmail() {
    const std::string address = AppConfig().supportEmail;
    if (address.empty()) {
        support::ShowMessageBox(this, support::TMessageKind::mkNotice,
                                "No support email address is configured. It is set as SupportEmail in the "
                                "[Support] section of " +
                                    ConfigFileText().toStdString() + ".",
                                "Support Email");
        return;
    }
    QDesktopServices::openUrl(QUrl("mailto:" + QString::fromStdString(address)));
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again after being hidden; the flag keeps
    // the start-up steps to the first.
    if (firstShown_) return;
    firstShown_ = true;
    // After the window is on screen: the logon dialog, then the start dialog.
    QTimer::singleShot(0, this, &TMainForm::FirstShown);
}

// A file given at start takes the place of the usual opening, and its name is cleared as it is
// read. Otherwise the logon comes first, and the start dialog follows only with a connection,
// since the commands it offers are off without one.
void TMainForm::FirstShown() {
    if (!fileToOpen_.empty()) {
        const std::string file = std::exchange(fileToOpen_, {});
        return OpenFile(file);
    }
    if (!facade_->IsConnected()) Logon();
    if (facade_->IsConnected()) dialogFactory_->ShowStartTaskOnce();
}

void TMainForm::ShowChildStatus(QMdiSubWindow* frame) {
    // Drops the link to the previous child, so the label follows one SQL window at a time. The
    // text is fetched once here and then kept up by the signal; another kind of child, or none,
    // clears it.
    disconnect(statusLink_);
    auto* sql = frame ? qobject_cast<TSqlForm*>(frame->widget()) : nullptr;
    lblStatus_->setText(sql ? sql->StatusText() : QString());
    if (sql) statusLink_ = connect(sql, &TSqlForm::statusChanged, lblStatus_, &QLabel::setText);
}

void TMainForm::OpenFile(const std::string& fileName) {
    // Given ec, these calls report trouble through it and return an empty path or false instead of
    // throwing, so a bad name ends in the message below. The path is made absolute first, so that
    // the message and the logon both get it in full.
    std::error_code ec;
    const std::string file = std::filesystem::absolute(fileName, ec).lexically_normal().string();
    if (!std::filesystem::is_regular_file(file, ec)) {
        ShowError(this, "The file \"" + file + "\" does not exist or is not a file.");
        if (!facade_->IsConnected()) Logon();
        return;
    }
    // A session file: its kind by its extension, as the command line knows them.
    const std::string ext =
        QString::fromStdString(std::filesystem::path(file).extension().string()).toLower().toStdString();
    const TExportKind* kind = nullptr;
    // The extension was put in lower case above, so "Sales.ULD" gives ".uld", which matches the
    // table kind's "uld" with a dot in front.
    for (const TExportKind& k : ExportKinds())
        if (ext == std::string(".") + k.defaultExt) kind = &k;
    if (!kind) {
        // Any other file is taken for a database: the logon dialog shows it, for its password.
        if (facade_->Logon(file)) {
            ShowLoggedOn();
            dialogFactory_->ShowStartTaskOnce();
        }
        return;
    }
    // A session can log on by itself only when it has this section. If it has none, or its logon
    // raises or is refused, the logon dialog follows while there is no connection, and the session
    // opens only once there is one.
    if (TMyIniFile(file).SectionExists("SourceDB")) {
        try {
            if (facade_->LogonFromSession(file)) ShowLoggedOn();
        } catch (const std::exception& e) {
            // The saved logon no longer opens: the user may choose the database instead.
            ShowError(this, e.what());
        }
    }
    if (!facade_->IsConnected()) Logon();
    if (facade_->IsConnected()) OpenSession(kind->convertType, file);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Unsaved SQL first: Cancel in any window keeps the program open.
    for (QMdiSubWindow* frame : ui_->mdiArea->subWindowList())
        if (auto* sql = qobject_cast<TSqlForm*>(frame->widget()); sql && !sql->CanClose()) {
            event->ignore();
            return;
        }
    SaveGeometry();
    QMainWindow::closeEvent(event);
}

void TMainForm::RestoreGeometry() {
    // The value is Qt's own binary record of the window's place, kept as base64 because the store
    // holds text. Without a saved value the window keeps the size it was built with.
    const auto saved = TRegistry().ReadString(GeometryKey(), "Geometry");
    if (saved && !saved->empty()) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
}

void TMainForm::SaveGeometry() {
    try {
        TRegistry().WriteString(GeometryKey(), "Geometry", saveGeometry().toBase64().toStdString());
    } catch (const std::exception&) {
        // A settings store that cannot be written only costs the window its place next time.
    }
}

namespace {

// A static inside a function is made on first use, so it is ready for whatever part of the
// start-up sets it first. The reference returned serves for reading and for writing.
std::string& NoDisplayMessage() {
    static std::string text;
    return text;
}

std::string& FileToOpen() {
    static std::string file;
    return file;
}

QtMessageHandler previousHandler = nullptr;

// While the application object is made, a fatal message means its display could not be reached
// (a stale DISPLAY, no platform plugin): the program ends as when there is no display at all.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && !NoDisplayMessage().empty()) {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        std::fflush(stderr);
        // _Exit leaves without running destructors or exit handlers, which would meet a half-made
        // application object, and gives code 2 where Qt would abort after a fatal message. It need
        // not flush open streams, hence the flush before it.
        std::_Exit(2);
    }
    if (previousHandler) previousHandler(type, context, text);
    else std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    // arg() fills in both places marked %1, so size 16 gives ":/icons/16x16/apps/marrowtab.png".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/%1x%1/apps/marrowtab.png").arg(size), QSize(size, size));
    return icon;
}

void SetNoDisplayMessage(const std::string& text) { NoDisplayMessage() = text; }
void SetFileToOpen(const std::string& fileName) { FileToOpen() = fileName; }

std::unique_ptr<QApplication> NewGuiApplication() {
    // QApplication keeps using argc and argv for its whole life, so they and the text behind them
    // are static, not local.
    static std::string program = ProcessProgramPath().empty() ? std::string("marrowtab") : ProcessProgramPath();
    static char* argv[] = {program.data(), nullptr};
    static int argc = 1;
    // In force only while the application object is made. The earlier handler goes back right
    // after, so a later fatal message is not taken for a missing display.
    previousHandler = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<TGuiApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    // The window framework adopts the user's locale; numbers we write keep "." whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(kTitle);
    // Set, but empty: the platform then adds nothing to window titles (it would append the
    // display name after an em dash); PlatformTitle names the product once, in one form.
    QApplication::setApplicationDisplayName(QString());
    // The desktop entry's name, where Wayland looks up the icon; the icon itself for the others.
    QGuiApplication::setDesktopFileName("marrowtab");
    QApplication::setWindowIcon(ProgramIcon());
    InstallAccessibleInterfaces();
    return app;
}

int RunMainWindow(const std::function<void(TMainForm&)>& onShown) {
    // Stays empty when the caller has made an application object already. It is declared before
    // the form so that the form is destroyed first, as widgets must not outlive their application.
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) app = NewGuiApplication();
    TMainForm form;
    // The stored name is emptied as it is handed over, so a second run in the same process does
    // not open the file again.
    if (!FileToOpen().empty()) form.OpenOnStart(std::exchange(FileToOpen(), {}));
    form.show();
    // Runs from the event loop, once exec() has started. Capturing by reference holds because this
    // function does not return before the loop has ended.
    if (onShown) QTimer::singleShot(0, &form, [&] { onShown(form); });
    // At most about once a day, in the background; a notice shows only when there is news.
    support::StartAutomaticCheck(&form);
    return QApplication::exec();
}

}  // namespace mt::ui
