#pragma once
// The main window and the window-mode run: menus and tool bar, the database panel on the left,
// the tabbed child windows on the right, and the logged-off / logged-on states.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace Ui {
class MainForm;
}

namespace mt {
class TDBObjectFactory;
class TDBDictionary;
}  // namespace mt

namespace mt::ui {

class TDBConvertFormManager;
class TDBFacade;
class TDBObjectView;
class TDialogFactory;
class TWorkspace;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The commands of the menus and the tool bar.
    void Logon();
    void Logoff();
    void ExportCommand(const std::string& convertType);
    // The open-file dialog with the kind's filter, then the kind's wizard with the chosen file.
    void SessionCommand(const std::string& convertType);
    void OpenSession(const std::string& convertType, const std::string& fileName);
    void SqlQuery();
    void OpenSqlFile();
    void ViewTableData();
    void DatabaseInformation();
    void ShowContent();
    void ShowLog();
    void OpenExceptionFile();
    void OpenHomepage();
    void WriteSupportEmail();

    bool IsLoggedOn() const { return loggedOn_; }
    // Opened when the window is first shown, instead of the usual logon: a session file opens its
    // wizard at the summary, logged on from its SourceDB section (or the logon dialog); any other
    // file is taken for a database and fills the logon dialog.
    void OpenOnStart(const std::string& fileName) { fileToOpen_ = fileName; }
    void OpenFile(const std::string& fileName);

    // What "Create Batch File" and "Scheduled Tasks" run: the batch file dialog and the task list
    // unless replaced (tests); a command with nothing installed is hidden.
    void SetCreateBatchFileHandler(std::function<void()> handler);
    void SetScheduledTasksHandler(std::function<void()> handler);

    // The open-file dialog (title, Qt name filter, default extension) -> chosen file or empty.
    using TFileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    void SetFileChooser(TFileChooser chooser) { fileChooser_ = std::move(chooser); }

    TDBConvertFormManager& FormManager() const { return *formManager_; }
    TDialogFactory& DialogFactory() const { return *dialogFactory_; }
    TDBFacade& Facade() const { return *facade_; }
    TWorkspace& Workspace() const { return *workspace_; }
    TDBObjectView& ObjectView() const { return *objectView_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetTitle(const QString& title);
    QAction* NewAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                       const std::function<void()>& run, const char* themeIcon = nullptr, int fallbackIcon = -1);
    void CreateActions();
    void ShowToolsMenu();
    void CreateMenus();
    void CreateToolBar();
    // The object tree's pop-up menu: the export commands.
    void SetUpLeftPanel();
    void SetLoggedOn(bool loggedOn);
    void UpdateWindowCommands(int childCount);
    // The status bar follows the active child window's status line.
    void ShowChildStatus(QMdiSubWindow* frame);
    void FirstShown();
    // The logged-on state, the tree and the title, once the database is open.
    void ShowLoggedOn();
    QString ChooseFile(const QString& title, const std::string& filter, const std::string& defaultExt);
    void OpenLocalFile(const std::string& fileName);
    void RestoreGeometry();
    void SaveGeometry();

    std::unique_ptr<::Ui::MainForm> ui_;
    TDBObjectFactory* factory_ = nullptr;
    TDBDictionary* dictionary_ = nullptr;
    bool loggedOn_ = false;
    bool firstShown_ = false;
    std::string fileToOpen_;

    QMenu* pmObjects_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QMetaObject::Connection statusLink_;
    QMenu* mnuOpenSession_ = nullptr;
    QToolButton* btnExport_ = nullptr;
    QToolButton* btnOpenSession_ = nullptr;

    std::function<void()> createBatchFileHandler_;
    std::function<void()> scheduledTasksHandler_;
    TFileChooser fileChooser_;

    std::unique_ptr<TDialogFactory> dialogFactory_;
    std::unique_ptr<TDBConvertFormManager> formManager_;
    std::unique_ptr<TWorkspace> workspace_;
    std::unique_ptr<TDBFacade> facade_;
    std::unique_ptr<TDBObjectView> objectView_;
    QString title_;
};

// The window framework's application object, whose event dispatch hands exceptions escaping
// event handlers to the application's exception hook, and gives every window the title
// PlatformTitle makes of its own. When no display can be reached, the no-display message (if set)
// is printed and the process ends with status 2.
std::unique_ptr<QApplication> NewGuiApplication();
void SetNoDisplayMessage(const std::string& text);
// What the window manager shows for a window's own title: the product's name once, at the end
// ("Database Information - Marrowtab") unless the title names it already ("Marrowtab -- shop.db").
QString PlatformTitle(const QString& title);
// The program's icon in the sizes it ships (16 to 256 pixels).
QIcon ProgramIcon();
// The file the window opens when it is first shown ("--open FILE"); see TMainForm::OpenOnStart.
void SetFileToOpen(const std::string& fileName);

// Shows the main form and runs the message loop until the form closes, creating the application
// object (titled "Marrowtab") when there is none yet. onShown runs once the loop has started.
int RunMainWindow(const std::function<void(TMainForm&)>& onShown = {});

}  // namespace mt::ui
