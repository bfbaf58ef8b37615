/*
 * Builds a resizable dialog around a text browser that shows the HTML given to SetPage, with a
 * Close button below it.
 */
#include "support/UWebBrowserForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace mt::support {

// Replaces the base lookup, which would read local files, so an image or style sheet named in the
// HTML resolves to nothing.
QVariant TLocalTextBrowser::loadResource(int, const QUrl&) { return {}; }

TWebBrowserForm::TWebBrowserForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WebBrowserForm");
    setWindowTitle("Web Browser");
    browser_ = new TLocalTextBrowser(this);
    browser_->setObjectName("wbReply");
    browser_->setAccessibleName("Reply");
    browser_->setOpenExternalLinks(true);
    browser_->setOpenLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    // Close carries the reject role, so the box reports it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addWidget(buttons);
    resize(720, 520);
}

void TWebBrowserForm::SetPage(const QString& html) { browser_->setHtml(html); }

}  // namespace mt::support
