#pragma once
// The tab strip over the main window's child windows. A child and its tab are linked by a tag:
// the tab's data holds the child's frame. Closing a child removes its tab and activates the tab
// before it (the last one when the first was closed); the strip hides when no tab is left.
#include <QMdiSubWindow>
#include <QObject>
#include <functional>
#include <memory>

class QMainWindow;
class QMdiArea;
class QMenu;
class QTabBar;

namespace mt::ui {

class TTabRenameDlg;

// The frame of one child window; tells the pager when it has really closed.
class TChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

signals:
    void closed(TChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
};

class TMDIPager : public QObject {
    Q_OBJECT
public:
    using TChildCreator = std::function<std::unique_ptr<QWidget>()>;

    TMDIPager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area);
    ~TMDIPager() override;

    // Creates the child, shows it maximised under a new active tab. When that fails the user is
    // asked to report it ("System Error") and null is returned.
    QWidget* OpenChild(const TChildCreator& create, const QString& caption);
    void ActivateTab(int index);
    int TabCount() const;
    int ActiveIndex() const;
    QWidget* ChildAt(int index) const;
    QString TabCaption(int index) const;
    // Closes every child, the last one first.
    void CloseAllForms();

    // The tab pop-up menu and its commands on the tab last clicked with the right button.
    QMenu* TabMenu() const { return tabMenu_; }
    void ShowTabMenu(int index, const QPoint& globalPos);
    void SetClickedTab(int index) { clickedTab_ = index; }
    int ClickedTab() const { return clickedTab_; }
    void CloseClickedTab();
    void RenameClickedTab();
    TTabRenameDlg& RenameDialog() const { return *renameDlg_; }

    // The "Window" menu's commands.
    void Arrange();
    void Cascade();
    void CloseActive();
    void MinimizeAll();
    void TileHorizontally();
    void TileVertically();

signals:
    void childCountChanged(int count);

private:
    int IndexOfFrame(const QObject* frame) const;
    QMdiSubWindow* FrameAt(int index) const;
    void ChildClosed(QObject* frame);
    void TabChanged(int index);
    void SubWindowActivated(QMdiSubWindow* frame);
    void Tile(bool horizontally);

    QMainWindow* mainWindow_;
    QTabBar* tabs_;
    QMdiArea* area_;
    QMenu* tabMenu_;
    TTabRenameDlg* renameDlg_;  // kept for the pager's life, owned by the main window
    int clickedTab_ = -1;
};

}  // namespace mt::ui
