/*
 * Keeps a tab bar and an MDI area in step. Each child sits in a frame and its tab's data holds
 * that frame, so a tab leads to its frame by index and a frame to its tab by comparing pointers. A
 * tab change activates the frame, and an activated frame selects its tab, with signals blocked so
 * that the two do not set each other off. Closing or destroying a frame leads to ChildClosed,
 * which drops the tab, picks a neighbour and reports the new count.
 */
#include "ui/main/UMDIPager.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>

#include "base/UAppConfig.h"
#include "support/UMessageBoxes.h"
#include "ui/main/UTabRenameDlg.h"

namespace mt::ui {

void TChildFrame::closeEvent(QCloseEvent* event) {
    // The base class decides first: when the child refuses to close, the event is not accepted, no
    // signal goes out and the tab stays.
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) emit closed(this);
}

TMDIPager::TMDIPager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area)
    : mainWindow_(mainWindow), tabs_(tabs), area_(area) {
    tabMenu_ = new QMenu(tabs_);
    tabMenu_->setObjectName("pmTabs");
    QAction* close = tabMenu_->addAction("&Close", this, &TMDIPager::CloseClickedTab);
    close->setObjectName("actTabClose");
    QAction* rename = tabMenu_->addAction("&Rename", this, &TMDIPager::RenameClickedTab);
    rename->setObjectName("actTabRename");
    renameDlg_ = new TTabRenameDlg(mainWindow_);

    tabs_->setVisible(false);
    tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs_, &QTabBar::customContextMenuRequested, this, [this](const QPoint& pos) {
        int index = tabs_->tabAt(pos);
        if (index < 0) index = tabs_->currentIndex();  // the menu key
        if (index >= 0) ShowTabMenu(index, tabs_->mapToGlobal(pos));
    });
    connect(tabs_, &QTabBar::currentChanged, this, &TMDIPager::TabChanged);
    connect(area_, &QMdiArea::subWindowActivated, this, &TMDIPager::SubWindowActivated);
}

TMDIPager::~TMDIPager() = default;

QWidget* TMDIPager::OpenChild(const TChildCreator& create, const QString& caption) {
    try {
        std::unique_ptr<QWidget> child = create();
        if (!child) throw std::runtime_error("no window was created");
        child->setWindowTitle(caption);
        auto* frame = new TChildFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setWidget(child.get());
        // The frame has owned the child since setWidget, so the unique_ptr must let go here or the
        // child would be deleted twice.
        QWidget* widget = child.release();
        area_->addSubWindow(frame);
        connect(frame, &TChildFrame::closed, this, [this](TChildFrame* closed) { ChildClosed(closed); });
        // A child deleted without closing must not leave its tab behind.
        connect(frame, &QObject::destroyed, this, &TMDIPager::ChildClosed);
        const int index = tabs_->addTab(caption);
        tabs_->setTabData(index, QVariant::fromValue(static_cast<QObject*>(frame)));
        tabs_->setVisible(true);
        frame->showMaximized();
        tabs_->setCurrentIndex(index);
        // The bar makes its first tab current inside addTab, before the tab has its data, so
        // TabChanged finds no frame then, and setCurrentIndex on the current tab sends no signal.
        // This direct call activates the frame in that case.
        TabChanged(index);
        widget->setFocus();
        emit childCountChanged(TabCount());
        return widget;
    } catch (const std::exception& e) {
        const std::string address = AppConfig().supportEmail;
        std::string text = "The window could not be opened: " + std::string(e.what()) +
                           "\n\nPlease report this failure to Marrowtab's support";
        text += address.empty() ? std::string(".") : " (" + address + ").";
        support::ShowMessageBox(mainWindow_, support::TMessageKind::mkFailure, text, "System Error");
        return nullptr;
    }
}

// Only compares the pointer and never looks into the frame, so it also works for one that is being
// destroyed.
int TMDIPager::IndexOfFrame(const QObject* frame) const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).value<QObject*>() == frame) return i;
    return -1;
}

QMdiSubWindow* TMDIPager::FrameAt(int index) const {
    if (index < 0 || index >= tabs_->count()) return nullptr;
    return static_cast<QMdiSubWindow*>(tabs_->tabData(index).value<QObject*>());
}

QWidget* TMDIPager::ChildAt(int index) const {
    QMdiSubWindow* frame = FrameAt(index);
    return frame ? frame->widget() : nullptr;
}

