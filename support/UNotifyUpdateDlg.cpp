/*
 * Builds the update notice, fills it for one of two outcomes and shows it modally. The constructor
 * makes the widgets with empty labels, so SetUpdateAvailable or SetUpToDate has to run before
 * ShowModal. Both store the address through SetLink, and OpenLink later uses that stored copy
 * rather than the label's text. The check box writes its choice to the user's settings as soon as
 * it is clicked, independent of how the dialog is closed. Two static hooks, shared by all dialogs,
 * can replace the modal loop and the browser.
 */
#include "support/UNotifyUpdateDlg.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/UAppConfig.h"
#include "base/URegistry.h"

namespace mt::support {

namespace {

std::function<void(TNotifyUpdateDlg&)>& ShowHook() {
    static std::function<void(TNotifyUpdateDlg&)> hook;
    return hook;
}

std::function<void(const QString&)>& OpenUrlHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Read without creating the value: a missing one still marks the first automatic check.
bool StoredNotNotify() {
    try {
        return BoolTextIsTrue(TRegistry().ReadString(kAppRegKey, kNotNotifyUpdate).value_or(""));
    } catch (const std::exception&) {
        // A store that cannot be read leaves the box unticked instead of keeping the dialog from
        // opening.
        return false;
    }
}

}  // namespace

TNotifyUpdateDlg::TNotifyUpdateDlg(TUpdateCheckMode mode, QWidget* parent) : QDialog(parent) {
    setObjectName("NotifyUpdateDlg");
    setWindowTitle(mode == TUpdateCheckMode::Automatic ? "Upgrade Notify" : "Check Update");

    lblHeader_ = new QLabel(this);
    lblHeader_->setObjectName("lblHeader");
    QFont bold = lblHeader_->font();
    bold.setBold(true);
    lblHeader_->setFont(bold);
    lblNotice_ = new QLabel(this);
    lblNotice_->setObjectName("lblNotice");
    lblLink_ = new QLabel(this);
    lblLink_->setObjectName("lblLink");
    lblLink_->setTextFormat(Qt::RichText);
    lblLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off the label emits linkActivated instead of opening the address itself, so mouse
    // and keyboard both go through OpenLink and its hook.
    lblLink_->setOpenExternalLinks(false);
    connect(lblLink_, &QLabel::linkActivated, this, [this] { OpenLink(); });

    chkNotNotify_ = new QCheckBox("Do not remind me again", this);
    chkNotNotify_->setObjectName("chkNotNotify");
    // Shows what the store says, so the manual check can also undo an earlier choice.
    chkNotNotify_->setChecked(StoredNotNotify());
    // clicked, unlike toggled, is not emitted by setChecked, so showing the stored state never
    // writes it back. BoolTextIsTrue reads "-1" as true, being a number other than 0, and "0" as
    // false.
    connect(chkNotNotify_, &QCheckBox::clicked, this,
            [](bool checked) { WriteUserRegString(kAppRegKey, kNotNotifyUpdate, checked ? "-1" : "0"); });

    btnClose_ = new QPushButton("Close", this);
    btnClose_->setObjectName("btnClose");
    btnClose_->setDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkNotNotify_);
    bottom->addStretch();
    bottom->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader_);
    layout->addSpacing(8);
    layout->addWidget(lblNotice_);
    layout->addWidget(lblLink_);
    layout->addSpacing(8);
    layout->addLayout(bottom);
}

void TNotifyUpdateDlg::SetUpdateAvailable(const std::string& latest, const std::string& downloadUrl) {
    lblHeader_->setText(QString::fromStdString("Updates are available for Marrowtab, version " + latest));
    lblNotice_->setText("Please download and install latest version from ");
    SetLink(downloadUrl);
}

void TNotifyUpdateDlg::SetUpToDate(const std::string& current, const std::string& newsUrl) {
    lblHeader_->setText(QString::fromStdString("This is the latest version (" + current + ") of " + kUpdateProduct));
    lblNotice_->setText("You can see update news on this page: ");
    SetLink(newsUrl);
}

void TNotifyUpdateDlg::SetLink(const std::string& url) {
    url_ = QString::fromStdString(url);
    // arg() fills both %1 places, the target and the visible text. Escaping keeps an address with
    // a query intact in rich text: "a=1&b=2" is written as "a=1&amp;b=2". url_ keeps the unescaped
    // form for opening.
    lblLink_->setText(QString("<a href=\"%1\">%1</a>").arg(url_.toHtmlEscaped()));
}

void TNotifyUpdateDlg::ShowModal() {
    // The hook gets the dialog already filled and runs in place of the modal loop; the caller
    // still owns the dialog afterwards.
    if (ShowHook()) {
        ShowHook()(*this);
        return;
    }
    exec();
}

void TNotifyUpdateDlg::OpenLink() {
    // Nothing to open until SetLink has stored an address.
    if (url_.isEmpty()) return;
    if (OpenUrlHook()) {
        OpenUrlHook()(url_);
        return;
    }
    QDesktopServices::openUrl(QUrl(url_));
}

QString TNotifyUpdateDlg::HeaderText() const { return lblHeader_->text(); }
QString TNotifyUpdateDlg::NoticeText() const { return lblNotice_->text(); }

void TNotifyUpdateDlg::SetShowHook(std::function<void(TNotifyUpdateDlg&)> hook) { ShowHook() = std::move(hook); }
void TNotifyUpdateDlg::SetOpenUrlHook(std::function<void(const QString&)> hook) { OpenUrlHook() = std::move(hook); }

}  // namespace mt::support
