/*
 * Runs the SQLite layer against real files: opening plain and encrypted databases, reading values
 * as text, running scripts, building SQL, creating classes by name and masking keys before they
 * are logged. A test that needs a database has it made in a temporary folder by a separate handle,
 * which is closed before a TSqliteConnection opens the file and queries or an executor work
 * through it. Failures are compared as text through ErrorOf, where an empty result means that
 * nothing was raised. The debug log is shared by the tests of a run, so they search it for a line
 * instead of comparing the whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "db/DbTestUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "db/UUniSqlExecutor.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {
// The accented text shows whether UTF-8 comes through unchanged, which a plain ASCII value would
// not.
const char* kScript = "CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'één');";

std::string QueryOne(TSqliteConnection& c, const std::string& sql) {
    TSqliteQuery q(c);
    q.Open(sql);
    return q.Eof() ? "<none>" : q.AsString(0);
}

}  // namespace

// The scheme is not told to the connection: OpenWithPassword gets just the password and must find
// the right one, which CipherName then reports.
TEST(ConnectionTest, EveryEncryptionSchemeOpensWithItsPasswordOnly) {
    struct Case {
        const char* cipher;
        int legacy;
    };
    // The number picks the SQLCipher format version, 4 down to 1. With 0, MakeDatabase leaves the
    // scheme's own default in place.
    const Case cases[] = {{"aes128cbc", 0}, {"aes256cbc", 0}, {"rc4", 0},      {"sqlcipher", 4}, {"sqlcipher", 3},
                          {"sqlcipher", 2}, {"sqlcipher", 1}, {"chacha20", 0}, {"ascon128", 0}};
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string file = dir.File("enc.db");
        test::MakeDatabase(file, kScript, c.cipher, "s3cret pw", c.legacy);
        // Guards the rest of the case: a plain file opens with whatever password is typed, so the
        // checks below would prove nothing about encryption.
        ASSERT_FALSE(HasPlainSqliteHeader(file)) << c.cipher;
        const std::string before = test::ReadText(file);

        TSqliteConnection conn;
        conn.database = file;
        // The same connection goes through two failed attempts and then the good one, so a failure
        // has to leave it closed and ready to be opened again.
        EXPECT_NE(ErrorOf([&] { OpenWithPassword(conn, "wrong"); }), "") << c.cipher;
        EXPECT_FALSE(conn.Connected());
        EXPECT_NE(ErrorOf([&] { OpenWithPassword(conn, ""); }), "") << c.cipher;
        EXPECT_EQ(test::ReadText(file), before) << "failed attempts leave the file as it was: " << c.cipher;

        OpenWithPassword(conn, "s3cret pw");
        ASSERT_TRUE(conn.Connected()) << c.cipher;
        // Just the scheme is reported, so the four SQLCipher versions give the same name.
        EXPECT_EQ(conn.CipherName(), c.cipher);
        EXPECT_EQ(QueryOne(conn, "SELECT b FROM t"), "één") << c.cipher;
    }
}

// Follows a reading handle beside a main one through a write attempt, an open transaction and a
// statement that is run twice.
TEST(ConnectionTest, ASecondHandleReadsWithTheSameKeyAndNeverWrites) {
    struct Case {
        const char* cipher;  // nullptr for a plain file
        int legacy;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"aes256cbc", 0}, Case{"sqlcipher", 4}}) {
        test::TempDir dir;
        const std::string file = dir.File("two.db");
        test::MakeDatabase(file, kScript, c.cipher, c.cipher ? "s3cret pw" : "", c.legacy);
        TSqliteConnection main;
        main.database = file;
        OpenWithPassword(main, c.cipher ? "s3cret pw" : "");
        TSqliteConnection reader;
        // The reader is given neither file nor password here; it takes both from the open main
        // connection.
        reader.OpenReaderOf(main);
        ASSERT_TRUE(reader.Connected());
        EXPECT_EQ(reader.CipherName(), main.CipherName());
        EXPECT_EQ(QueryOne(reader, "SELECT b FROM t"), "één");
        EXPECT_NE(ErrorOf([&] { SqliteExecute(reader, "INSERT INTO t VALUES (2, 'x')"); }), "");

        // A transaction of the first handle: open there, unseen by the second until it ends.
        EXPECT_FALSE(main.InTransaction());
        // The file is in rollback journal mode, where others may go on reading while a change is
        // pending. The reader thus counts 1 row until COMMIT and 2 after it.
        SqliteExecute(main, "BEGIN; INSERT INTO t VALUES (3, 'y')");
        EXPECT_TRUE(main.InTransaction());
        EXPECT_EQ(QueryOne(reader, "SELECT count(*) FROM t"), "1");
        // COMMIT needs the file free of read locks, which holds because the count above has
        // already finished.
        SqliteExecute(main, "COMMIT");
        EXPECT_EQ(QueryOne(reader, "SELECT count(*) FROM t"), "2");

        // A statement read part way and reset lets the file's lock go; it runs again from its start.
        TSqliteQuery rows(reader);
        rows.Prepare("SELECT a FROM t ORDER BY a");
        EXPECT_TRUE(rows.ReadOnly());
        // Stops on the first of two rows, so the statement still holds its read lock. Without the
        // Reset that follows, the delete through main would find the file locked.
        ASSERT_TRUE(rows.Step());
        rows.Reset();
        SqliteExecute(main, "DELETE FROM t WHERE a = 3");
        // The statement is not prepared again. It starts over and sees the file as it now is: row
        // 1, then the end, since row 3 is gone.
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.AsInteger(0), 1);
        EXPECT_FALSE(rows.Step());
        TSqliteQuery writing(main);
        writing.Prepare("DELETE FROM t");
        // The answer comes from the prepared statement alone. It is not stepped, so the delete
        // does not happen.
        EXPECT_FALSE(writing.ReadOnly());
    }
}

// The other encrypted files here are written by the same engine that reads them. This one comes
// from the sqlcipher command line tool, so it shows that the formats really agree.
TEST(ConnectionTest, FileMadeBySqlcipherToolOpens) {
    test::TempDir dir;
    const std::string file = dir.File("tool.db");
    const auto r = test::RunProcess(
        "/bin/sh",
        {"-c",
         "echo \"PRAGMA key='tool pw'; CREATE TABLE x(v); INSERT INTO x VALUES('from sqlcipher');\" | sqlcipher '" +
             file + "'"});
    // A shell pipeline returns the status of its last command, so a machine without sqlcipher on
    // its path stops here and not at a puzzling open error.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_FALSE(HasPlainSqliteHeader(file));
    TSqliteConnection conn;
    conn.database = file;
    EXPECT_NE(ErrorOf([&] { OpenWithPassword(conn, "tool pw!"); }), "");
    OpenWithPassword(conn, "tool pw");
    EXPECT_EQ(conn.CipherName(), "sqlcipher");
    EXPECT_EQ(QueryOne(conn, "SELECT v FROM x"), "from sqlcipher");
}

// Uses one connection for three situations in turn: a password typed for a plain file, a key set
// by option for a plain file, and a file that does not exist.
TEST(ConnectionTest, PlainFilesAreNeverKeyedAndMissingFilesNeverCreated) {
    test::TempDir dir;
    const std::string file = dir.File("plain.db");
    test::MakeDatabase(file, kScript);
    const std::string before = test::ReadText(file);
    TSqliteConnection conn;
    conn.database = file;
    // A password given for a plain file is ignored, not refused. The comparison after Close shows
    // that the file was not encrypted or otherwise rewritten on the way.
    OpenWithPassword(conn, "typed by mistake");
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(conn.CipherName(), "");
    conn.Close();
    EXPECT_EQ(test::ReadText(file), before);
    EXPECT_TRUE(HasPlainSqliteHeader(file));

    // An explicit key on a plain file is refused before the engine sees it.
    conn.SetOption("EncryptionAlgorithm", "leAES256");
    // Setting the options and calling Open directly takes the strict path, where a key on a plain
    // file is an error, unlike in OpenWithPassword.
    conn.SetOption("EncryptionKey", "k");
    EXPECT_EQ(ErrorOf([&] { conn.Open(); }), "file is not encrypted");

    conn.database = dir.File("absent.db");
    EXPECT_EQ(ErrorOf([&] { OpenWithPassword(conn, ""); }), "unable to open database file");
    EXPECT_NE(ErrorOf([&] { OpenWithPassword(conn, "pw"); }), "");
    // SQLite can create a missing file on opening, so a mistyped path might leave an empty
    // database behind; neither attempt may do that.
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent.db")));
}

TEST(ConnectionTest, EncryptionAttemptOrderAndSchemeNames) {
    // The order is part of the contract, as the list is compared position by position. It also has
    // names without a scheme in the engine, such as leBlowfish, for which CipherSchemeOf gives an
    // empty string.
    const std::vector<std::string> expected = {"leTripleDES", "leBlowfish", "leAES128",   "leAES192",   "leAES256",
                                               "leCast128",   "leRC4",      "sqlcipher4", "sqlcipher3", "sqlcipher2",
                                               "sqlcipher1",  "chacha20",   "ascon128"};
    EXPECT_EQ(EncryptionAttemptOrder(), expected);
    EXPECT_EQ(CipherSchemeOf("leAES128"), "aes128cbc");
    EXPECT_EQ(CipherSchemeOf("leAES256"), "aes256cbc");
    EXPECT_EQ(CipherSchemeOf("leRC4"), "rc4");
    EXPECT_EQ(CipherSchemeOf("leBlowfish"), "");
}

TEST(QueryTest, ValuesRenderAsLosslessText) {
    test::TempDir dir;
    // The column has no declared type, so SQLite stores each value as it is written: 3.0 stays a
    // floating point number and is shortened to "3" only when read as text.
    test::MakeDatabase(dir.File("v.db"),
                       "CREATE TABLE v(x);"
                       "INSERT INTO v VALUES (9223372036854775807), (-5), (0.1), (3.0), (1e300),"
                       "(2.5e-10), ('text ''q'''), (NULL), (x'00FF10'), ('');");
    TSqliteConnection conn;
    conn.database = dir.File("v.db");
    conn.Open();
    TSqliteQuery q(conn);
    q.Open("SELECT x FROM v");
    std::vector<std::string> values;
    for (; !q.Eof(); q.Next()) values.push_back(q.AsString(0));
    // NULL and the empty string both become empty text, so IsNull is needed to tell them apart.
    // The blob comes back as its raw bytes; its expected value needs the explicit length 3,
    // because a C string would end at the leading zero byte.
    const std::vector<std::string> expected = {
        "9223372036854775807",          "-5", "0.1", "3", "1e+300", "2.5e-10", "text 'q'", "",
        std::string("\x00\xFF\x10", 3), ""};
    EXPECT_EQ(values, expected);
    // Parsing the text must give back exactly the same double. 1/3 needs the full number of
    // digits, and 5e-324 is the smallest double above zero.
    for (const auto& v : {0.1, 1.0 / 3, 123456789.123456789, 5e-324})
        EXPECT_EQ(std::strtod(FormatDouble(v).c_str(), nullptr), v);

    q.Open("SELECT x AS renamed FROM v WHERE x IS NULL");
    EXPECT_EQ(q.FieldName(0), "renamed");
    EXPECT_TRUE(q.IsNull(0));
    // Fields are found by the name the query gives them, and upper or lower case does not matter.
    EXPECT_EQ(q.FieldIndex("RENAMED"), 0);
    EXPECT_EQ(ErrorOf([&] { q.Open("SELECT nope FROM v"); }), "no such column: nope");
}

// FirstWritingStatement returns the text of the first statement that would change the database, or
// an empty string if there is none.
TEST(QueryTest, WritingStatementsAreFoundWithoutRunningThem) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("w.db"), "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    TSqliteConnection conn;
    conn.database = dir.File("w.db");
    conn.Open();
    // The kind of statement decides, not whether it yields rows: insert with returning gives rows
    // and still counts as writing. Later statements of a script are looked at too, and the blanks
    // before "drop table t" are left out of the result.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from t", ""},
        {"with c(i) as (select 1) select * from c, t", ""},
        {"select 1; select 2;", ""},
        {"insert into t values (5) returning x", "insert into t values (5) returning x"},
        {"select * from t;  drop table t", "drop table t"},
        {"update t set x = 2", "update t set x = 2"},
        {"select * from t; select nope from", ""},  // does not compile: running it changes nothing
    };
    for (const auto& [sql, writing] : cases) EXPECT_EQ(conn.FirstWritingStatement(sql), writing) << sql;
    TSqliteQuery q(conn);
    q.Open("SELECT count(*), max(x) FROM t");
    // One row with the value 1 is the starting state. The insert would have made this 2/5 and the
    // update 1/2.
    EXPECT_EQ(q.AsString(0) + "/" + q.AsString(1), "1/1") << "nothing ran";
    q.Close();
    q.Open("SELECT name FROM sqlite_schema WHERE name = 't'");
    EXPECT_FALSE(q.Eof());
}

// A script is run statement by statement without a transaction around it, so what came before the
// failure stays written.
TEST(ExecutorTest, ScriptStopsAtTheFirstFailingStatement) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("s.db"), "CREATE TABLE log(v TEXT);");
    TSqliteConnection conn;
    conn.database = dir.File("s.db");
    conn.Open();
    TUniSqlExecutor exec;
    exec.SetConnection(&conn);
    // The semicolon inside 'a;b' belongs to the text, and the comment between the statements must
    // not disturb the split.
    EXPECT_TRUE(exec.Execute("INSERT INTO log VALUES ('a;b'); -- comment\n INSERT INTO log VALUES ('second');"));
    EXPECT_EQ(
        ErrorOf([&] {
            exec.Execute(
                "INSERT INTO log VALUES ('one'); INSERT INTO missing VALUES (1); INSERT INTO log VALUES ('three');");
        }),
        "no such table: missing");
    TSqliteQuery q(conn);
    q.Open("SELECT group_concat(v, '|') FROM log");
    // 'one' stays although the next statement failed, and 'three' is missing because the script
    // ended there.
    EXPECT_EQ(q.AsString(0), "a;b|second|one");
    // Each statement gets its own log entry, with its closing semicolon, not one entry for the
    // whole script.
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\tINSERT INTO log VALUES ('one');"), std::string::npos);
}

TEST(HelperTest, SqliteDialect) {
    TSqliteDBHelper h;
    // Brackets are the normal quoting, and a name already in them is left alone. A name that has a
    // bracket inside cannot use them and gets double quotes, with inner ones doubled: q"] becomes
    // "q""]".
    const std::pair<const char*, const char*> names[] = {
        {"a b", "[a b]"}, {"[a b]", "[a b]"}, {"x[1]", "\"x[1]\""},  {"[a]b]", "\"[a]b]\""},
        {"T", "[T]"},     {"a]b", "\"a]b\""}, {"q\"]", "\"q\"\"]\""}};
    for (const auto& [in, out] : names) EXPECT_EQ(h.QuoteName(in), out) << in;
    // Only the inner apostrophes are doubled; the caller puts the surrounding quotes.
    EXPECT_EQ(h.QuoteString("it's"), "it''s");
    EXPECT_EQ(h.LimitSQL("select * from [t] limit 5", 100), "select * from [t] limit 5 limit 100");
    // A schema of blanks counts as none, and the table name is trimmed before it is quoted.
    EXPECT_EQ(h.QualifiedName(" ", " T "), "[T]");
    EXPECT_EQ(h.QualifiedName("main", "T"), "[main].[T]");
    EXPECT_EQ(h.QuoteNameList({"a", "b c"}), "[a],[b c]");
    EXPECT_EQ(h.GetConnectionTestSQL(), "");
    EXPECT_EQ(h.GetStringToDateFunction("x", "y"), "");
    // The builder asks this source for the value of each column by its index, so the caller
    // chooses between parameters and literals. Here the answers are :p0 and :p1.
    struct Values : TUpsertValuesSource {
        std::string GetValueExpression(int i) override { return ":p" + std::to_string(i); }
    } values;
    // The key column given as "id" does not show up in the statement: SQLite finds the row to
    // replace by the table's own unique keys. Replacing deletes the old row, so columns that are
    // not listed do not keep their values.
    EXPECT_EQ(h.BuildUpsertSQL("", "t", {"id", "name"}, "id", values),
              "INSERT OR REPLACE INTO [t] ([id],[name])\r\nVALUES (:p0,:p1)");
}

TEST(FactoryTest, ClassesByQualifiedName) {
    // A class is looked up as unit name, dot, class name, both built from the normalized type:
    // "SQLite" becomes "Sqlite" first.
    EXPECT_EQ(TDBObjectFactory::QualifiedClassName("SQLite", "DBHelper"), "USqliteDBHelper.TSqliteDBHelper");
    EXPECT_EQ(TDBObjectFactory::NormalizeTypeName("Microsoft SQL Server"), "MsSql");
    EXPECT_EQ(TDBObjectFactory::NormalizeTypeName("PostgreSQL"), "Postgres");
    EXPECT_EQ(TDBObjectFactory::NormalizeTypeName("Oracle"), "Oracle");
    EXPECT_EQ(TDBObjectFactory::ProviderNameOf("Sqlite"), "SQLite");
    EXPECT_EQ(TDBObjectFactory::ProviderNameOf("MsSql"), "SQL Server");

    TDBObjectFactory factory("Sqlite");
    EXPECT_EQ(factory.GetDBType(), "Sqlite");
    EXPECT_EQ(factory.GetConnection().providerName, "SQLite");
    EXPECT_EQ(factory.GetConnection().Option("Direct"), "True");
    EXPECT_EQ(factory.GetConnection().Option("NativeDate"), "False");
    // Making a factory prepares the connection with its provider and options but does not open it,
    // so no database file is needed here.
    EXPECT_FALSE(factory.GetConnection().Connected());
    EXPECT_EQ(factory.GetDictionary().ClassName(), "TSqliteDBDictionary");

    // No Oracle classes are registered in the tests, so the constructor fails at the provider
    // class. The same message also goes to the log as an error.
    EXPECT_EQ(ErrorOf([] { TDBObjectFactory f("Oracle"); }),
              "Can not find class type: OracleUniProvider.TOracleUniProvider");
    EXPECT_NE(TDebugHelper::GetLogText().find("[error]\tCan not find class type: OracleUniProvider.TOracleUniProvider"),
              std::string::npos);
    // Registers a dictionary under the name of a helper, to show that the type of a created object
    // is checked. The entry is not removed afterwards, so its made-up type name must not clash
    // with one that other tests use.
    TClassRegistry::Register("UWrongDBHelper.TWrongDBHelper", [] { return std::make_unique<TSqliteDBDictionary>(); });
    EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateHelper("Wrong"); }),
              "Cast Error: TObject to TDBHelper, Real type: TSqliteDBDictionary");
}

// Only the key's value is replaced; quotes, spacing and the rest of the statement stay as typed,
// so the log remains readable.
TEST(SqliteConnection, KeysAreMaskedInLoggedStatements) {
    // The pairs cover quoted and bare values, a doubled quote inside the value, a key in a file
    // URI and line breaks around the words. "primary key (id)" and "monkey" must come through
    // unchanged, since neither one sets a key.
    const std::pair<std::string, std::string> cases[] = {
        {"PRAGMA key = 'se''cret';", "PRAGMA key = '***';"},
        {"pragma rekey=\"new\"", "pragma rekey=\"***\""},
        {"pragma hexkey=0A1B; select 1", "pragma hexkey=***; select 1"},
        {"ATTACH 'b.db' AS b KEY 'pw'", "ATTACH 'b.db' AS b KEY '***'"},
        {"attach 'file:b.db?cipher=sqlcipher&key=pw&legacy=4' as b",
         "attach 'file:b.db?cipher=sqlcipher&key=***&legacy=4' as b"},
        {"create table t(id integer primary key (id), monkey text)",
         "create table t(id integer primary key (id), monkey text)"},
        {"PRAGMA\n  key\r\n  =\n  'pw'", "PRAGMA\n  key\r\n  =\n  '***'"},
        {"PRAGMA key('pw')", "PRAGMA key('***')"},
        {"ATTACH 'b.db' AS b KEY x'0102'", "ATTACH 'b.db' AS b KEY x'***'"},
        {"ATTACH 'b.db' AS b\nKEY\n'pw'", "ATTACH 'b.db' AS b\nKEY\n'***'"},
    };
    for (const auto& [sql, masked] : cases) EXPECT_EQ(MaskSqlKeys(sql), masked) << sql;
    // An error quoting the token it stopped at: the key value of the statement it came from.
    EXPECT_EQ(MaskSqlKeysIn("unrecognized token: \"0A1B\"", "pragma hexkey = 0A1B x; pragma key='0A1B'"),
              "unrecognized token: \"***\"");
    // Here the quoted token is the x after the key value, not the key, so the message stays whole.
    EXPECT_EQ(MaskSqlKeysIn("near \"x\": syntax error", "pragma hexkey = 0A1B x"), "near \"x\": syntax error");
}

TEST(SqliteConnection, ClosingLeavesAWriteAheadLogAsItWas) {
    // Rows still only in the log: a reader must neither move them into the database file nor
    // remove the log; a connection that only reads refuses to write.
    for (const bool readOnly : {false, true}) {
        test::TempDir dir;
        const std::string file = dir.File("w.db");
        test::MakeWalDatabase(file, "CREATE TABLE t(a);", "INSERT INTO t VALUES (1);", true);
        // Both files are read before the connection opens, as they stand with the row still in the
        // log.
        const std::string db = test::ReadText(file), wal = test::ReadText(file + "-wal");
        ASSERT_FALSE(wal.empty());

        TSqliteConnection conn;
        conn.database = file;
        conn.readOnly = readOnly;
        OpenWithPassword(conn, "");
        EXPECT_EQ(QueryOne(conn, "SELECT count(*) FROM t"), "1");
        TUniSqlExecutor exec;
        exec.SetConnection(&conn);
        const std::string error = ErrorOf([&] { exec.Execute("INSERT INTO t VALUES (2)"); });
        // The insert must fail exactly when the connection is read-only.
        EXPECT_EQ(error.empty(), !readOnly) << error;
        // SQLite normally moves the log into the database and deletes it when the last connection
        // closes, so the files can be judged only after this call.
        conn.Close();
        // A write goes into the log, which stays: the database file is as it was either way.
        EXPECT_TRUE(test::ReadText(file) == db) << "the database file changed";
        ASSERT_TRUE(std::filesystem::exists(file + "-wal")) << "the log was checkpointed and removed";
        // With a writable connection the insert was added to the log, so the log can be compared
        // only in the read-only round.
        if (readOnly) {
            EXPECT_TRUE(test::ReadText(file + "-wal") == wal) << "the log changed";
        }
    }
}
