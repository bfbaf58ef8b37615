#pragma once
// The connection to one SQLite file, standing in for the database access components' connection:
// logon settings (database, password, provider options), open/close, and the encryption schemes
// of SQLite3 Multiple Ciphers behind the "EncryptionAlgorithm" names.
//
// Invariants: a key is only ever set on a file whose header is not the plain SQLite header, and a
// key is first tried on a read-only handle, so a wrong password or scheme never writes to the file.
#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace mt {

class TSqliteConnection {
public:
    TSqliteConnection();
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    // Settings, as the logon options fill them.
    std::string providerName = "SQLite";
    std::string database;
    std::string password;
    std::string server;
    std::string username;
    int port = 0;
    bool loginPrompt = false;
    // The connection only reads: every statement that would write is refused. An export's
    // connection is one.
    bool readOnly = false;
    // Provider options ("UseUnicode", "EncryptionAlgorithm", "EncryptionKey", "Direct",
    // "NativeDate", "ForceCreateDatabase"), names matched without case.
    void SetOption(const std::string& name, const std::string& value);
    std::string Option(const std::string& name) const;

    // Opens the file with the encryption algorithm and key of the provider options.
    // Raises the engine's message on failure; the connection then stays closed. A write-ahead log
    // found beside the file is left as it is when the connection closes (not moved into the file).
    void Open();
    // Opens this connection as a second, read-only handle on the file the other one has open, with
    // its key and scheme (already proven there), so a reading thread needs no lock of the other.
    // Raises the engine's message.
    void OpenReaderOf(const TSqliteConnection& other);
    void Close();
    bool Connected() const { return db_ != nullptr; }
    // A transaction is open (a second handle would not see its changes).
    bool InTransaction() const;
    // The SQLite library version, "3.53.2".
    std::string ServerVersion() const;
    sqlite3* Handle() const { return db_; }
    // Cipher of the open connection ("" for a plain file).
    const std::string& CipherName() const { return cipherName_; }
    // The first statement of the text that would change the database file, trimmed; "" when every
    // statement only reads. Nothing runs: the statements are compiled only. A statement that does
    // not compile ends the check (running it fails before it can change anything).
    std::string FirstWritingStatement(const std::string& sql) const;

private:
    std::map<std::string, std::string> options_;  // keys lower-cased
    sqlite3* db_ = nullptr;
    std::string cipherName_;
};

// The algorithm names tried, in order, when a password is given: the provider's names first
// (those without a counterpart in the cipher library are skipped), then the further schemes.
const std::vector<std::string>& EncryptionAttemptOrder();
// Cipher library scheme of an algorithm name ("leAES256" -> "aes256cbc"); "" when it has none.
std::string CipherSchemeOf(const std::string& algorithm);
// Opens the connection with the password: a trimmed-empty password opens a plain file
// ("leDefault"); otherwise each algorithm is tried and the first that opens the file wins; when
// none does, the last failure is raised.
void OpenWithPassword(TSqliteConnection& connection, const std::string& password);
// The text with the values of key settings replaced by "***" ("pragma key = '…'", "rekey",
// "hexkey", "attach … key '…'" or "key x'…'", "?key=…" in a file URI), for logging statements.
// Every SQL text that goes to a log goes through it.
std::string MaskSqlKeys(const std::string& sql);
// The text (an error the SQL gave, which may quote the token it stopped at) with every key value
// that the SQL sets replaced by "***", as well as its own.
std::string MaskSqlKeysIn(const std::string& text, const std::string& sql);
// Whether the file starts with the plain SQLite header (an encrypted file does not).
bool HasPlainSqliteHeader(const std::string& file);

// The connection's last error as the user reads it; a database still locked by another program
// once the busy timeout ran out says so.
std::string SqliteErrorText(sqlite3* db);

}  // namespace mt
