#include "ui/main/UDBLogonForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QUrl>
#include <vector>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "db/ULogonOption.h"
#include "db/USSHConnection.h"
#include "db/USqliteConnection.h"
#include "ui/main/UUserGuide.h"
#include "ui/wizard/UAccessibility.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

namespace {

// The wait cursor for the life of the object, whatever way the scope is left.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, and each restore pops one. Copying is forbidden
    // because a second destructor would pop a cursor that this object never pushed.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

const QColor kConnectedColor(0, 128, 0);
const QColor kFailedColor(255, 0, 0);

}  // namespace

TDBLogonForm::TDBLogonForm(QWidget* parent) : QDialog(parent) {}

TDBLogonForm::~TDBLogonForm() = default;

// The search covers nested children and needs both the object name and the type to match, so a
// renamed control fails here at once and not later through a null pointer.
template <typename T>
T* TDBLogonForm::FindControl(const char* name) {
    T* control = findChild<T*>(QString::fromLatin1(name));
    if (!control) throw Exception(std::string("Can not find '") + name + "' in '" + objectName().toStdString() + "'");
    return control;
}

void TDBLogonForm::SetConnection(TSqliteConnection* connection) {
    connection_ = connection;
    AfterSetConnection();
}

// May be called again to change the mode: the unique connections keep one click from running its
// slot twice. ShowStatus uses lblConnect_, so the controls are looked up first.
void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
    lblConnect_ = FindControl<QLabel>("lblConnect");
    btnConnect_ = FindControl<QAbstractButton>("btnConnect");
    btnHelp_ = FindControl<QAbstractButton>("btnHelp");
    connect(btnConnect_, &QAbstractButton::clicked, this, &TDBLogonForm::ConnectClicked, Qt::UniqueConnection);
    connect(btnHelp_, &QAbstractButton::clicked, this, &TDBLogonForm::HelpClicked, Qt::UniqueConnection);
    mode_ = mode;
    const bool test = mode == TFormUseMode::fumTest;
    const bool switching = mode == TFormUseMode::fumSwitchLogon;
    btnConnect_->setText(test ? tr("&Test Connection") : tr("&Connect"));
    // The test caption is longer; the button keeps room for it beyond its text.
    btnConnect_->setMinimumWidth(test ? btnConnect_->sizeHint().width() + 16 : 0);
    if (mode == TFormUseMode::fumSingleLogon) setWindowTitle(QStringLiteral("Logon - Marrowtab"));
    btnConnect_->setVisible(!switching);
    btnHelp_->setVisible(!switching);
    lblConnect_->setVisible(!switching);
    ShowStatus(test ? QString() : QStringLiteral("Not Connected."), palette().color(QPalette::WindowText));
}

void TDBLogonForm::ShowModal() { exec(); }

void TDBLogonForm::ShowStatus(const QString& text, const QColor& color) {
    // Read aloud as it changes, under the label's fixed name.
    SetStatusText(lblConnect_, text);
    QPalette p = lblConnect_->palette();
    p.setColor(QPalette::WindowText, color);
    lblConnect_->setPalette(p);
}

void TDBLogonForm::Connect() {
    if (option_->useSSH && tunnel_) {
        tunnel_->destPort = connection_->port;
        tunnel_->Start();
        connection_->server = "127.0.0.1";
        connection_->port = tunnel_->localPort;
    }
    connection_->Close();
    connection_->Open();
}

bool TDBLogonForm::ConnectWithStatus() {
    if (!connection_ || !option_ || !lblConnect_)
        throw Exception("'" + objectName().toStdString() + "' has no connection, settings or use mode");
    if (!CheckInput()) return false;
    ShowStatus(QStringLiteral("Connecting ..."), palette().color(QPalette::WindowText));
    // Painted at once, because the connect below keeps this thread from returning to the event
    // loop.
    lblConnect_->repaint();
    TWaitCursor wait;
    try {
        BeforeConnect();
        // The fields go into the option object first, since the connection and tunnel are set up
        // from it.
        FillOption(*option_);
        if (tunnel_) option_->ApplyToConnectionAndTunnel(*connection_, *tunnel_);
        else option_->ApplyToConnection(*connection_);
        Connect();
        // Reached only when nothing was raised, so a failed attempt neither saves its settings nor
        // becomes the last connection used.
        if (connection_->Connected()) {
            const std::string name = option_->GetConnectionName(*connection_);
            option_->SaveToRegistry(name);
            option_->WriteLastConnection(name, role_);
            // Describe names no password: the log may be sent with an error report.
            TLog::Global().Debug(option_->Describe());
            ShowStatus(mode_ == TFormUseMode::fumTest ? QStringLiteral("Successful!") : QStringLiteral("Connected."),
                       kConnectedColor);
        }
    } catch (const EAbort&) {
        // An abort is passed on unchanged, without the failure detail, so that ConnectClicked can
        // tell it from an error and show no message box.
        ShowStatus(QStringLiteral("Cannot Connect."), kFailedColor);
        throw;
    } catch (const std::exception& e) {
        ShowStatus(QStringLiteral("Cannot Connect."), kFailedColor);
        throw Exception(e.what() + GetFailureDetail());
    }
    return connection_->Connected();
}

void TDBLogonForm::ConnectClicked() {
    try {
        if (ConnectWithStatus() && mode_ == TFormUseMode::fumSingleLogon) accept();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(this, e.what());
    }
}

void TDBLogonForm::FillRecentList() {
    auto* combo = findChild<QComboBox*>(QStringLiteral("cbbRecentDatabases"));
    if (!combo || !option_) return;
    connect(combo, &QComboBox::currentIndexChanged, this, &TDBLogonForm::RecentChanged, Qt::UniqueConnection);
    const std::vector<std::string> names = option_->ListSavedConnections();
    const std::string last = option_->ReadLastConnection(role_);
    // The first entry is the fallback: with names "a" and "b", a last connection "b" gives 1, and
    // one no longer listed gives 0.
    int selected = 0;
    {
        // Clearing and filling the combo would emit currentIndexChanged and load settings on the
        // way. The signals stay blocked until the list is complete, and RecentChanged is then
        // called once by hand, which also covers a selection that stays at 0.
        const QSignalBlocker block(combo);
        combo->clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            combo->addItem(QString::fromStdString(names[i]));
            if (names[i] == last) selected = static_cast<int>(i);
        }
        if (names.empty()) return;
        combo->setCurrentIndex(selected);
    }
    RecentChanged(selected);
}

void TDBLogonForm::RecentChanged(int index) {
    auto* combo = findChild<QComboBox*>(QStringLiteral("cbbRecentDatabases"));
    if (!combo || !option_ || index < 0) return;
    try {
        option_->LoadFromRegistry(combo->itemText(index).toStdString());
        FillFromOption(*option_);
    } catch (const std::exception& e) {
        ShowError(this, e.what());
    }
}

void TDBLogonForm::HelpClicked() { OpenUserGuide(this); }

}  // namespace mt::ui
