#pragma once
// Turns connection settings into an open connection: from a session-file section, from
// command-line parameters, or through the logon dialog.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/USSHConnection.h"

namespace mt {

class TSqliteConnection;
class TDBLogonOption;
class TDBLogonFormIntf;
class TUniProvider;

class TDBLogon {
public:
    // Creates the connection, the provider, the logon option of the type, and prepares the connection.
    explicit TDBLogon(const std::string& dbType);
    ~TDBLogon();

    // Raise "Can not via ini login database …" / "Can not via cmd login database …" on failure.
    // password, when given, replaces the one the settings were loaded with (a password file, the
    // environment).
    bool LogonFromIni(const std::string& fileName, const std::string& section,
                      const std::optional<std::string>& password = std::nullopt);
    bool LogonFromCmdLine(const std::vector<std::string>& params,
                          const std::optional<std::string>& password = std::nullopt);
    // proposedDatabase, when given, fills the dialog in place of the last connection used.
    bool LogonWithDialog(const std::string& proposedDatabase = {});
    void Logoff();
    // Never raises: a failure to reopen is shown to the user (logged in the command-line mode).
    bool EnsureConnected();
    std::string GetConnectionName() const;

    TSqliteConnection& Connection() const { return *connection_; }
    TDBLogonOption& Option() const { return *option_; }
    TSSHConnection& Tunnel() { return tunnel_; }

private:
    void OpenConnection();

    std::string dbType_;
    std::unique_ptr<TSqliteConnection> connection_;
    std::unique_ptr<TUniProvider> provider_;
    TSSHConnection tunnel_;
    std::unique_ptr<TDBLogonOption> option_;
    // Created on first use: the command-line mode has no windows.
    std::unique_ptr<TDBLogonFormIntf> form_;
};

}  // namespace mt
