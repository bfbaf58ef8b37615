#pragma once
// The interface (Intf) of the logon dialog: what the logon object needs of it; the windows provide
// the dialog (ui/main/UDBLogonForm.h).
#include "base/UClassRegistry.h"

namespace mt {

class TSqliteConnection;
class TSSHConnection;
class TDBLogonOption;

enum class TFormUseMode { fumTest = 0, fumSingleLogon = 1, fumSwitchLogon = 3 };

class TDBLogonFormIntf : public TObject {
public:
    std::string ClassName() const override { return "TDBLogonFormIntf"; }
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
