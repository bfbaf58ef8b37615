/*
 * Shows an error to the user and, on request, sends it with the log and a picture of the window.
 * ShowErrorReport drives it: it takes the picture, fills the dialog through SetMessage and
 * SetScreenshot, runs it, and opens the service's reply in a browser form if there is one. Sending
 * waits in a nested event loop, so the dialog still gets input meanwhile; sending_ and closeAsked_
 * keep a second send or a close from cutting into the running one. The time limits are shared by
 * all dialogs.
 */
#include "support/UExceptionDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UPasswordCipher.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "support/UMessageBoxes.h"
#include "support/UWebBrowserForm.h"

namespace mt::support {

namespace {

// The static lives in a function that gives a reference, so SetTimeout writes the same value that
// SendReport reads at each send.
int& Timeout() {
    static int ms = 10000;
    return ms;
}

int& Deadline() {
    static int ms = kDefaultReportDeadlineMs;
    return ms;
}

void Say(QWidget* parent, TMessageKind kind, const std::string& text) {
    ShowMessageBox(parent, kind, text, "Error Message");
}

// A label that acts on a click.
class TClickLabel : public QLabel {
public:
    TClickLabel(std::function<void()> click, QWidget* parent) : QLabel(parent), click_(std::move(click)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt gives a disabled widget no mouse events, so disabling the label in ShowSending is enough
    // to stop its click.
    void mouseReleaseEvent(QMouseEvent*) override { click_(); }

private:
    std::function<void()> click_;
};

// Every password the program knows now, and the saved form of each.
void AddSecrets(TErrorReport& report) {
    // An error can come up before the application object exists; there are then no connections to
    // ask.
    if (!TApp::Current()) return;
    TDBConvertApp& app = TDBConvertApp::DBInstance();
    for (TDBObjectFactory* factory : {app.SourceDBFactory(), app.DestDBFactory()}) {
        if (!factory) continue;
        for (const std::string& password : {factory->GetConnection().password, factory->GetLogon().Option().password,
                                            factory->GetLogon().Option().sshOption.password}) {
            report.AddSecret(password);
            // The saved form is masked as well, since it is a different text that replacing the
            // plain password would not find.
            if (!password.empty()) report.AddSecret(EncryptPassword(password));
        }
    }
}

// The active window's picture as "screenshot.jpg" in the product folder; "" without one.
std::string TakeScreenshot() {
    // Has to run before the dialog opens, or the active window would be the dialog itself.
    QWidget* window = QApplication::activeWindow();
    if (!window) return {};
    const std::string file = GetAppDataDir(kProductName) + "screenshot.jpg";
    const QPixmap picture = window->grab();
    // The file name is fixed, so each picture replaces the one before. An empty result tells
    // SetScreenshot that there is nothing to offer.
    if (picture.isNull() || !picture.save(QString::fromStdString(file), "JPG", 70)) return {};
    return file;
}

}  // namespace

void TExceptionDlg::SetTimeout(int milliseconds) { Timeout() = milliseconds; }

void TExceptionDlg::SetDeadline(int milliseconds) { Deadline() = milliseconds; }

namespace {

// The log as shown: a message's further lines start under its first (time, tab, level, tab). The
// log sent and the log file keep the text as it is.
QString ShownLog(const std::string& log) {
    static const QRegularExpression entry(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\t"));
    // \r\n stands first in the pattern so that a Windows line end splits once and not into an
    // extra empty line.
    QStringList lines = QString::fromStdString(log).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A line starting like "0000-00-00 00:00:00:000" and a tab begins an entry and stays as it is.
    // Others get two tabs, which take them past the time and level columns; empty lines get none.
    for (QString& line : lines)
        if (!line.isEmpty() && !entry.match(line).hasMatch()) line.prepend(QStringLiteral("\t\t"));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TExceptionDlg::TExceptionDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ExceptionDlg");
    setWindowTitle("Error Message");
    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName("lblMessage");
    lblMessage_->setWordWrap(true);
    lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lblMessage_->font();
    bold.setBold(true);
    lblMessage_->setFont(bold);
    auto* notice = new TClickLabel(
        [this] {
            // The dialog closes only after a successful send, so after a failure the user can try
            // again.
            if (SendReport()) accept();
        },
        this);
    lblNotice_ = notice;
    lblNotice_->setObjectName("lblNotice");
    lblNotice_->setText(kDefaultNotice);
    lblNotice_->setToolTip(kDefaultNotice);
    lblNotice_->setStyleSheet("color: blue; text-decoration: underline;");
    lblNotice_->setWordWrap(true);
    lblNotice_->setAccessibleName("Report error and search the solution");

    chkIncludeScreenshot_ = new QCheckBox("Include &Screenshot", this);
    chkIncludeScreenshot_->setObjectName("chkIncludeScreenshot");
    chkIncludeLog_ = new QCheckBox("Include &Log", this);
    chkIncludeLog_->setObjectName("chkIncludeLog");
    chkIncludeLog_->setChecked(true);
    imgScreenshot_ = new TClickLabel(
        [this] {
            if (!screenshot_.empty())
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(screenshot_)));
        },
        this);
    imgScreenshot_->setObjectName("imgScreenshot");
    imgScreenshot_->setAccessibleName("Screenshot");
    imgScreenshot_->setToolTip("Open the picture");
    imgScreenshot_->setAlignment(Qt::AlignCenter);
    imgScreenshot_->setMinimumHeight(120);
    memLog_ = new QPlainTextEdit(this);
    memLog_->setObjectName("memLog");
    memLog_->setAccessibleName("Log");
    memLog_->setReadOnly(true);
    memLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab stop past the time and one past the widest level: the level's tab and a continuation
    // line's two tabs end alike, where the messages begin.
    const QFontMetrics metrics = memLog_->fontMetrics();
    const qreal time = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00:000  "));
    QTextOption tabs = memLog_->document()->defaultTextOption();
    qreal level = 0;
    for (const char* tag : {"[debug]", "[info]", "[warn]", "[error]", "[fatal]"})
        level = std::max(level, static_cast<qreal>(metrics.horizontalAdvance(QString::fromLatin1(tag) + "  ")));
    // With a time 150 pixels wide and a widest level of 50, the stops are 150 and 200. An entry's
    // tabs lead to 150 and then 200, and so do the two tabs of a continuation line.
    tabs.setTabArray({time, time + level});
    memLog_->document()->setDefaultTextOption(tabs);
    connect(chkIncludeScreenshot_, &QCheckBox::toggled, imgScreenshot_, &QWidget::setVisible);
    connect(chkIncludeLog_, &QCheckBox::toggled, memLog_, &QWidget::setVisible);

