#pragma once
// What the logon object needs of its logon dialog; the windows provide the dialog.
#include "app/base/UClassRegistry.h"

namespace mt {

class TSqliteConnection;
class TSSHConnection;
class TDBLogonOption;

enum class TFormUseMode { fumTest = 0, fumSingleLogon = 1, fumSwitchLogon = 3 };

class TDBLogonForm : public TObject {
public:
    std::string ClassName() const override { return "TDBLogonForm"; }
    virtual void SetConnection(TSqliteConnection* connection) = 0;
    virtual void SetTunnel(TSSHConnection* tunnel) = 0;
    virtual void SetOption(TDBLogonOption* option) = 0;
    virtual void SetFormUseMode(TFormUseMode mode) = 0;
    // The database the user asked to open (from the desktop): shown in place of the last one used.
    virtual void ProposeDatabase(const std::string&) {}
    // Shows the dialog modally; returns when it closes.
    virtual void ShowModal() = 0;
};

}  // namespace mt
