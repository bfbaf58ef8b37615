#include "db/USqliteConnection.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UStrUtils.h"

namespace mt {

namespace {

struct Scheme {
    const char* algorithm;
    const char* cipher;  // SQLite3 Multiple Ciphers name, nullptr when there is none
    int legacy;          // "legacy" parameter, 0 for the cipher's default
};

// The provider's names in their order, then the further schemes of the cipher library.
const Scheme kSchemes[] = {
    {"leTripleDES", nullptr, 0},
    {"leBlowfish", nullptr, 0},
    {"leAES128", "aes128cbc", 0},
    {"leAES192", nullptr, 0},
    {"leAES256", "aes256cbc", 0},
    {"leCast128", nullptr, 0},
    {"leRC4", "rc4", 0},
    {"sqlcipher4", "sqlcipher", 4},
    {"sqlcipher3", "sqlcipher", 3},
    {"sqlcipher2", "sqlcipher", 2},
    {"sqlcipher1", "sqlcipher", 1},
    {"chacha20", "chacha20", 0},
    {"ascon128", "ascon128", 0},
};

const Scheme* FindScheme(const std::string& algorithm) {
    for (const auto& s : kSchemes)
        if (SameText(s.algorithm, algorithm)) return &s;
    return nullptr;
}

std::string ErrorText(sqlite3* db, int rc) { return db ? SqliteErrorText(db) : sqlite3_errstr(rc); }

// Opens a handle, applies the scheme and key, and proves the key by reading the schema. With
// keepLog, closing the handle leaves the write-ahead log as it is: without it the last connection
// to close moves the log's pages into the database file and removes the log.
sqlite3* OpenHandle(const std::string& file, int flags, const Scheme* scheme, const std::string& key, bool keepLog) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    auto fail = [&](int code) {
        const std::string message = ErrorText(db, code);
        sqlite3_close_v2(db);
        throw Exception(message);
    };
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_extended_result_codes(db, 1);
    if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another program writing the file holds it for a moment: wait rather than fail at once.
    sqlite3_busy_timeout(db, AppConfig().busyTimeout);
    if (scheme) {
        const int index = sqlite3mc_cipher_index(scheme->cipher);
        if (index <= 0 || sqlite3mc_config(db, "cipher", index) != index) fail(SQLITE_ERROR);
        if (scheme->legacy > 0) sqlite3mc_config_cipher(db, scheme->cipher, "legacy", scheme->legacy);
        rc = sqlite3_key_v2(db, "main", key.data(), static_cast<int>(key.size()));
        if (rc != SQLITE_OK) fail(rc);
    }
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    return db;
}

}  // namespace

TSqliteConnection::TSqliteConnection() = default;
TSqliteConnection::~TSqliteConnection() { Close(); }

void TSqliteConnection::SetOption(const std::string& name, const std::string& value) {
    options_[LowerCase(name)] = value;
}

std::string TSqliteConnection::Option(const std::string& name) const {
    const auto it = options_.find(LowerCase(name));
    return it == options_.end() ? std::string() : it->second;
}

bool HasPlainSqliteHeader(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 16 && std::memcmp(header, "SQLite format 3\0", 16) == 0;
}

void TSqliteConnection::Open() {
    if (db_) return;
    const std::string key = Option("EncryptionKey");
    const std::string algorithm = Option("EncryptionAlgorithm");
    const bool create = SameText(Option("ForceCreateDatabase"), "True");
    if (database.empty()) throw Exception("Database file name is empty");
    // A log left by another program stays as it was found; one this connection makes is removed
    // again when it closes, as usual. Looked at before any handle can make one.
    std::error_code ec;
    const bool logFound = std::filesystem::exists(database + "-wal", ec);
    const Scheme* scheme = nullptr;
    if (!key.empty() && !algorithm.empty() && !SameText(algorithm, "leDefault")) {
        scheme = FindScheme(algorithm);
        if (!scheme || !scheme->cipher) throw Exception("Encryption algorithm " + algorithm + " is not supported");
        if (HasPlainSqliteHeader(database)) throw Exception("file is not encrypted");
        // Prove the key on a read-only handle first: a wrong one must never write.
        sqlite3_close_v2(OpenHandle(database, SQLITE_OPEN_READONLY, scheme, key, true));
    }
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = OpenHandle(database, flags, scheme, scheme ? key : std::string(), logFound);
    // Set after the key, which must come before any statement.
    if (readOnly && sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = SqliteErrorText(db);
        sqlite3_close_v2(db);
        throw Exception(message);
    }
    db_ = db;
    cipherName_ = scheme ? scheme->cipher : "";
}

