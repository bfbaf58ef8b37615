#pragma once
// The logon dialog base of every database type: finds its common controls by name, keeps the list
// of recent connections, and runs the connect sequence with its status texts. A database type adds
// its fields and fills the virtual steps. It implements the core's logon-dialog interface
// (db/UDBLogonFormIntf.h), which the logon object creates by class name.
#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

#include "db/UDBLogonFormIntf.h"

class QAbstractButton;
class QComboBox;
class QLabel;

namespace mt::ui {

class TDBLogonForm : public QDialog, public mt::TDBLogonFormIntf {
    Q_OBJECT
public:
    explicit TDBLogonForm(QWidget* parent = nullptr);
    ~TDBLogonForm() override;
    std::string ClassName() const override { return "TDBLogonForm"; }

    void SetConnection(TSqliteConnection* connection) override;
    void SetTunnel(TSSHConnection* tunnel) override { tunnel_ = tunnel; }
    void SetOption(TDBLogonOption* option) override { option_ = option; }
    // Raises "Can not find '<name>' in '<form name>'" when a common control is missing.
    void SetFormUseMode(TFormUseMode mode) override;
    void ShowModal() override;
    TFormUseMode FormUseMode() const { return mode_; }

    // The Connect button without its message box: false when the input is refused; a failure is
    // raised with GetFailureDetail appended after the label shows "Cannot Connect.".
    bool ConnectWithStatus();

protected:
    virtual void AfterSetConnection() = 0;
    // Starts the tunnel when the settings ask for one, then opens the connection.
    virtual void Connect();
    virtual bool CheckInput() = 0;
    virtual void BeforeConnect() {}
    virtual std::string GetFailureDetail() const { return {}; }
    virtual void FillFromOption(TDBLogonOption& option) = 0;
    virtual void FillOption(TDBLogonOption& option) = 0;

    // Lists the saved connections in "cbbRecentDatabases" and shows the last one used, or the first.
    void FillRecentList();

    TSqliteConnection* connection_ = nullptr;
    TSSHConnection* tunnel_ = nullptr;
    TDBLogonOption* option_ = nullptr;
    // "Source" or "Dest" only where two database types are open at once; never in this program.
    std::string role_;

private slots:
    void ConnectClicked();
    void HelpClicked();
    void RecentChanged(int index);

private:
    template <typename T>
    T* FindControl(const char* name);
    void ShowStatus(const QString& text, const QColor& color);

    TFormUseMode mode_ = TFormUseMode::fumSingleLogon;
    QLabel* lblConnect_ = nullptr;
    QAbstractButton* btnConnect_ = nullptr;
    QAbstractButton* btnHelp_ = nullptr;
};

}  // namespace mt::ui