    auto* buttons = new QDialogButtonBox(this);
    // The action role makes the button box neither accept nor reject by itself; the handler below
    // decides that from the result of SendReport.
    btnSend_ = buttons->addButton("Send &Report", QDialogButtonBox::ActionRole);
    btnSend_->setObjectName("btnSendReport");
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    close->setText("&Close");
    // Enter closes the dialog, so a report is not sent by a stray key press.
    close->setDefault(true);
    connect(btnSend_, &QPushButton::clicked, this, [this] {
        if (SendReport()) accept();
    });
    // reject is virtual, so this reaches the override below, as Escape and the window's close
    // button do. All of them wait for a running send.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    lblSending_ = new QLabel("Sending the report...", this);
    lblSending_->setObjectName("lblSending");
    lblSending_->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblSending_);
    bottom->addWidget(buttons, 1);

    auto* checks = new QHBoxLayout;
    checks->addWidget(chkIncludeScreenshot_);
    checks->addWidget(chkIncludeLog_);
    checks->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage_);
    layout->addWidget(lblNotice_);
    layout->addLayout(checks);
    layout->addWidget(imgScreenshot_);
    layout->addWidget(memLog_, 1);
    layout->addLayout(bottom);
    resize(640, 520);
}

void TExceptionDlg::SetMessage(const std::string& message, const std::string& systemInfo) {
    message_ = message;
    const QString label = QString::fromStdString(TErrorReport::LabelFor(message));
    lblMessage_->setText(label);
    lblMessage_->setToolTip(label);
    memLog_->setPlainText(ShownLog(TDebugHelper::GetLogText()));
    // Secrets are gathered as soon as the message is set, well before SendReport can post
    // anything.
    AddSecrets(report_);
    report_.Fill(message, systemInfo);
    // Comes after Fill, which would otherwise wipe the keyword and its pair.
    const std::string notice = report_.MatchSolution(message, TDebugHelper::GetLogText());
    if (!notice.empty()) {
        lblNotice_->setText(QString::fromStdString(notice));
        lblNotice_->setToolTip(QString::fromStdString(notice));
    }
}

