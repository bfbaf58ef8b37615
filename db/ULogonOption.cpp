#include "db/ULogonOption.h"

#include <filesystem>

#include "base/UFieldTable.h"
#include "base/UFolders.h"
#include "base/UMyIniFile.h"
#include "base/UPasswordCipher.h"
#include "base/URegistry.h"
#include "base/UStrUtils.h"
#include "db/USSHConnection.h"
#include "db/USqliteConnection.h"

namespace mt {

namespace {
// Relative names are resolved against the current directory, and parts such as "a/../b.ini"
// collapse to "b.ini". The error_code overload does not throw for a path that cannot be resolved;
// the text then comes back unchanged.
std::string ExpandFileName(const std::string& file) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(file, ec);
    return ec ? file : p.lexically_normal().string();
}

// A saved password: decrypted only when flagged as encrypted and not empty.
std::string LoadedPassword(const std::string& stored, bool encrypted) {
    // Text stored without the flag is taken as plain text and returned as it is.
    return encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

// A password's keys: the flag, always written set, and the encrypted text.
struct TPasswordKeys {
    const char* encrypted;
    const char* password;
};
// These names are the stored format: after a rename, passwords saved earlier are no longer found.
constexpr TPasswordKeys kPasswordKeys{"PasswordEncrypted", "Password"};
constexpr TPasswordKeys kSSHPasswordKeys{"SSHPasswordEncrypted", "SSHPassword"};

// Store: a session file section or the settings store, which read and write alike.
template <typename Store>
void SavePassword(Store& store, const std::string& at, const TPasswordKeys& keys, const std::string& password) {
    store.WriteBool(at, keys.encrypted, true);
    // An empty password is stored as empty text, not as encrypted emptiness, which matches the
    // check in LoadedPassword.
    store.WriteString(at, keys.password, password.empty() ? "" : EncryptPassword(password));
}

template <typename Store>
void LoadPassword(const Store& store, const std::string& at, const TPasswordKeys& keys, bool& encrypted,
                  std::string& password) {
    // The flag has to be read first, because it decides how the text that follows is interpreted.
    encrypted = store.ReadBool(at, keys.encrypted, false);
    password = LoadedPassword(store.ReadString(at, keys.password, ""), encrypted);
}

// The tunnel's keys; its password pair follows them.
const TFieldTable<TSSHConnectionOption>& SSHFields() {
    using T = TSSHConnectionOption;
    // Built once, on the first call, and shared afterwards. Each row gives key, member, text form
    // and default, so a new tunnel setting needs only a row here to be both saved and loaded.
    static const TFieldTable<T> table({
        {"SSHHost", &T::host, TFieldText::ftText, std::string()},
        {"SSHPort", &T::port, TFieldText::ftInteger, kDefaultSSHPort},
        {"SSHUserName", &T::userName, TFieldText::ftText, std::string()},
        {"SSHSavePassword", &T::savePassword, TFieldText::ftBool01, false},
    });
    return table;
}

// The password is a separate argument because the caller decides whether the real one or an empty
// one is stored.
template <typename Store>
void SaveSSH(const TSSHConnectionOption& o, Store& store, const std::string& at, const std::string& password) {
    SSHFields().Save(o, store, at);
    SavePassword(store, at, kSSHPasswordKeys, password);
}

template <typename Store>
void LoadSSH(TSSHConnectionOption& o, const Store& store, const std::string& at) {
    SSHFields().Load(o, store, at);
    LoadPassword(store, at, kSSHPasswordKeys, o.passwordEncrypted, o.password);
}

// The keys after those of every database logon.
const TFieldTable<TSqliteDBLogonOption>& SqliteFields() {
    using T = TSqliteDBLogonOption;
    static const TFieldTable<T> table({
        {"Database", &T::database, TFieldText::ftPath, std::string()},
    });
    return table;
}
}  // namespace

// Words are tried before numbers: " TRUE " gives true, "0" false, "2" true, and a text such as
// "abc" gives def.
bool StrToBoolDef(const std::string& text, bool def) {
    const std::string t = Trim(text);
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    std::int64_t v;
    if (TryStrToInt(t, v)) return v != 0;
    return def;
}

// Only the first "=" splits, so "password=a=b" yields "a=b". An absent parameter and one with an
// empty value both return empty text; ParamExists tells them apart.
std::string TLogonOption::ParamValue(const std::vector<std::string>& params, const std::string& name) {
    for (const auto& p : params) {
        const auto eq = p.find('=');
        if (eq != std::string::npos && SameText(Trim(p.substr(0, eq)), name)) return Trim(p.substr(eq + 1));
    }
    return {};
}

bool TLogonOption::ParamExists(const std::vector<std::string>& params, const std::string& name) {
    for (const auto& p : params) {
        const auto eq = p.find('=');
        if (eq != std::string::npos && SameText(Trim(p.substr(0, eq)), name)) return true;
    }
    return false;
}

std::string TLogonOption::ConnectionKey(const std::string& connectionName) const {
    return GetRegistryKey() + "\\" + ReplaceAll(connectionName, "\\", "//");
}

// A name with nothing stored loads the defaults: savePassword false and an empty password.
void TLogonOption::LoadFromRegistry(const std::string& connectionName) {
    TRegistry reg;
    const std::string key = ConnectionKey(connectionName);
    reg.CreateKey(key);
    savePassword = reg.ReadBool(key, "Save Password", false);
    LoadPassword(reg, key, kPasswordKeys, passwordEncrypted, password);
}

void TLogonOption::SaveToRegistry(const std::string& connectionName) {
    TRegistry reg;
    const std::string key = ConnectionKey(connectionName);
    reg.WriteBool(key, "Save Password", savePassword);
    // With savePassword off, empty text is written rather than nothing, which overwrites a
    // password kept from an earlier save.
    SavePassword(reg, key, kPasswordKeys, savePassword ? password : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(ExpandFileName(fileName));
    savePassword = ini.ReadBool(section, "SavePassword", false);
    LoadPassword(ini, section, kPasswordKeys, passwordEncrypted, password);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    ini.WriteBool(section, "SavePassword", savePassword);
    // The session must log on again from the command line, so the password goes with it.
    SavePassword(ini, section, kPasswordKeys, password);
}

std::vector<std::string> TLogonOption::ListSavedConnections() const {
    std::vector<std::string> names;
    for (const auto& sub : TRegistry().GetKeyNames(GetRegistryKey())) {
        if (SameText(sub, "LastTime")) continue;
        names.push_back(ReplaceAll(ReplaceAll(sub, "//", "\\"), "_$slash$_", "\\"));
    }
    return names;
}

// The value sits directly in the list key, not in a sub-key, so ListSavedConnections does not meet
// it. For a role "X" its name is "LastXServer"; without a stored value the result is empty.
std::string TLogonOption::ReadLastConnection(const std::string& role) const {
    return TRegistry().ReadString(GetRegistryKey(), "Last" + role + "Server").value_or("");
}

void TLogonOption::WriteLastConnection(const std::string& connectionName, const std::string& role) {
    TRegistry().WriteString(GetRegistryKey(), "Last" + role + "Server", connectionName);
}

bool TDBLogonOption::UseUnicodeAsBool() const { return StrToBoolDef(useUnicode, false); }

void TDBLogonOption::LoadFromRegistry(const std::string& connectionName) {
    TLogonOption::LoadFromRegistry(connectionName);
    TRegistry reg;
    const std::string key = ConnectionKey(connectionName);
    const auto unicode = reg.ReadInteger(key, "UseUnicode");
    // Three outcomes: a stored 1 gives "True", a stored 0 "False", and a missing value "0", which
    // UseUnicodeAsBool also reads as false.
    useUnicode = unicode ? (*unicode != 0 ? "True" : "False") : "0";
    useSSH = reg.ReadBool(key, "UseSSH", false);
    // With the tunnel off its keys are not read, and sshOption keeps what it held before the call.
    if (useSSH) LoadSSH(sshOption, reg, key);
}

void TDBLogonOption::SaveToRegistry(const std::string& connectionName) {
    TLogonOption::SaveToRegistry(connectionName);
    TRegistry reg;
    const std::string key = ConnectionKey(connectionName);
    reg.WriteBool(key, "UseUnicode", UseUnicodeAsBool());
    reg.WriteBool(key, "UseSSH", useSSH);
    // The tunnel password follows its own savePassword flag, independent of the one for the
    // database password.
    if (useSSH) SaveSSH(sshOption, reg, key, sshOption.savePassword ? sshOption.password : "");
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TLogonOption::LoadFromIni(fileName, section);
    TMyIniFile ini(ExpandFileName(fileName));
    useUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    useSSH = ini.ReadBool(section, "UseSSH", false);
    if (useSSH) LoadSSH(sshOption, ini, section);
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(ExpandFileName(fileName));
    ini.WriteBool(section, "UseUnicode", UseUnicodeAsBool());
    ini.WriteBool(section, "UseSSH", useSSH);
    // The loaders here do not read DBType back. In the registry the type is already part of the
    // key path, but a session section has no other mark of it.
    ini.WriteString(section, "DBType", GetDBType());
    // As with the database password, the tunnel password is written here whatever its savePassword
    // flag says.
    if (useSSH) SaveSSH(sshOption, ini, section, sshOption.password);
}

// For a SQLite logon with defaults this gives "DBType: Sqlite, UseSSH: 0, UseUnicode: False". The
// Unicode part is the raw text, not normalised, and no password is included.
std::string TDBLogonOption::Describe() const {
    return "DBType: " + GetTypeName() + ", UseSSH: " + (useSSH ? "-1" : "0") + ", UseUnicode: " + useUnicode;
}

// TSSHConnection::Active() returns a constant false, so useSSH ends up false here even though the
// tunnel's host, port, user and password are copied. The flags savePassword and passwordEncrypted
// are left alone.
void TDBLogonOption::LoadFromConnectionAndTunnel(const TSqliteConnection& connection, const TSSHConnection& tunnel) {
    useSSH = tunnel.Active();
    sshOption.host = tunnel.host;
    sshOption.port = tunnel.port;
    sshOption.userName = tunnel.userName;
    sshOption.password = tunnel.password;
    LoadFromConnection(connection);
}

// Copies settings only: the tunnel is not started and useSSH is not consulted, so both remain the
// caller's business.
void TDBLogonOption::ApplyToConnectionAndTunnel(TSqliteConnection& connection, TSSHConnection& tunnel) const {
    tunnel.host = sshOption.host;
    tunnel.port = sshOption.port;
    tunnel.userName = sshOption.userName;
    tunnel.password = sshOption.password;
    ApplyToConnection(connection);
}

// User "u", server "h", port 5432 and database "d" give "u@h:5432:d". Empty parts vanish with
// their separators, so a connection with only a database is named by its path alone. Without a
// database "h:" would remain, hence the trimming of the colon.
std::string TDBLogonOption::GetConnectionName(const TSqliteConnection& c) const {
    std::string name;
    if (!c.username.empty()) name += c.username + "@";
    if (!c.server.empty()) name += c.server + ":";
    if (c.port > 0) name += std::to_string(c.port) + ":";
    name += c.database;
    return DropTrailingChar(name, ':');
}

bool TSqliteDBLogonOption::Validate() {
    if (database.empty()) {
        errorText = "Please choose Sqlite file.";
        return false;
    }
    // With an error_code, exists() reports a failed lookup as false instead of throwing, so an
    // unreadable path ends in the same message as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(database, ec)) {
        errorText = "File " + database + " not exists.";
        return false;
    }
    return true;
}

// ConnectionKey must be the one the base levels used; it depends on GetDBType(), which places
// these entries under "SqliteList".
void TSqliteDBLogonOption::LoadFromRegistry(const std::string& connectionName) {
    TDBLogonOption::LoadFromRegistry(connectionName);
    SqliteFields().Load(*this, TRegistry(), ConnectionKey(connectionName));
}

void TSqliteDBLogonOption::SaveToRegistry(const std::string& connectionName) {
    TDBLogonOption::SaveToRegistry(connectionName);
    TRegistry reg;
    SqliteFields().Save(*this, reg, ConnectionKey(connectionName));
}

void TSqliteDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    SqliteFields().Load(*this, TMyIniFile(ExpandFileName(fileName)), section);
}