void TSqliteConnection::OpenReaderOf(const TSqliteConnection& other) {
    Close();
    database = other.database;
    options_ = other.options_;
    const std::string key = Option("EncryptionKey");
    const std::string algorithm = Option("EncryptionAlgorithm");
    const Scheme* scheme = !key.empty() && !algorithm.empty() ? FindScheme(algorithm) : nullptr;
    if (scheme && !scheme->cipher) scheme = nullptr;
    readOnly = true;
    db_ = OpenHandle(database, SQLITE_OPEN_READONLY, scheme, scheme ? key : std::string(), true);
    cipherName_ = scheme ? scheme->cipher : "";
}

bool TSqliteConnection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void TSqliteConnection::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    cipherName_.clear();
}

std::string TSqliteConnection::FirstWritingStatement(const std::string& sql) const {
    if (!db_) return {};
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &next) != SQLITE_OK || !next) return {};
        const bool writes = stmt && !sqlite3_stmt_readonly(stmt);
        sqlite3_finalize(stmt);
        if (writes) return Trim(std::string(tail, next));
        tail = next;
    }
    return {};
}

std::string TSqliteConnection::ServerVersion() const { return sqlite3_libversion(); }

const std::vector<std::string>& EncryptionAttemptOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names;
        for (const auto& s : kSchemes) names.emplace_back(s.algorithm);
        return names;
    }();
    return order;
}

std::string CipherSchemeOf(const std::string& algorithm) {
    const Scheme* s = FindScheme(algorithm);
    return s && s->cipher ? s->cipher : "";
}

void OpenWithPassword(TSqliteConnection& connection, const std::string& password) {
    connection.Close();
    // A plain file opens without a key whatever password was typed: it has nothing to decrypt.
    if (Trim(password).empty() || HasPlainSqliteHeader(connection.database)) {
        connection.SetOption("EncryptionAlgorithm", "leDefault");
        connection.SetOption("EncryptionKey", "");
        connection.Open();
        return;
    }
    std::string lastError;
    for (const auto& algorithm : EncryptionAttemptOrder()) {
        if (CipherSchemeOf(algorithm).empty()) continue;
        connection.SetOption("EncryptionAlgorithm", algorithm);
        connection.SetOption("EncryptionKey", password);
        try {
            connection.Open();
            return;
        } catch (const Exception& e) {
            lastError = e.what();
        }
    }
    throw Exception(lastError);
}

std::string SqliteErrorText(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY)
        text += ": the database is locked by another program (waited " + std::to_string(AppConfig().busyTimeout) +
                " ms, config.ini [DBRead] BusyTimeout)";
    return text;
}

namespace {

// Where the key values of the text are, last first.
std::vector<std::pair<std::size_t, std::size_t>> SqlKeyValues(const std::string& sql) {
    std::vector<std::pair<std::size_t, std::size_t>> values;
    const std::string lower = LowerCase(sql);
    auto word = [&](std::size_t i) {
        return i < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[i])) || lower[i] == '_');
    };
    for (std::size_t at = lower.rfind("key"); at != std::string::npos;
         at = at ? lower.rfind("key", at - 1) : std::string::npos) {
        std::size_t i = at + 3;
        if (word(i)) continue;
        std::size_t j = i;
        bool assigned = false;
        while (j < lower.size() &&
               (std::isspace(static_cast<unsigned char>(lower[j])) || lower[j] == '=' || lower[j] == '(')) {
            assigned = assigned || lower[j] == '=';
            ++j;
        }
        if (j == i || j >= lower.size()) continue;
        // A blob literal: x'…'.
        if (lower[j] == 'x' && j + 1 < lower.size() && lower[j + 1] == '\'') ++j;
        std::size_t end;
        if (lower[j] == '\'' || lower[j] == '"') {
            const char q = lower[j];
            ++j;
            end = j;
            while (end < lower.size() && !(lower[end] == q && (end + 1 >= lower.size() || lower[end + 1] != q)))
                end += lower[end] == q ? 2 : 1;
        } else {
            // An unquoted value only after "=" ("key=abc"): "primary key (id)" names a column.
            if (!assigned) continue;
            end = j;
            while (end < lower.size() && lower[end] != '&' && lower[end] != '\'' && lower[end] != '"' &&
                   lower[end] != ';' && lower[end] != ')' && static_cast<unsigned char>(lower[end]) > ' ')
                ++end;
        }
        if (end > j) values.emplace_back(j, std::min(end, sql.size()) - j);
    }
    return values;
}

}  // namespace

std::string MaskSqlKeys(const std::string& sql) {
    std::string out = sql;
    // From the back, so earlier positions stay valid.
    for (const auto& [at, length] : SqlKeyValues(sql)) out.replace(at, length, "***");
    return out;
}

std::string MaskSqlKeysIn(const std::string& text, const std::string& sql) {
    std::string out = MaskSqlKeys(text);
    for (const auto& [at, length] : SqlKeyValues(sql)) {
        const std::string value = sql.substr(at, length);
        for (std::size_t p = 0; (p = out.find(value, p)) != std::string::npos; p += 3) out.replace(p, length, "***");
    }
    return out;
}

}  // namespace mt
