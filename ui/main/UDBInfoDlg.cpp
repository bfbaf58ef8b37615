#include "ui/main/UDBInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UDBConvertApp.h"

namespace mt::ui {

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("DBInfoDlg");
    setWindowTitle("Database Information");
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* copy = new QPushButton("C&opy", this);
    copy->setObjectName("btnCopy");
    copy->setAutoDefault(false);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(memInfo_->toPlainText()); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    memInfo_ = new QPlainTextEdit(this);
    memInfo_->setObjectName("memInfo");
    memInfo_->setAccessibleName("Database Information");
    memInfo_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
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
