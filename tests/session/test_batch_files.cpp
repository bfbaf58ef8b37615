// Batch files: the names beside a session, the checks, the script's exact text and modes, the
// logon settings in the session file, and the script run as cron runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/UMyIniFile.h"
#include "db/DbTestUtil.h"
#include "db/ULogonOption.h"
#include "session/UBatchOptions.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"

using namespace mt;
using test::ErrorOf;

namespace {

// Keeps the nine permission bits alone, so the result compares directly with an octal literal such
// as 0600; the file type that stat also puts into st_mode drops out.
unsigned Mode(const std::string& file) {
    // Zeroed first, so a file that cannot be read by stat yields mode 0, which equals neither of
    // the modes expected below.
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 0777;
}

// A program that prints each of its arguments on a line of its own.
std::string ArgumentPrinter(const test::TempDir& dir) {
    const std::string file = dir.File("args.sh");
    // The quoted "$@" hands each argument over whole, blanks included, and printf with %s prints
    // backslashes as they are, where some shells' echo would interpret them.
    test::WriteText(file, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
    // The batch script starts this file directly by its path, so it needs the execute bit.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

}  // namespace

TEST(BatchFiles, NamesChecksAndMaskedOptions) {
    // Only the file name's own extension gives way: folders that look like it stay as they are.
    const struct {
        // One row holds the session name as input and the two names expected from it.
        const char *session, *log, *batch;
    } names[] = {
        {"/data/s/a.uld", "/data/s/a.log", "/data/s/a.sh"},
        {"/data/my.uld files/a.uld", "/data/my.uld files/a.log", "/data/my.uld files/a.sh"},
        {"/x.uld/b.uld", "/x.uld/b.log", "/x.uld/b.sh"},
        {"/s/a.uld.uld", "/s/a.uld.log", "/s/a.uld.sh"},
        {"/s.ulq/plain", "/s.ulq/plain.log", "/s.ulq/plain.sh"},
        {"rel/q.ulq", "rel/q.log", "rel/q.sh"},
    };
    for (const auto& n : names) {
        std::string log, batch;
        // Both results come back through reference arguments. A name without a known extension,
        // such as "/s.ulq/plain", gets the new one appended, and of "a.uld.uld" the last ".uld"
        // alone is replaced.
        TBatchOptions::DeriveNames(n.session, log, batch);
        EXPECT_EQ(log, n.log) << n.session;
        EXPECT_EQ(batch, n.batch) << n.session;
    }

    test::TempDir dir;
    TSqliteDBLogonOption source;
    TLogonBatchOptions options;
    // The options hold a pointer to the logon option, so each database name put into source below
    // is what the next Check sees. The source must outlive the options' use.
    options.sourceOption = &source;
    struct Case {
        std::string database, session, log, batch, message;
    };
    const std::string db = dir.File("d.db");
    // The database has to exist on disk, because Check tells an empty name from a name without a
    // file. With a real one in place the later rows get past that test to the three file names.
    test::MakeDatabase(db, "create table t(x);");
    // Each row has exactly one thing wrong, so the message shows which test refused it. The texts
    // are compared character for character.
    const Case cases[] = {
        {"", "s", "l", "b", "Please choose Sqlite file."},
        {dir.File("missing.db"), "s", "l", "b", "File " + dir.File("missing.db") + " not exists."},
        {db, "", "l", "b", "Please enter sessoin file name."},
        {db, "s", "", "b", "Please enter log file name."},
        {db, "s", "l", "", "Please enter batch file name."},
    };
    // One options object serves all rows. Every field is set again each time, so nothing is left
    // over from the row before.
    for (const Case& c : cases) {
        source.database = c.database;
        options.sessionFileName = c.session;
        options.logFileName = c.log;
        options.batchFileName = c.batch;
        EXPECT_FALSE(options.Check()) << c.message;
        EXPECT_EQ(options.message, c.message);
    }
    // After the last row the batch name was the one thing missing, so filling it makes Check pass.
    // The names "s", "l" and "b" belong to no file made here: Check wants them filled, not
    // existing.
    options.batchFileName = "b";
    EXPECT_TRUE(options.Check());

    source.password = "pa\"ss";
    EXPECT_EQ(MaskPasswordOption(" sqlite_database=\"/d.db\" sqlite_password=\"secret\" sqlite_unicode=\"True\""),
              " sqlite_database=\"/d.db\" sqlite_password=\"******\" sqlite_unicode=\"True\"");
    // An empty password gets the same six asterisks as a filled one, so the masked text shows
    // neither the length nor whether there was a password at all.
    EXPECT_EQ(MaskPasswordOption(" sqlite_password=\"\""), " sqlite_password=\"******\"");
}

// The exact text is compared once; after that a real shell runs the script, because what counts is
// the arguments the program receives, not how the quoting looks.
TEST(BatchFiles, ScriptQuotesEveryPathForTheShell) {
    EXPECT_EQ(TBatchOptions::BatchFileText("/opt/mt/marrowtab", "session", "/s/a.uld", "/s/a.log"),
              "#!/bin/sh\n'/opt/mt/marrowtab'  session='/s/a.uld' logfile='/s/a.log'\n");
    test::TempDir dir;
    const std::string printer = ArgumentPrinter(dir);
    // Each path aims at another part of shell syntax: blanks, both kinds of quotes, variable and
    // command substitution, letters outside ASCII, and a backslash with a wildcard.
    const std::string awkward[] = {"/tmp/my sessions/a b.uld", "/tmp/it's \"here\"/a.uld", "/tmp/$HOME/`id`/$(id).uld",
                                   "/tmp/Übersicht/año – 2026.uld", "/tmp/back\\slash/*.uld"};
    for (const std::string& session : awkward) {
        const std::string script = dir.File("run.sh");
        // The session path also serves as the start of the log path, so both arguments go through
        // the quoting. The same script file is overwritten for each path.
        test::WriteText(script, TBatchOptions::BatchFileText(printer, "session", session, session + ".log"));
        // The shell gets the script as its argument, so the script itself needs no execute bit
        // here.
        const test::ProcessResult run = test::RunProcess("/bin/sh", {script});
        EXPECT_EQ(run.exitCode, 0);
        // Any splitting or expansion would change the printed lines. Without quotes "/tmp/my
        // sessions/a b.uld" would arrive as three arguments: "session=/tmp/my", "sessions/a" and
        // "b.uld".
        EXPECT_EQ(run.output, "session=" + session + "\nlogfile=" + session + ".log\n") << session;
    }
}

TEST(BatchFiles, MadeScriptRunsTheSessionUnderCronsEnvironment) {
    test::TempDir dir;
    // The blank would split an unquoted path, and "$1" would vanish from it, since the script is
    // started without arguments.
    const std::string folder = dir.File("my exports $1");
    std::filesystem::create_directories(folder);
    const std::string db = folder + "/shop.db";
    test::MakeDatabase(db,
                       "create table people(id integer, name text);"
                       "insert into people values (1, 'Ann'), (2, 'Zoë');");
    const std::string session = folder + "/people.uld";
    // The session starts without a [SourceDB] section; CreateBatchFile has to add the logon
    // settings that the program needs when it runs alone.
    test::WriteText(session,
                    "[Unload]\nConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\n"
                    "SourceTable=people\nDestFile=" +
                        folder + "/people.xlsx\nFileType=Xlsx (Excel 2007)\n");
    TSqliteDBLogonOption source;
    source.database = db;
    source.password = "not-in-the-script";
    TLogonBatchOptions options;
    options.sourceOption = &source;
    options.program = MARROWTAB_BIN;
    options.sessionFileName = session;
    // Puts people.log and people.sh beside the session, which fills the last two names that Check
    // asks for.
    TBatchOptions::DeriveNames(session, options.logFileName, options.batchFileName);
    ASSERT_TRUE(options.Check()) << options.message;
    options.CreateBatchFile();

    // The script must be executable, and both it and the session that received the logon settings
    // are closed to group and others.
    EXPECT_EQ(Mode(options.batchFileName), 0700u);
    EXPECT_EQ(Mode(session), 0600u);
    const std::string script = test::ReadText(options.batchFileName);
    EXPECT_EQ(script.find("not-in-the-script"), std::string::npos);
    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("SourceDB", "Database", ""), db);
    // Adding the logon section must leave the keys that were already in the session untouched.
    EXPECT_EQ(ini.ReadString("Unload", "SourceTable", ""), "people");
    EXPECT_EQ(test::ReadText(session).find("not-in-the-script"), std::string::npos);

    // The password above does not open a plain file: log on with none, as a plain database needs.
    source.password.clear();
    // The second call works over the files of the first and replaces the stored logon, so the
    // script can be made again after a change.
    options.CreateBatchFile();
    // With -i the environment is emptied, leaving the short PATH that cron gives its jobs. The
    // script is started by its own path, so its first line and its execute bit are tested too.
    const test::ProcessResult run =
        test::RunProcess("/usr/bin/env", {"-i", "HOME=" + dir.Path(), "PATH=/usr/bin:/bin", options.batchFileName});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Cron mails whatever a job prints, so a good run must stay silent and leave its report in the
    // log.
    EXPECT_EQ(run.output, "");
    EXPECT_NE(test::ReadText(options.logFileName).find("End Convert"), std::string::npos);
    const std::vector<std::string> cells = test::ReadXlsxWithOpenpyxl(folder + "/people.xlsx");
    // An entry is cell, type and value, parted by tabs. Row 1 holds the column names, so the
    // second record's name stands in B3.
    EXPECT_NE(std::find(cells.begin(), cells.end(), "B3\ts\t'Zoë'"), cells.end());
}

TEST(BatchFiles, NamesAndValuesWithLineBreaksAreRefusedBeforeAnythingIsWritten) {
    test::TempDir dir;
    const std::string db = dir.File("d.db");
    test::MakeDatabase(db, "create table t(x);");
    // Written raw after "Database=", this path would end its line at "a" and add a second Database
    // line and a Password line. The file really exists, so Check accepts it and the refusal has to
    // come from the write.
    const std::string twisted = dir.File("a\nDatabase=d.db\nPassword=x");
    test::MakeDatabase(twisted, "create table t(x);");
    const std::string session = dir.File("s.uld");
    const std::string before = "[Unload]\nSourceTable=t\n";

    struct Case {
        std::string database, session, log, batch, message;
    };
    // The three file names share this ending; the rows below put the kind of name in front.
    const std::string named =
        " holds a line break (CR or LF), which a batch file cannot pass on. Please choose a name "
        "without one.";
    // CR and LF are refused alone and together, in each of the three file names. The last row has
    // plain file names and a broken database path, so it gets as far as the INI write, whose
    // message names key and section.
    const Case cases[] = {
        {db, session, dir.File("s.log"), dir.File("s\n* * * * * touch x.sh"), "The batch file name" + named},
        {db, session, dir.File("s.log"), dir.File("s\r.sh"), "The batch file name" + named},
        {db, session, dir.File("s\r\n.log"), dir.File("s.sh"), "The log file name" + named},
        {db, dir.File("s\n.uld"), dir.File("s.log"), dir.File("s.sh"), "The session file name" + named},
        {twisted, session, dir.File("s.log"), dir.File("s.sh"),
         "Cannot write \"Database\" in section [SourceDB] of " + session +
             ": the value holds a line break (CR or LF), which an INI file cannot store."},
    };
    for (const Case& c : cases) {
        // The session is written anew for each row, so a change made in one row cannot hide in the
        // next.
        test::WriteText(session, before);
        TSqliteDBLogonOption source;
        source.database = c.database;
        TLogonBatchOptions options;
        options.sourceOption = &source;
        options.program = "/opt/mt/marrowtab";
        options.sessionFileName = c.session;
        options.logFileName = c.log;
        options.batchFileName = c.batch;
        // Check lets these names through; the refusal tested here is the one in CreateBatchFile.
        ASSERT_TRUE(options.Check()) << options.message;
        EXPECT_EQ(ErrorOf([&] { options.CreateBatchFile(); }), c.message);
        EXPECT_EQ(test::ReadText(session), before) << "no SourceDB section, not even in part";
        EXPECT_FALSE(std::filesystem::exists(c.batch));
        // Dropping the CR from "s\r.sh" would give this plain name, so its absence shows that the
        // name was refused and not repaired.
        EXPECT_FALSE(std::filesystem::exists(dir.File("s.sh")));
    }
}

TEST(BatchFiles, AScriptCanReadThePasswordFromAPrivateFileInstead) {
    // The extension is looked for in the file name, so the dot in the folder "a.b" stays.
    EXPECT_EQ(TBatchOptions::DerivePasswordFileName("/s/a.b/orders.uld"), "/s/a.b/orders.password");
    // A single quote inside the path closes the quoted text, adds an escaped quote and opens it
    // again. The fifth argument adds the password_file option, which the call with four arguments
    // leaves out.
    EXPECT_EQ(TBatchOptions::BatchFileText("/opt/mt/marrowtab", "session", "/s/a.uld", "/s/a.log", "/s/it's.password"),
              "#!/bin/sh\n'/opt/mt/marrowtab'  session='/s/a.uld' logfile='/s/a.log' "
              "password_file='/s/it'\\''s.password'\n");

    test::TempDir dir;
    const std::string db = dir.File("shop.db");
    const std::string secret = "file secret";
    // The database is encrypted, so the run below can succeed only if the program really gets the
    // password from the file. The blank in it shows that the line is taken whole.
    test::MakeDatabase(db, "create table people(id integer); insert into people values (1), (2);", "chacha20", secret);
    const std::string session = dir.File("people.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\nSourceTable=people\nDestFile=" +
                                 dir.File("people.xlsx") + "\nSheetName=P\n");
    TSqliteDBLogonOption source;
    source.database = db;
    source.password = secret;
    TLogonBatchOptions options;
    options.sourceOption = &source;
    options.program = MARROWTAB_BIN;
    options.sessionFileName = session;
    TBatchOptions::DeriveNames(session, options.logFileName, options.batchFileName);
    // A filled name here makes CreateBatchFile put the password into that file and leave it out of
    // the session.
    options.passwordFileName = TBatchOptions::DerivePasswordFileName(session);
    // One left readable by others is narrowed before the password goes in.
    test::WriteText(options.passwordFileName, "old\n");
    // With replace the mode becomes exactly 0644, whatever the file was created with.
    std::filesystem::permissions(options.passwordFileName, std::filesystem::perms(0644),
                                 std::filesystem::perm_options::replace);
    ASSERT_TRUE(options.Check()) << options.message;
    options.CreateBatchFile();

    EXPECT_EQ(source.password, secret) << "the option keeps its password";
    EXPECT_EQ(Mode(options.passwordFileName), 0600u);
    // The old content is gone: the file holds the password and one line end, nothing more.
    EXPECT_EQ(test::ReadText(options.passwordFileName), secret + "\n");
    // The default "none" would come back if the key were missing, so the empty result means that
    // the key is there without a value.
    EXPECT_EQ(TIniFile(session).ReadString("SourceDB", "Password", "none"), "");
    EXPECT_EQ(TIniFile(session).ReadString("SourceDB", "Database", ""), db);
    const std::string script = test::ReadText(options.batchFileName);
    EXPECT_NE(script.find(" password_file='" + options.passwordFileName + "'"), std::string::npos) << script;
    EXPECT_EQ(script.find(secret), std::string::npos);

    const test::ProcessResult run =
        test::RunProcess("/usr/bin/env", {"-i", "HOME=" + dir.Path(), "PATH=/usr/bin:/bin", options.batchFileName});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    const std::vector<std::string> cells = test::ReadXlsxWithOpenpyxl(dir.File("people.xlsx"));
    // The column name is in row 1 and the ids 1 and 2 follow, so the second id is the number in
    // A3.
    EXPECT_NE(std::find(cells.begin(), cells.end(), "A3\tn\t2"), cells.end());
    EXPECT_EQ(test::ReadText(options.logFileName).find(secret), std::string::npos);

    // Without a password file the session keeps the password in its saved form, as before.
    options.passwordFileName.clear();
    options.CreateBatchFile();
    EXPECT_NE(TIniFile(session).ReadString("SourceDB", "Password", ""), "");
    // The script is written again as well, without the option that pointed to the password file.
    EXPECT_EQ(test::ReadText(options.batchFileName).find("password_file"), std::string::npos);
}