QString TMDIPager::TabCaption(int index) const { return tabs_->tabText(index); }
int TMDIPager::TabCount() const { return tabs_->count(); }
int TMDIPager::ActiveIndex() const { return tabs_->currentIndex(); }

void TMDIPager::ActivateTab(int index) {
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void TMDIPager::TabChanged(int index) {
    if (QMdiSubWindow* frame = FrameAt(index)) {
        area_->setActiveSubWindow(frame);
        frame->raise();
    }
}

void TMDIPager::SubWindowActivated(QMdiSubWindow* frame) {
    // A click into a child shown beside others selects its tab.
    const int index = IndexOfFrame(frame);
    if (index < 0 || index == tabs_->currentIndex()) return;
    // The frame is active already; unblocked, the tab change would come back through TabChanged
    // and activate it again.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
}

void TMDIPager::ChildClosed(QObject* frame) {
    const int removed = IndexOfFrame(frame);
    // A normal close arrives twice, from closed and later from destroyed; the second time the tab
    // is gone and nothing is left to do.
    if (removed < 0) return;
    {
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(removed);
    }
    if (clickedTab_ >= tabs_->count()) clickedTab_ = -1;
    if (tabs_->count() > 0) {
        // With tabs A, B and C, closing B (1) gives next = 0, which is A; closing A (0) leaves two
        // tabs and gives 2 - 1 = 1, which is C. Signals are blocked around both changes so that
        // TabChanged runs once, by the direct call.
        const int next = removed == 0 ? tabs_->count() - 1 : removed - 1;
        {
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(next);
        }
        TabChanged(next);
    } else {
        tabs_->setVisible(false);
    }
    emit childCountChanged(TabCount());
}

void TMDIPager::CloseAllForms() {
    // Backwards, because a close takes its tab out at once and shifts the indexes after it, but
    // none of those still to come. A child that refuses to close keeps its tab.
    for (int i = tabs_->count() - 1; i >= 0; --i)
        if (QMdiSubWindow* frame = FrameAt(i)) frame->close();
}

void TMDIPager::ShowTabMenu(int index, const QPoint& globalPos) {
    clickedTab_ = index;
    tabs_->setCurrentIndex(index);
    tabMenu_->popup(globalPos);
}

void TMDIPager::CloseClickedTab() {
    if (QMdiSubWindow* frame = FrameAt(clickedTab_)) frame->close();
}

void TMDIPager::RenameClickedTab() {
    const int index = clickedTab_;
    QMdiSubWindow* frame = FrameAt(index);
    if (!frame) return;
    renameDlg_->SetCurrentName(tabs_->tabText(index));
    if (renameDlg_->exec() != QDialog::Accepted) return;
    const QString name = renameDlg_->NewName();
    if (name.trimmed().isEmpty()) return;
    // The tab may have gone while the dialog was open.
    const int now = IndexOfFrame(frame);
    // The frame may be deleted by now, so its pointer is followed only after it has been found
    // among the tabs again.
    if (now < 0) return;
    tabs_->setTabText(now, name);
    if (frame->widget()) frame->widget()->setWindowTitle(name);
}

void TMDIPager::Cascade() { area_->cascadeSubWindows(); }

void TMDIPager::CloseActive() {
    if (QMdiSubWindow* frame = FrameAt(tabs_->currentIndex())) frame->close();
}

void TMDIPager::MinimizeAll() {
    for (QMdiSubWindow* frame : area_->subWindowList()) frame->showMinimized();
}

void TMDIPager::Arrange() {
    // Lines the minimised children up along the bottom edge.
    const QRect area = area_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* frame : area_->subWindowList()) {
        if (!frame->isMinimized()) continue;
        const QSize size = frame->size();
        frame->move(x, area.height() - size.height());
        x += size.width();
    }
}

void TMDIPager::TileHorizontally() { Tile(true); }
void TMDIPager::TileVertically() { Tile(false); }

void TMDIPager::Tile(bool horizontally) {
    // Horizontally: full-width strips one above the other; vertically: columns side by side.
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* frame : area_->subWindowList())
        if (!frame->isMinimized()) frames << frame;
    if (frames.isEmpty()) return;
    const QRect area = area_->viewport()->rect();
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* frame = frames[i];
        // A maximised frame has to go back to normal before it can be given a place of its own.
        frame->showNormal();
        if (horizontally) {
            const int h = area.height() / n;
            // The division drops the remainder, so the last strip takes it: a height of 500 for 3
            // frames gives 166, 166 and 500 - 332 = 168.
            frame->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            frame->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

}  // namespace mt::ui
