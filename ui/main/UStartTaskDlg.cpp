#include "ui/main/UStartTaskDlg.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/UAppConfig.h"
#include "base/URecentFiles.h"
#include "base/URegistry.h"
#include "ui/main/UExportKinds.h"

namespace mt::ui {

namespace {

// The index is the position in ExportKinds() and must stay within the four entries of picks, so a
// further kind needs a further entry here. The standard pixmap is used when the icon theme lacks
// the named icon.
QIcon KindIcon(const QStyle* style, int index) {
    struct Pick {
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    static const Pick picks[] = {{"x-office-spreadsheet", QStyle::SP_FileIcon},
                                 {"system-search", QStyle::SP_FileDialogContentsView},
                                 {"folder", QStyle::SP_DirIcon},
                                 {"view-list-details", QStyle::SP_FileDialogDetailedView}};
    return QIcon::fromTheme(picks[index].theme, style->standardIcon(picks[index].fallback));
}

// The prefix is cut off by its length of nine characters and is not compared, so each exportAction
// has to begin with "actExport".
QString ObjectSuffix(const TExportKind& kind) {
    // "actExportTable" -> "Table"
    return QString(kind.exportAction).mid(static_cast<int>(std::char_traits<char>::length("actExport")));
}

}  // namespace

TStartTaskDlg::TStartTaskDlg(TStartTaskCommands commands, QWidget* parent)
    : QDialog(parent), commands_(std::move(commands)) {
    setObjectName("StartTaskDlg");
    setWindowTitle("Start a task - Marrowtab");

    auto* grpExport = new QGroupBox("New Export Task", this);
    grpExport->setObjectName("grpNewExport");
    auto* exportLayout = new QVBoxLayout(grpExport);
    auto* grpSession = new QGroupBox("Open Saved Session", this);
    grpSession->setObjectName("grpOpenSession");
    auto* sessionLayout = new QVBoxLayout(grpSession);

    const QIcon openIcon = QIcon::fromTheme("document-open", style()->standardIcon(QStyle::SP_DialogOpenButton));
    int index = 0;
    for (const TExportKind& kind : ExportKinds()) {
        const std::string type = kind.convertType;
        const QString caption = kind.startCaption;

        auto* link = new QCommandLinkButton(caption, grpExport);
        link->setObjectName("lnkExport" + ObjectSuffix(kind));
        // The same captions stand in both groups: the group tells a screen reader which is which.
        link->setAccessibleName(grpExport->title() + ": " + caption);
        link->setIcon(KindIcon(style(), index));
        link->setAutoDefault(false);
        connect(link, &QCommandLinkButton::clicked, this, [this, type] {
            RunAndClose([this, type] {
                if (commands_.exportCommand) commands_.exportCommand(type);
            });
        });
        exportLayout->addWidget(link);

        // The button runs the open-file dialog; its drop-down part lists the recent files.
        auto* button = new QToolButton(grpSession);
        button->setObjectName("btnSession" + ObjectSuffix(kind));
        button->setText(caption);
        button->setAccessibleName(grpSession->title() + ": " + caption);
        button->setAccessibleDescription("Opens a saved session of this kind; its menu lists the recent ones");
        button->setIcon(openIcon);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setAutoRaise(true);
        button->setProperty("convertType", QString::fromStdString(type));
        auto* menu = new QMenu(button);
        menu->setObjectName("pmRecent" + ObjectSuffix(kind));
        const TRecentFileList recent(std::string(kAppRegKey) + "\\" + kind.recentList);
        for (const std::string& file : recent.Items()) {
            // Shown as stored: an "&" in a path is no mnemonic.
            QString text = QString::fromStdString(file);
            QAction* entry = menu->addAction(text.replace('&', "&&"));
            entry->setData(QString::fromStdString(file));
            connect(entry, &QAction::triggered, this, [this, type, file] {
                RunAndClose([this, type, file] {
                    if (commands_.openSession) commands_.openSession(type, file);
                });
            });
        }
        if (menu->isEmpty()) menu->addAction("(no recent sessions)")->setEnabled(false);
        button->setMenu(menu);
        connect(button, &QToolButton::clicked, this, [this, type] {
            RunAndClose([this, type] {
                if (commands_.sessionCommand) commands_.sessionCommand(type);
            });
        });
        sessionLayout->addWidget(button);
        // A kind's link and button share one row height, so the two groups' rows line up.
        const int height = std::max(link->sizeHint().height(), button->sizeHint().height());
        for (QWidget* w : {static_cast<QWidget*>(link), static_cast<QWidget*>(button)}) {
            w->setFixedHeight(height);
            w->setSizePolicy(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        }
        ++index;
    }
    exportLayout->addStretch(1);
    sessionLayout->addStretch(1);

    chkNotShowLaunch_ = new QCheckBox("&Do not show on start", this);
    chkNotShowLaunch_->setObjectName("chkNotShowLaunch");
    chkNotShowLaunch_->setAccessibleName("Do not show on start");
    chkNotShowLaunch_->setChecked(!AppConfig().showLaunch);
    connect(chkNotShowLaunch_, &QCheckBox::clicked, this, [](bool checked) {
        WriteUserRegString(kAppRegKey, "NotShowLaunch", checked ? "-1" : "0");
        AppConfig().showLaunch = !checked;
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    close->setAccessibleName("Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(grpExport);
    groups->addWidget(grpSession);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkNotShowLaunch_);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(bottom);
}

// Finds the button by the object name given in the constructor, so both places must build that
// name in the same way. The result is null when no child has it.
QToolButton* TStartTaskDlg::SessionButton(const std::string& convertType) const {
    return findChild<QToolButton*>("btnSession" + ObjectSuffix(ExportKindOf(convertType)));
}

// When the dialog runs through exec(), accept() hides it at once but exec() returns only after the
// command has finished, so the dialog object still exists while the command uses commands_.
void TStartTaskDlg::RunAndClose(const std::function<void()>& command) {
    accept();
    command();
}

}  // namespace mt::ui