void TExceptionDlg::SetScreenshot(const std::string& file) {
    screenshot_ = file;
    const QPixmap picture(QString::fromStdString(file));
    // A missing or unreadable file loads as a null picture and is treated like no picture at all.
    const bool shown = !file.empty() && !picture.isNull();
    // The picture fits into 360 by 200 with its proportions kept: 1600 by 800 becomes 360 by 180.
    if (shown) imgScreenshot_->setPixmap(picture.scaled(360, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else imgScreenshot_->clear();
    hasScreenshot_ = shown;
    chkIncludeScreenshot_->setChecked(shown);
    // Set directly because toggled is not emitted when the box already has the wanted state.
    // Without a picture the box starts unchecked, and the empty image would stay visible.
    imgScreenshot_->setVisible(shown);
    chkIncludeScreenshot_->setEnabled(shown);
}

QString TExceptionDlg::LabelText() const { return lblMessage_->text(); }

void TExceptionDlg::ShowSending(bool sending) {
    btnSend_->setEnabled(!sending);
    lblNotice_->setEnabled(!sending);
    chkIncludeLog_->setEnabled(!sending);
    // After the send the box comes back only if there is a picture to include.
    chkIncludeScreenshot_->setEnabled(!sending && hasScreenshot_);
    lblSending_->setVisible(sending);
    if (sending) setCursor(Qt::BusyCursor);
    else unsetCursor();
}

void TExceptionDlg::reject() {
    // The sending stops first; SendReport closes the dialog when it has.
    if (sending_) {
        // Only a request: the function that SendReport hands to Send reports it at the next poll,
        // and the wait then ends.
        closeAsked_ = true;
        return;
    }
    QDialog::reject();
}

bool TExceptionDlg::SendReport() {
    // The nested event loop could bring a second click here while the first send is still waiting.
    if (sending_) return false;
    const std::string url = AppConfig().reportUrl;
    if (url.empty()) {
        Say(this, TMessageKind::mkNotice, kNoReportService);
        return false;
    }
    // An unchecked box gives an empty value, which removes the pair. This matters on a second try,
    // when the pair of the first is still in the report.
    report_.SetPair("screenshot", chkIncludeScreenshot_->isChecked() ? screenshot_ : std::string());
    if (chkIncludeLog_->isChecked()) {
        report_.SetPair("log", TDebugHelper::GetLogText());
        TDebugHelper::ClearLog();
    } else {
        report_.SetPair("log", {});
    }
    sending_ = true;
    // Cleared for each send, as a request left from an earlier one would cancel this one at once.
    closeAsked_ = false;
    ShowSending(true);
    const TReportReply reply = report_.Send(url, Timeout(), Deadline(), [this] { return closeAsked_; });
    ShowSending(false);
    sending_ = false;
    // A close asked for during the send wins even over a good answer: the reply is dropped and no
    // error is shown. The base class is called directly, since the send is over.
    if (closeAsked_) {
        QDialog::reject();
        return false;
    }
    if (!reply.ok) {
        Say(this, TMessageKind::mkFailure, reply.error);
        return false;
    }
    reply_ = reply.body;
    return true;
}

void ShowErrorReport(const std::string& message) {
    const std::string screenshot = TakeScreenshot();
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    // Timers and repaints run for 300 ms while clicks and keys are held back until a later event
    // loop, so the user cannot start anything in between.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    TExceptionDlg dlg(QApplication::activeWindow());
    dlg.SetMessage(message, TApp::Current() ? TApp::Current()->GetSystemInfo() : std::string());
    dlg.SetScreenshot(screenshot);
    dlg.exec();
    // The reply is empty when the user closed the dialog without a successful send, and there is
    // no page to show.
    if (dlg.ReplyText().empty()) return;
    // The active window is asked for again, because the dialog has closed by now.
    TWebBrowserForm browser(QApplication::activeWindow());
    browser.SetPage(QString::fromStdString(dlg.ReplyText()));
    if (!dlg.Report().Keyword().empty()) browser.showMaximized();
    browser.exec();
}

}  // namespace mt::support
