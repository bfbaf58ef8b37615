#pragma once
// Connection settings and the three places they are stored: the registry list of saved
// connections, a section of a session file, and command-line parameters.
#include <string>
#include <vector>

#include "base/UClassRegistry.h"

namespace mt {

class TSqliteConnection;
class TSSHConnection;

class TLogonOption : public TObject {
public:
    std::string ClassName() const override { return "TLogonOption"; }

    bool savePassword = false;
    bool passwordEncrypted = false;
    std::string password;
    std::string errorText;

    virtual std::string GetRegistryKey() const { return "Software\\Nimbrel\\" + GetTypeName() + "List"; }
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(const std::string& connectionName);
    virtual void SaveToRegistry(const std::string& connectionName);
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    virtual void SaveToIni(const std::string& fileName, const std::string& section);
    virtual std::string GetTypeName() const = 0;
    // Parameters "name=value"; names matched without case, the first occurrence counting.
    virtual void LoadFromCmdLine(const std::vector<std::string>& params) = 0;
    virtual std::string GetCmdLineText() const = 0;
    virtual std::string Describe() const { return {}; }

    // The saved connections' display names ("//" and "_$slash$_" read as "\"; "LastTime" left out).
    std::vector<std::string> ListSavedConnections() const;
    std::string ReadLastConnection(const std::string& role) const;
    void WriteLastConnection(const std::string& connectionName, const std::string& role);
    // The registry sub-key of a connection name.
    std::string ConnectionKey(const std::string& connectionName) const;

    // The trimmed value of a "name=value" parameter; the first occurrence counts.
    static std::string ParamValue(const std::vector<std::string>& params, const std::string& name);
    static bool ParamExists(const std::vector<std::string>& params, const std::string& name);
};

inline constexpr int kDefaultSSHPort = 22;

struct TSSHConnectionOption {
    std::string host;
    int port = kDefaultSSHPort;
    std::string userName;
    bool savePassword = false;
    std::string password;
    bool passwordEncrypted = false;
};

class TDBLogonOption : public TLogonOption {
public:
    std::string ClassName() const override { return "TDBLogonOption"; }

    // "True"/"False", "0" when the registry holds nothing, or the lower-cased command-line text.
    std::string useUnicode = "False";
    bool useSSH = false;
    TSSHConnectionOption sshOption;

    void LoadFromRegistry(const std::string& connectionName) override;
    void SaveToRegistry(const std::string& connectionName) override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    std::string GetTypeName() const override { return GetDBType(); }
    std::string Describe() const override;

    virtual void LoadFromConnection(const TSqliteConnection& connection) = 0;
    virtual void ApplyToConnection(TSqliteConnection& connection) const = 0;
    virtual std::string GetDBType() const = 0;
    void LoadFromConnectionAndTunnel(const TSqliteConnection& connection, const TSSHConnection& tunnel);
    void ApplyToConnectionAndTunnel(TSqliteConnection& connection, TSSHConnection& tunnel) const;
    virtual void PrepareConnection(TSqliteConnection&) const {}
    virtual void AfterConnect(TSqliteConnection&) const {}
    virtual std::string GetConnectionName(const TSqliteConnection& connection) const;

    bool UseUnicodeAsBool() const;
};

class TSqliteDBLogonOption : public TDBLogonOption {
public:
    std::string ClassName() const override { return "TSqliteDBLogonOption"; }

    std::string database;

    bool Validate() override;
    void LoadFromRegistry(const std::string& connectionName) override;
    void SaveToRegistry(const std::string& connectionName) override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromCmdLine(const std::vector<std::string>& params) override;
    std::string GetCmdLineText() const override;
    void LoadFromConnection(const TSqliteConnection& connection) override;
    void ApplyToConnection(TSqliteConnection& connection) const override;
    std::string GetDBType() const override { return "Sqlite"; }
    void PrepareConnection(TSqliteConnection& connection) const override;
};

// Boolean texts as the platform reads them: "True"/"False" without case, or a number (non-zero true).
bool StrToBoolDef(const std::string& text, bool def);

}  // namespace mt
