/*
 * Exercises the SQLite logon settings and the logons made from them. A settings object is saved to
 * the registry or to a section of a session file, the raw stored values are inspected, and a
 * second object loads them back; command-line arguments are a third source. The stores differ on
 * passwords: the registry keeps one only when the matching save mark is on, the session file keeps
 * it regardless. The logon tests go on from a section or arguments to an open connection, then log
 * off, reconnect and check the text of each failure. The two tests that save to the registry share
 * one key and delete it first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/UMyIniFile.h"
#include "base/UPasswordCipher.h"
#include "base/URegistry.h"
#include "db/DbTestUtil.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

namespace {
// Each saved connection is a subkey below this key; the name of the last one used is a value on
// the key itself.
const std::string kListKey = "Software\\Nimbrel\\SqliteList";
}  // namespace

TEST(LogonOptionTest, RegistryRoundTripAndList) {
    // The list is compared whole further down, so an entry left by an earlier run would fail the
    // test.
    TRegistry().DeleteKey(kListKey);
    TSqliteDBLogonOption saved;
    saved.database = "C:\\data\\a.db";
    saved.password = "pw";
    saved.savePassword = true;
    saved.useUnicode = "True";
    saved.SaveToRegistry("C:\\data\\a.db");
    saved.WriteLastConnection("C:\\data\\a.db", "");

    TRegistry reg;
    const std::string sub = kListKey + "\\C://data//a.db";
    EXPECT_EQ(reg.ReadString(sub, "Password"), EncryptPassword("pw"));
    EXPECT_EQ(reg.ReadInteger(sub, "PasswordEncrypted"), 1);
    EXPECT_EQ(reg.ReadInteger(sub, "Save Password"), 1);
    EXPECT_EQ(reg.ReadString(sub, "Database"), "C:\\data\\a.db");
    EXPECT_EQ(reg.ReadString(kListKey, "LastServer"), "C:\\data\\a.db");
    // SSH values are written only for a connection that uses SSH, which this one does not.
    EXPECT_FALSE(reg.ValueExists(sub, "SSHHost"));

    TSqliteDBLogonOption loaded;
    loaded.LoadFromRegistry("C:\\data\\a.db");
    EXPECT_EQ(loaded.database, "C:\\data\\a.db");
    EXPECT_EQ(loaded.password, "pw");
    EXPECT_TRUE(loaded.savePassword);
    EXPECT_EQ(loaded.useUnicode, "True");
    EXPECT_EQ(loaded.ReadLastConnection(""), "C:\\data\\a.db");

    // Save Password off: the registry keeps no password.
    saved.savePassword = false;
    // Saving over the same entry has to blank the password left by the first save; merely skipping
    // the write would keep it in the registry.
    saved.SaveToRegistry("C:\\data\\a.db");
    EXPECT_EQ(reg.ReadString(sub, "Password"), "");

    // Older entries: "_$slash$_" separators, and a password without the encrypted flag.
    reg.WriteString(kListKey + "\\D:_$slash$_old.db", "Password", "plain text");
    // A subkey that is no connection: the list must leave it out. The names it does return have
    // both separator forms turned back into backslashes.
    reg.WriteString(kListKey + "\\LastTime", "x", "y");
    EXPECT_EQ(loaded.ListSavedConnections(), (std::vector<std::string>{"C:\\data\\a.db", "D:\\old.db"}));
    TSqliteDBLogonOption old;
    // The stored name works as well as the plain one. Without a PasswordEncrypted value the
    // password is taken as it stands, not decrypted, and a missing UseUnicode gives "0".
    old.LoadFromRegistry("D:_$slash$_old.db");
    EXPECT_EQ(old.password, "plain text");
    EXPECT_EQ(old.useUnicode, "0");
}

TEST(LogonOptionTest, SessionFileSectionCarriesThePasswordWhateverSavePasswordSays) {
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    TSqliteDBLogonOption saved;
    saved.database = "/data/a.db";
    saved.password = "typed";
    saved.savePassword = false;
    saved.useUnicode = "true";
    saved.SaveToIni(file, "SourceDB");
    // The whole text is compared, so the order of the keys counts too. The value "true" is stored
    // as 1 and comes back as "True", whatever its case was before.
    EXPECT_EQ(test::ReadText(file),
              "[SourceDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=" + EncryptPassword("typed") +
                  "\nUseUnicode=1\nUseSSH=0\nDBType=Sqlite\nDatabase=/data/a.db\n");

    TSqliteDBLogonOption loaded;
    loaded.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(loaded.password, "typed");
    EXPECT_EQ(loaded.useUnicode, "True");
    EXPECT_EQ(loaded.database, "/data/a.db");
    EXPECT_FALSE(loaded.useSSH);

    // SSH settings are kept faithfully.
    saved.useSSH = true;
    saved.sshOption = {"gate.example", 2222, "me", false, "sshpw", false};
    saved.SaveToIni(file, "SourceDB");
    TMyIniFile ini(file);
    // The password is encrypted on writing even though both marks in sshOption are false.
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword", ""), EncryptPassword("sshpw"));
    loaded.LoadFromIni(file, "SourceDB");
    EXPECT_TRUE(loaded.useSSH);
    EXPECT_EQ(loaded.sshOption.host, "gate.example");
    EXPECT_EQ(loaded.sshOption.port, 2222);
    EXPECT_EQ(loaded.sshOption.password, "sshpw");
}

TEST(LogonOptionTest, SSHSettingsInBothStores) {
    TSqliteDBLogonOption saved;
    saved.database = "/data/a.db";
    saved.useSSH = true;
    saved.sshOption = {"gate.example", 2222, "me", false, "sshpw", false};
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    // Saved while the SSH save mark is still off. The file keeps that 0 next to the real password,
    // which is why its case below expects false and yet gets "sshpw".
    saved.SaveToIni(file, "SourceDB");
    EXPECT_EQ(test::ReadText(file),
              "[SourceDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=\nUseUnicode=0\nUseSSH=1\nDBType=Sqlite\n"
              "SSHHost=gate.example\nSSHPort=2222\nSSHUserName=me\nSSHSavePassword=0\nSSHPasswordEncrypted=1\n"
              "SSHPassword=" +
                  EncryptPassword("sshpw") + "\nDatabase=/data/a.db\n");

    TRegistry reg;
    reg.DeleteKey(kListKey);
    saved.SaveToRegistry("gate");
    const std::string sub = kListKey + "\\gate";
    // The names are compared in the order of writing. SSHPassword is among them although the save
    // mark is off: the value exists but is empty. Unlike the session file, the registry gets no
    // DBType.
    EXPECT_EQ(reg.GetValueNames(sub),
              (std::vector<std::string>{"Save Password", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH",
                                        "SSHHost", "SSHPort", "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted",
                                        "SSHPassword", "Database"}));
    EXPECT_EQ(reg.ReadString(sub, "SSHPassword"), "") << "the store keeps it only when Save Password says so";
    // Without this second save the settings store would have no SSH password to load in the cases
    // below.
    saved.sshOption.savePassword = true;
    saved.SaveToRegistry("gate");

    // One way of loading per store; apart from the save mark, both must give the same settings.
    struct Case {
        const char* store;
        std::function<void(TSqliteDBLogonOption&)> load;
        bool savePassword;
    };
    const Case cases[] = {
        {"session file", [&](TSqliteDBLogonOption& o) { o.LoadFromIni(file, "SourceDB"); }, false},
        {"settings store", [](TSqliteDBLogonOption& o) { o.LoadFromRegistry("gate"); }, true},
    };
    for (const auto& c : cases) {
        TSqliteDBLogonOption loaded;
        c.load(loaded);
        EXPECT_TRUE(loaded.useSSH) << c.store;
        EXPECT_EQ(loaded.sshOption.host, "gate.example") << c.store;
        EXPECT_EQ(loaded.sshOption.port, 2222) << c.store;
        EXPECT_EQ(loaded.sshOption.userName, "me") << c.store;
        EXPECT_EQ(loaded.sshOption.savePassword, c.savePassword) << c.store;
        // The mark tells how the store held the password; the loaded text itself is already
        // decrypted, as the next check shows.
        EXPECT_TRUE(loaded.sshOption.passwordEncrypted) << c.store;
        EXPECT_EQ(loaded.sshOption.password, "sshpw") << c.store;
        EXPECT_EQ(loaded.database, "/data/a.db") << c.store;
    }
}

TEST(LogonOptionTest, CommandLineValidateAndTexts) {
    TSqliteDBLogonOption o;
    // Names compare without case, values are trimmed, and the first of two equal names wins, so
    // "/second" is dropped. Arguments that are no logon setting, such as session, are passed over.
    o.LoadFromCmdLine(
        {"session=x.uld", "DATABASE= /tmp/a.db ", "password=pw", "sqlite_unicode=TRUE", "database=/second"});
    EXPECT_EQ(o.database, "/tmp/a.db");
    EXPECT_EQ(o.password, "pw");
    EXPECT_EQ(o.useUnicode, "true");
    // The sqlite_ names win over the plain ones wherever they stand. An empty sqlite_password
    // still counts as given, so "ignored" is not used. Unicode, absent this time, goes back to
    // "False" instead of keeping the earlier value.
    o.LoadFromCmdLine({"database=/fallback", "sqlite_database=/main.db", "sqlite_password=", "password=ignored"});
    EXPECT_EQ(o.database, "/main.db");
    EXPECT_EQ(o.password, "");
    EXPECT_EQ(o.useUnicode, "False");
    EXPECT_EQ(o.GetCmdLineText(), " sqlite_database=\"/main.db\" sqlite_password=\"\" sqlite_unicode=\"False\"");
    EXPECT_EQ(o.Describe(), "DBType: Sqlite, UseSSH: 0, UseUnicode: False");

    o.database = "";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.errorText, "Please choose Sqlite file.");
    o.database = "/no/such/x.db";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.errorText, "File /no/such/x.db not exists.");
    // Validate asks only whether the file exists, not whether it is a database; any file that is
    // present would do.
    o.database = "/bin/sh";
    EXPECT_TRUE(o.Validate());

    TSqliteConnection c;
    c.database = "/d/x.db";
    // The name is built from the connection passed in, not from the settings object, whose
    // database is still "/bin/sh". User, server and port appear once they are set.
    EXPECT_EQ(o.GetConnectionName(c), "/d/x.db");
    c.username = "u";
    c.server = "h";
    c.port = 5;
    EXPECT_EQ(o.GetConnectionName(c), "u@h:5:/d/x.db");
}

TEST(LogonTest, LogonFromSessionSectionAndCommandLineOpenEncryptedFiles) {
    test::TempDir dir;
    const std::string db = dir.File("enc.db");
    test::MakeDatabase(db, "CREATE TABLE t(v);", "aes256cbc", "pw 1");
    TSqliteDBLogonOption section;
    section.database = db;
    section.password = "pw 1";
    // SavePassword is off here, but a session file carries the password anyway, and the logon
    // below depends on it.
    section.SaveToIni(dir.File("s.uld"), "SourceDB");

    TDBObjectFactory factory("Sqlite");
    TDBLogon& logon = factory.GetLogon();
    EXPECT_TRUE(logon.LogonFromIni(dir.File("s.uld"), "SourceDB"));
    // The settings name no cipher; the logon finds it with the password alone.
    EXPECT_EQ(logon.Connection().CipherName(), "aes256cbc");
    EXPECT_EQ(logon.GetConnectionName(), db);
    logon.Logoff();
    EXPECT_FALSE(logon.Connection().Connected());
    EXPECT_TRUE(logon.EnsureConnected()) << "reopens with the settings it had";

    logon.Logoff();
    EXPECT_TRUE(logon.LogonFromCmdLine({"sqlite_database=" + db, "sqlite_password=pw 1"}));
    logon.Logoff();
    // With a wrong password the file's header does not decrypt to a SQLite header, so the engine
    // reports that it is no database. The rfind at position 0 tests that the message starts with
    // the given text.
    const std::string err = ErrorOf([&] { logon.LogonFromCmdLine({"database=" + db, "password=nope"}); });
    EXPECT_EQ(err.rfind("Can not via cmd login database " + db + ". ", 0), 0u) << err;
    EXPECT_NE(err.find("not a database"), std::string::npos) << err;
}

TEST(LogonTest, FailuresCarryTheirMessages) {
    test::TempDir dir;
    TDBObjectFactory factory("Sqlite");
    TDBLogon& logon = factory.GetLogon();
    // The section has no SSHPort, so the logon stops at the SSH step, before the database file
    // matters.
    test::WriteText(dir.File("ssh.uld"), "[SourceDB]\nDatabase=/x.db\nUseSSH=1\nSSHHost=h\n");
    const std::string ssh = ErrorOf([&] { logon.LogonFromIni(dir.File("ssh.uld"), "SourceDB"); });
    EXPECT_EQ(ssh.rfind("Can not via ini login database /x.db. At SSH connect: ", 0), 0u) << ssh;
    EXPECT_NE(ssh.find("no server port"), std::string::npos);

    // The file is absent and must not be created by the logon: the engine's own error has to come
    // through.
    test::WriteText(dir.File("missing.uld"), "[SourceDB]\nDatabase=" + dir.File("none.db") + "\n");
    EXPECT_EQ(ErrorOf([&] { logon.LogonFromIni(dir.File("missing.uld"), "SourceDB"); }),
              "Can not via ini login database " + dir.File("none.db") + ". unable to open database file");
    // After a failed logon this returns false where the logon calls raise.
    EXPECT_FALSE(logon.EnsureConnected());
    // The dialog is looked up by its class name, which is not registered in this test program.
    EXPECT_EQ(ErrorOf([&] { logon.LogonWithDialog(); }), "Can not find class type: USqliteLogonForm.TSqliteLogonForm");
}