// The base call has finished with its own file object before this one is created, so two writers
// never hold the section at once.
void TSqliteDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::SaveToIni(fileName, section);
    TIniFile ini(ExpandFileName(fileName));
    SqliteFields().Save(*this, ini, section);
}

// A prefixed parameter wins by being present, even when empty: "sqlite_password=" gives an empty
// password and does not fall back to "password". Unicode has no unprefixed form and is reset to
// "False" when absent.
void TSqliteDBLogonOption::LoadFromCmdLine(const std::vector<std::string>& params) {
    database = ExpandHomePath(ParamExists(params, "sqlite_database") ? ParamValue(params, "sqlite_database")
                                                                     : ParamValue(params, "database"));
    password =
        ParamExists(params, "sqlite_password") ? ParamValue(params, "sqlite_password") : ParamValue(params, "password");
    useUnicode = ParamExists(params, "sqlite_unicode") ? LowerCase(ParamValue(params, "sqlite_unicode")) : "False";
}

// Uses the prefixed names that LoadFromCmdLine looks for first, so both must change together. The
// leading space lets the text be appended to a command.
std::string TSqliteDBLogonOption::GetCmdLineText() const {
    return " sqlite_database=\"" + database + "\" sqlite_password=\"" + password + "\" sqlite_unicode=\"" + useUnicode +
           "\"";
}

// An option that was never set reads as empty text, which UseUnicodeAsBool treats as false.
void TSqliteDBLogonOption::LoadFromConnection(const TSqliteConnection& connection) {
    database = connection.database;
    password = connection.password;
    useUnicode = connection.Option("UseUnicode");
}

// TSqliteConnection::Open takes its key from the "EncryptionKey" option, not from the password
// field, so this copy alone does not decrypt a file; OpenWithPassword sets that option.
void TSqliteDBLogonOption::ApplyToConnection(TSqliteConnection& connection) const {
    connection.database = database;
    connection.password = password;
    connection.SetOption("UseUnicode", useUnicode);
}

void TSqliteDBLogonOption::PrepareConnection(TSqliteConnection& connection) const {
    connection.SetOption("Direct", "True");
    connection.SetOption("NativeDate", "False");
}

}  // namespace mt
