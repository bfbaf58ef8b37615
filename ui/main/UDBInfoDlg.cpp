/*
 * Shows what the application reports about its source and target databases in a read-only text
 * box, with a toolbar to close the dialog or copy the text. The text is fetched again whenever the
 * dialog is shown, so one dialog can be reused across connections.
 */
#include "ui/main/UDBInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/UDBConvertApp.h"

namespace mt::ui {

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("DBInfoDlg");
    setWindowTitle("Database Information");
    auto* bar = new QToolBar(this);
    bar->setObjectName("tbInfo");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* close = bar->addAction("&Close", this, &QDialog::reject);
    close->setObjectName("actClose");
    // The lambda reads memInfo_ when the action is triggered, so it can be set up before the box
    // is created below.
    QAction* copy =
        bar->addAction("C&opy", this, [this] { QGuiApplication::clipboard()->setText(memInfo_->toPlainText()); });
    copy->setObjectName("actCopy");
    copy->setShortcut(QKeySequence::Copy);
    memInfo_ = new QPlainTextEdit(this);
    memInfo_->setObjectName("memInfo");
    memInfo_->setAccessibleName("Database Information");
    memInfo_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(memInfo_);
    resize(420, 260);
}

void TDBInfoDlg::showEvent(QShowEvent* event) {
    QString text;
    // Without a current application the box is simply emptied.
    if (TApp::Current()) {
        const TDBConvertApp& app = TDBConvertApp::DBInstance();
        const std::string source = app.GetDBInfoText(true);
        const std::string dest = app.GetDBInfoText(false);
        // An empty text drops its heading too. Removing '\r' turns "a\r\nb" into "a\nb".
        if (!source.empty()) text += "[Source DB]\n" + QString::fromStdString(source).remove('\r') + "\n\n";
        if (!dest.empty()) text += "[Target DB]\n" + QString::fromStdString(dest).remove('\r') + "\n\n";
    }
    memInfo_->setPlainText(text);
    QDialog::showEvent(event);
}

QString TDBInfoDlg::Text() const { return memInfo_->toPlainText(); }

}  // namespace mt::ui
