// The command line as a shell user meets it: the help forms, a lone session file name, warnings
// for arguments the run does not use, "~/" paths, the progress line on a terminal only, and a
// database another program holds locked.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/UStrUtils.h"
#include "cli/CliFixture.h"

using namespace mt;
using test::CliTest;
namespace fs = std::filesystem;

namespace {

// Holds a write lock on a database until destroyed: readers get "database is locked".
class WriteLock {
public:
    // BEGIN EXCLUSIVE takes the lock at once, while a plain BEGIN would put it off until a
    // statement reads or writes. No table has to be touched, so the database's contents stay as
    // they were.
    explicit WriteLock(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    // The transaction changed nothing, so COMMIT only gives the lock back. The lock lasts until
    // the end of the enclosing block, so a test declares it after preparing its files and before
    // the run that should meet it.
    ~WriteLock() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class CliShellTest : public CliTest {
protected:
    // The text holds the conversion keys alone, with no section header and no logon, unlike the
    // sessions other tests write out whole. The tests use the returned string as the path of the
    // session file.
    std::string TableSession(const std::string& name, const std::string& table, const std::string& dest) {
        return Session(name,
                       "ConvertType=TableToExcel\nSourceTable=" + table + "\nDestFile=" + dest + "\nSheetName=S\n");
    }
};

TEST_F(CliShellTest, HelpFormsAgree) {
    const auto h = Run({"-h"});
    const auto help = Run({"--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_EQ(h.output, help.output);
    EXPECT_TRUE(Contains(h.output, "Usage: marrowtab name=value ...")) << h.output;
    EXPECT_TRUE(Contains(h.output, "SESSIONFILE")) << h.output;
    // An 80-column terminal shows it unwrapped, and it leads on to the man pages.
    std::size_t lines = 0;
    // p is the start of a line and e its end. Stepping to e + 1 skips the line break, so a final
    // break adds no empty line: "a\nb\n" gives p = 0, then 2, then 4, which is the size, and two
    // lines are counted.
    for (std::size_t p = 0, e; p < h.output.size(); p = e + 1, ++lines) {
        e = h.output.find('\n', p);
        // For a last line without a break, e becomes the size and the next p lies beyond it, which
        // ends the loop.
        if (e == std::string::npos) e = h.output.size();
        EXPECT_LE(e - p, 80u) << "line " << lines + 1 << ": " << h.output.substr(p, e - p);
    }
    // The width check above would pass on empty output too, so this demands that there was
    // something to measure.
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(h.output.back(), '\n');
    // The blank after the name matters: without it the mention of marrowtab-session would satisfy
    // this check as well.
    EXPECT_TRUE(Contains(h.output, "man marrowtab ")) << h.output;
    EXPECT_TRUE(Contains(h.output, "man marrowtab-session ")) << h.output;
}

TEST_F(CliShellTest, HelpAndVersionAnywherePrintAndRunNothing) {
    const std::string session = TableSession("h.uld", "shop_a", dir.File("h.xlsx"));
    // The texts to compare with come from the program itself, each asked for alone. The cases
    // below then show that other arguments around the option change nothing.
    const std::string usage = Run({"--help"}).output;
    const std::string version = Run({"--version"}).output;
    // rfind with position 0 can match only at the very start, so this means "begins with". It is
    // an ASSERT because every version case below relies on this text.
    ASSERT_EQ(version.rfind("Marrowtab ", 0), 0u) << version;
    struct Case {
        std::vector<std::string> args;
        // A reference to usage or version above, both of which outlive the array.
        const std::string& output;
    };
    // Where both options are given, the first one decides: "--help", "--version" prints the usage,
    // while "-V", "--help" prints the version. A session, a log name or a missing SQL file before
    // them makes no difference.
    const Case cases[] = {
        {{session, "--help"}, usage},
        {{"session=" + session, "logfile=" + dir.File("h.log"), "-h"}, usage},
        {{"--help", "--version"}, usage},
        {{session, "--version"}, version},
        {{"-V"}, version},
        {{"sql=" + dir.File("none.sql"), "-V", "--help"}, version},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.back();
        EXPECT_EQ(r.output, c.output) << c.args.back();
    }
    EXPECT_FALSE(fs::exists(dir.File("h.xlsx"))) << "nothing ran";
    EXPECT_FALSE(fs::exists(dir.File("h.log")));
}

TEST_F(CliShellTest, ALoneSessionFileRunsAndHomeRelativePathsResolve) {
    // Every name in the session file and on the command line starts with "~/".
    test::WriteText(dir.File("home.uld"),
                    "[Unload]\nConvertType=TableToExcel\nSourceTable=shop_a\nDestFile=~/out/home.xlsx\nSheetName=S\n"
                    "[SourceDB]\nDatabase=~/shop.db\n");
    // The files were written into the test's folder, so "~/" resolves only if the program's home
    // is that folder. The test does not make the "out" folder of DestFile itself.
    const auto r = Run({"~/home.uld", "logfile=~/run.log"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // Each entry is a cell's place, its type (s for text, n for number) and its value. Row 1 holds
    // the column names, so the two rows of shop_a land in rows 2 and 3.
    EXPECT_EQ(Cells(dir.File("out/home.xlsx")),
              (std::vector<std::string>{"SHEET\tS", "A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'A1'", "B2\tn\t5",
                                        "A3\ts\t'A2'", "B3\tn\t7"}));
    EXPECT_TRUE(fs::exists(dir.File("run.log")));
    EXPECT_FALSE(fs::exists(dir.File("~"))) << "no folder named ~ was made";
    EXPECT_FALSE(fs::exists(dir.File("Documents/Marrowtab"))) << "no bad-row folder without a bad row";

    // An absolute name works the same; a missing one is named, not taken for a logon.
    EXPECT_EQ(Run({TableSession("abs.uld", "shop_b", dir.File("abs.xlsx"))}).exitCode, 0);
    EXPECT_TRUE(fs::exists(dir.File("abs.xlsx")));
    const auto missing = Run({dir.File("none.uld")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Contains(missing.output,
                         "marrowtab: unknown argument '" + dir.File("none.uld") + "' ignored (no such session file)\n"))
        << missing.output;
}

TEST_F(CliShellTest, ArgumentsThatAreNoRunSayWhatWasNotUnderstood) {
    // "X.ULD" is no session file: extensions are compared with case, as for session=.
    test::WriteText(dir.File("X.ULD"), test::ReadText(TableSession("x.uld", "shop_a", dir.File("x.xlsx"))));
    // This file exists but has no session extension, so its warning carries no reason in brackets,
    // unlike a missing .uld or an upper-case .ULD.
    test::WriteText(dir.File("foo.txt"), "");
    const std::string hint = "marrowtab: nothing to run: give session=, workspace= or sql=; see marrowtab --help\n";
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // Each case expects its own warning followed by the hint. The last one shows that a database
    // alone is still nothing to run: a logon is given, but no work.
    const Case cases[] = {
        {{"-v"}, "marrowtab: unknown argument '-v' ignored\n" + hint},
        {{"help"}, "marrowtab: unknown argument 'help' ignored\n" + hint},
        {{dir.File("foo.txt")}, "marrowtab: unknown argument '" + dir.File("foo.txt") + "' ignored\n" + hint},
        {{dir.File("X.ULD")},
         "marrowtab: unknown argument '" + dir.File("X.ULD") + "' ignored (session file extensions are lower case)\n" +
             hint},
        {{"database=" + dir.File("shop.db"), "-v"}, "marrowtab: unknown argument '-v' ignored\n" + hint},
    };
    for (const auto& c : cases) {
        // The cases are const, so the log name goes onto a copy. All cases share the one log,
        // which is read only after the loop.
        auto args = c.args;
        args.push_back("logfile=" + dir.File("n.log"));
        const auto r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << c.args.front();
        EXPECT_EQ(r.output, c.output);
    }
    // The log keeps the logon's own line.
    EXPECT_TRUE(
        Contains(test::ReadText(dir.File("n.log")), "[error]\tCan not logon Source DB, no cmd params, no ini values."));
    // X.ULD holds a complete session that would write this workbook, so its absence shows that the
    // file was refused and not merely warned about.
    EXPECT_FALSE(fs::exists(dir.File("x.xlsx")));
}

TEST_F(CliShellTest, ASecondSessionFileIsRefused) {
    const std::string a = TableSession("a.uld", "shop_a", dir.File("a.xlsx"));
    const std::string b = TableSession("b.uld", "shop_b", dir.File("b.xlsx"));
    // Lone names and session= count together, in any mix. In the last case the second file does
    // not exist, yet the message is still the one about two sessions, not the one about a missing
    // file. Only the first element spells out its type; the others are built as the same vector
    // type.
    for (const auto& args : {std::vector<std::string>{a, b}, {"session=" + a, b}, {a, dir.File("none.uld")}}) {
        const auto r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(r.output, "marrowtab: one session file a run; use a workspace for several\n");
    }
    // The refusal comes before any conversion: even the first session named has not run.
    EXPECT_FALSE(fs::exists(dir.File("a.xlsx")));
    EXPECT_FALSE(fs::exists(dir.File("b.xlsx")));
}

TEST_F(CliShellTest, UnknownArgumentsAreNamedAndIgnored) {
    const std::string session = TableSession("w.uld", "shop_b", dir.File("w.xlsx"));
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // The warning gives only the name, without "=" and the value: "sesion=x" is reported as
    // 'sesion'. The mixed-case "LogFile" draws no warning at all.
    const Case cases[] = {
        {{"session=" + session, "sesion=x", "LogFile=" + dir.File("w.log")},
         "marrowtab: unknown argument 'sesion' ignored\n"},
        {{"session=" + session, "verbose"}, "marrowtab: unknown argument 'verbose' ignored\n"},
        // Logon values: the documented names and any name holding "database" or "server".
        {{"session=" + session, "sqlite_database=" + dir.File("shop.db"), "sqlite_password=", "sqlite_unicode=true",
          "my_server=x", "other_database=y"},
         ""},
    };
    // With a session to run, an unknown argument costs a warning but leaves the exit status at 0.
    // Without one, the same warning comes with status 2, as
    // ArgumentsThatAreNoRunSayWhatWasNotUnderstood checks.
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, c.output);
    }
    EXPECT_TRUE(fs::exists(dir.File("w.log"))) << "argument names are read without case";
}

// Runs the program with standard error on a pseudo-terminal of the given width (0: none set),
// optionally interrupted (SIGINT) once it has drawn a line; gives the exit status, a line break
// and what the terminal received.
std::string RunOnTerminal(const std::string& home, const std::vector<std::string>& args, int columns,
                          const std::string& columnsVariable, bool interrupt) {
    // The arguments are pasted into the script as Python string literals in single quotes, so none
    // of them may hold a single quote or a backslash. The same goes for columnsVariable.
    std::string list;
    for (const auto& a : args) list += "'" + a + "', ";
    // The child gets a fresh environment: HOME, TERM and, unless columnsVariable is empty,
    // COLUMNS. The script closes its own copy of the terminal end, so once the child has gone the
    // read fails with OSError and the loop ends with everything received. SIGINT goes out once,
    // after " rows" has appeared, which proves that a line was drawn. The status is printed first;
    // for a child killed by a signal, wait() gives the negative signal number.
    return test::RunPython(
        "import fcntl, os, pty, signal, struct, subprocess, sys, termios\n"
        "m, s = pty.openpty()\n"
        "fcntl.ioctl(s, termios.TIOCSWINSZ, struct.pack('HHHH', 24, " +
            std::to_string(columns) +
            ", 0, 0))\n"
            "env = {'HOME': sys.argv[1], 'TERM': 'xterm'}\n"
            "if '" +
            columnsVariable + "': env['COLUMNS'] = '" + columnsVariable +
            "'\n"
            "p = subprocess.Popen(['" MARROWTAB_BIN "', " +
            list +
            "], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=s, env=env)\n"
            "os.close(s)\n"
            "out = b''\n"
            "sent = False\n"
            "while True:\n"
            "    try:\n"
            "        d = os.read(m, 4096)\n"
            "    except OSError:\n"
            "        break\n"
            "    if not d:\n"
            "        break\n"
            "    out += d\n"
            "    if " +
            (interrupt ? "True" : "False") +
            " and not sent and b' rows' in out:\n"
            "        p.send_signal(signal.SIGINT)\n"
            "        sent = True\n"
            "print(p.wait())\n"
            "sys.stdout.write(out.decode())\n",
        home);
}

TEST_F(CliShellTest, ProgressLineOnATerminalOnly) {
    const std::string session = TableSession("p.uld", "big", dir.File("p.xlsx"));
    // Standard error on a pseudo-terminal: one line for the item, drawn with carriage returns.
    const std::string onTerminal =
        RunOnTerminal(dir.Path(), {"session=" + session, "logfile=" + dir.File("p.log")}, 0, "", false);
    // The first two characters are the exit status and the line break that RunOnTerminal puts
    // before the terminal's text.
    EXPECT_EQ(onTerminal.substr(0, 2), "0\n") << onTerminal;
    // The carriage return before the name shows that each drawing starts again at the left edge.
    // The table has 25 rows, so the count goes from 0 (0%) to 25 (100%).
    EXPECT_TRUE(Contains(onTerminal, "\rbig: 0 rows (0%)")) << onTerminal;
    EXPECT_TRUE(Contains(onTerminal, "\rbig: 25 rows (100%)")) << onTerminal;
    EXPECT_EQ(onTerminal.back(), '\n') << "the line is ended";
    EXPECT_FALSE(Contains(test::ReadText(dir.File("p.log")), "rows (")) << "nothing of it in the log";
    // Through a pipe (Run joins both outputs into one): nothing at all.
    const auto piped = Run({"session=" + session});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.output, "");
}

TEST_F(CliShellTest, TheProgressLineFitsTheTerminalAndAnInterruptEndsIt) {
    // Adds a table to the shop database, filled from "big" and so also 25 rows long. Its name has
    // 33 characters, and the whole line, "quarterly_revenue_by_region_north: 25 rows (100%)", has
    // 49, too long for the 36 columns tried below.
    test::MakeDatabase(dir.File("shop.db"),
                       "CREATE TABLE quarterly_revenue_by_region_north (n INTEGER);"
                       "INSERT INTO quarterly_revenue_by_region_north SELECT n FROM big;");
    const std::string session = TableSession("w.uld", "quarterly_revenue_by_region_north", dir.File("w.xlsx"));
    // Every redraw of the line, its clearing sequence and line end taken off.
    auto drawings = [](const std::string& output) {
        std::vector<std::string> lines;
        // A drawing runs from a carriage return to the next one or to an escape character. For
        // "\rab\033[K\rabc\033[K\r\n" the pieces are "ab", "abc" and "\n"; the last is only the
        // line end and is dropped. After an escape, the search goes on to the next carriage
        // return, which skips the rest of the sequence.
        for (std::size_t p = output.find('\r'); p != std::string::npos;) {
            const std::size_t e = output.find_first_of("\r\033", p + 1);
            // When nothing follows the drawing, e is npos, and computing a length from it would be
            // meaningless, so the rest of the text is taken.
            const std::string line = output.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
            if (!line.empty() && line != "\n") lines.push_back(line);
            p = e == std::string::npos ? e : output.find('\r', e);
        }
        return lines;
    };
    // The same width reaches the program in two ways: as the terminal's own size, and through
    // COLUMNS when the terminal reports 0.
    for (const auto& [columns, variable] : {std::pair<int, std::string>{36, ""}, {0, "36"}}) {
        const std::string out = RunOnTerminal(dir.Path(), {"session=" + session}, columns, variable, false);
        ASSERT_EQ(out.substr(0, 2), "0\n") << out;
        const auto lines = drawings(out.substr(2));
        ASSERT_FALSE(lines.empty()) << out;
        // One column less than the width: a character in the last column can make a terminal wrap,
        // and a carriage return would then no longer reach the start of the line.
        for (const auto& l : lines) EXPECT_LE(l.size(), 35u) << "'" << l << "' of " << out;
        // The name with its colon and blank is exactly 35 characters long. Together with the limit
        // above, the last drawing must therefore be this text and nothing more: the count is cut
        // off, not the name.
        EXPECT_EQ(lines.back().rfind("quarterly_revenue_by_region_north: ", 0), 0u) << lines.back();
    }
    // Without a width the line stays whole.
    const std::string whole = RunOnTerminal(dir.Path(), {"session=" + session}, 0, "", false);
    EXPECT_TRUE(Contains(whole, "quarterly_revenue_by_region_north: 25 rows (100%)")) << whole;

    // Interrupted while the line is drawn: the terminal gets a line break before the shell's text.
    test::WriteText(dir.File("long.ulq"),
                    "[Unload]\nConvertType=QueryToExcel\nSourceType=Query\nDestType=Excel\n"
                    "Sql=WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i < 3000000) SELECT i "
                    "FROM c\nDestFile=" +
                        dir.File("long.xlsx") + "\nSheetName=Q\n[SourceDB]\nDatabase=" + dir.File("shop.db") + "\n");
    // The query yields 3,000,000 rows, so that the run is still busy when the signal arrives. A
    // small table could be finished before that.
    const std::string stopped = RunOnTerminal(dir.Path(), {"session=" + dir.File("long.ulq")}, 80, "", true);
    // Minus 2 means that the process died from signal 2, SIGINT, instead of exiting with a status
    // of its own. A shell can then tell that the run was interrupted.
    EXPECT_EQ(stopped.substr(0, 3), "-2\n") << stopped;
    EXPECT_TRUE(Contains(stopped, " rows")) << stopped;
    // The terminal turns the program's "\n" into "\r\n", so a single line break at the end looks
    // like this.
    EXPECT_EQ(stopped.substr(stopped.size() - 2), "\r\n") << stopped;
    EXPECT_FALSE(fs::exists(dir.File("long.xlsx")));
}

TEST_F(CliShellTest, ThePasswordComesFromAPrivateFileOrTheEnvironment) {
    // The blank inside the password checks that the whole line of the file is taken, not just its
    // first word.
    const std::string secret = "s3cret pw";
    const std::string db = dir.File("secret.db");
    test::MakeDatabase(db, "CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (7);", "chacha20", secret);
    // The session holds no password.
    const std::string session = dir.File("p.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\nSourceTable=t\nDestFile=" + dir.File("p.xlsx") +
                                 "\nSheetName=S\n[SourceDB]\nDatabase=" + db + "\n");
    const std::string privateFile = dir.File("private.pw"), openFile = dir.File("open.pw");
    // Only the first line is the password; the second must be ignored for the logon to succeed.
    test::WriteText(privateFile, secret + "\nsecond line\n");
    fs::permissions(privateFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    test::WriteText(openFile, secret + "\n");
    // Group read makes the mode 0640, the number the refusal below quotes. Replacing the mode
    // outright makes the result independent of the umask.
    fs::permissions(openFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const std::string log = dir.File("p.log");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string environment;  // MARROWTAB_PASSWORD
        int exitCode;
        std::string output;
    };
    // The order is argument, then file, then environment. With password= given, the file others
    // can read is not even complained about. In the two cases with an unusable file the
    // environment holds the right password, yet the run fails: a file that was asked for is not
    // silently passed over.
    const Case cases[] = {
        {"file, session logon", {"session=" + session, "password_file=" + privateFile}, "", 0, ""},
        {"environment, session logon", {"session=" + session}, secret, 0, ""},
        {"file before environment", {"session=" + session, "password_file=" + privateFile}, "wrong", 0, ""},
        {"file, command-line logon",
         {"session=" + session, "database=" + db, "password_file=" + privateFile},
         "",
         0,
         ""},
        {"argument before file",
         {"session=" + session, "database=" + db, "password=" + secret, "password_file=" + openFile},
         "",
         0,
         ""},
        {"file others can read",
         {"session=" + session, "password_file=" + openFile},
         secret,
         2,
         "marrowtab: password file " + openFile +
             " can be read by other users (mode 0640); it is not used until only its owner can read it (chmod 600 " +
             openFile + ")\n"},
        {"missing file",
         {"session=" + session, "password_file=" + dir.File("none.pw")},
         secret,
         2,
         "marrowtab: password file " + dir.File("none.pw") + ": No such file or directory\n"},
        {"wrong password", {"session=" + session}, "wrong s3cret", 2, ""},
        {"none", {"session=" + session}, "", 2, ""},
    };
    for (const auto& c : cases) {
        // The workbook and log of the case before must go, or the checks below could be met by
        // leftovers.
        fs::remove(dir.File("p.xlsx"));
        fs::remove(log);
        auto args = c.args;
        args.push_back("logfile=" + log);
        const auto r = test::RunProcess(MARROWTAB_BIN, args,
                                        {{"HOME", dir.Path()},
                                         {"XDG_CONFIG_HOME", ""},
                                         {"XDG_STATE_HOME", ""},
                                         {"DISPLAY", ""},
                                         {"MARROWTAB_PASSWORD", c.environment}},
                                        60);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.output;
        // In a failing case an empty expected output means that the text is left open, not that
        // nothing is printed. A successful run must match exactly, and so stay silent.
        if (c.exitCode == 0 || !c.output.empty()) {
            EXPECT_EQ(r.output, c.output) << c.what;
        }
        EXPECT_EQ(fs::exists(dir.File("p.xlsx")), c.exitCode == 0) << c.what;
        if (c.exitCode == 0) {
            EXPECT_EQ(SheetNames(dir.File("p.xlsx")), std::vector<std::string>{"S"});
        }
        // No password, right or wrong, in what the run says or logs.
        const std::string logText = fs::exists(log) ? test::ReadText(log) : std::string();
        // Each password used above contains one of these two words. This also binds the program's
        // own messages: none of these runs may print or log "wrong", even as an ordinary word.
        for (const std::string& word : {std::string("s3cret"), std::string("wrong")}) {
            EXPECT_FALSE(Contains(r.output, word)) << c.what << ": " << r.output;
            EXPECT_FALSE(Contains(logText, word)) << c.what << ": " << logText;
        }
    }
}

TEST_F(CliShellTest, ALogFileNamedDashIsStandardError) {
    const std::string session = TableSession("d.uld", "shop_a", dir.File("d.xlsx"));
    const fs::path dash = fs::current_path() / "-";
    // An ASSERT, because the test deletes this path further down and must not remove a file that
    // was there before it.
    ASSERT_FALSE(fs::exists(dash));
    const auto r = Run({"session=" + session, "logfile=-"});
    // Noted before the removal, so that the working folder is tidied even when a check below
    // fails.
    const bool madeDash = fs::exists(dash);
    fs::remove(dash);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(madeDash) << "no file named -";
    EXPECT_TRUE(Contains(r.output, "] [info]\t" + session + "\n")) << r.output;
    EXPECT_TRUE(Contains(r.output, "] End Convert\n")) << r.output;
    // The log shares standard error with the progress line, but here that is a pipe, so no drawing
    // gets mixed into it.
    EXPECT_FALSE(Contains(r.output, "\r")) << r.output;
    EXPECT_EQ(SheetNames(dir.File("d.xlsx")), std::vector<std::string>{"S"});
}

TEST_F(CliShellTest, ACommandLineRunStartsNoQtAndRestartsOnlyForAnExport) {
    const std::string session = TableSession("q.uld", "shop_a", dir.File("q.xlsx"));
    test::WriteText(dir.File("s.sql"), "select 1;\n");
    const std::vector<std::string> runs[] = {
        {"--version"}, {"-h"}, {"sql=" + dir.File("s.sql"), "database=" + dir.File("shop.db")}, {"session=" + session}};
    for (const auto& args : runs) {
        // Qt's plugin loader would say what it looks for; the loader names every library it maps,
        // and a build without windows maps none of Qt's.
        const auto r = test::RunProcess(
            MARROWTAB_BIN, args,
            {{"HOME", dir.Path()}, {"DISPLAY", ""}, {"LD_DEBUG", "libs"}, {"QT_DEBUG_PLUGINS", "1"}}, 60);
        EXPECT_EQ(r.exitCode, 0) << args.front() << r.output;
#ifdef MARROWTAB_NO_WINDOWS
        // Checked only in a build without windows, since any other build may map Qt's libraries
        // merely by being linked to them.
        EXPECT_FALSE(Contains(r.output, "libQt6")) << args.front();
#endif
        EXPECT_FALSE(Contains(r.output, "QFactoryLoader")) << args.front();
    }
    // A restart shows as a second execve of the program.
    if (test::RunProcess("/bin/sh", {"-c", "command -v strace"}).exitCode != 0) GTEST_SKIP() << "no strace";
    // Gives the number of execve calls made during one run. The program's own start counts as 1, a
    // restart adds another, and -f also counts any program that a child process starts.
    auto starts = [&](const std::vector<std::string>& args) {
        std::vector<std::string> traced{"-f", "-qq", "-e", "trace=execve", "-o", dir.File("trace"), MARROWTAB_BIN};
        traced.insert(traced.end(), args.begin(), args.end());
        // env looks strace up on the PATH. Neither env's start nor strace's own is in the trace,
        // because strace records only what it launches.
        const auto r = test::RunProcess(
            "/usr/bin/env",
            [&] {
                std::vector<std::string> all{"strace"};
                all.insert(all.end(), traced.begin(), traced.end());
                return all;
            }(),
            // LeakSanitizer cannot work under ptrace.
            {{"HOME", dir.Path()}, {"DISPLAY", ""}, {"GLIBC_TUNABLES", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}}, 60);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const std::string trace = test::ReadText(dir.File("trace"));
        int n = 0;
        for (std::size_t p = trace.find("execve("); p != std::string::npos; p = trace.find("execve(", p + 1)) ++n;
        return n;
    };
    if (!fs::exists("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no huge pages here";
    EXPECT_EQ(starts({"--version"}), 1);
    EXPECT_EQ(starts({"sql=" + dir.File("s.sql"), "database=" + dir.File("shop.db")}), 1);
    // The kernel lists all settings and puts the active one in brackets. "always [madvise] never"
    // therefore means that huge pages can be had and two starts are expected; with "[never]" a
    // restart would gain nothing and one is expected.
    const bool onRequest = Contains(test::ReadText("/sys/kernel/mm/transparent_hugepage/enabled"), "[madvise]") ||
                           Contains(test::ReadText("/sys/kernel/mm/transparent_hugepage/enabled"), "[always]");
    EXPECT_EQ(starts({"session=" + session}), onRequest ? 2 : 1);
}

TEST_F(CliShellTest, ARunMakesOnlyTheSettingsItNeedsAndMovesTheOldFoldersOver) {
    // Every file and folder under the home folder's .config and .local, relative to the home.
    auto settings = [&] {
        std::vector<std::string> names;
        for (const char* top : {".config", ".local"}) {
            // The iterator throws on a folder that does not exist, and before the first session
            // run neither may be there.
            if (!fs::exists(dir.File(top))) continue;
            for (const auto& e : fs::recursive_directory_iterator(dir.File(top)))
                names.push_back(fs::relative(e.path(), dir.Path()).string());
        }
        // Directory order is not defined, so the names are sorted to compare with the lists below,
        // which must be written in the same order. Folders are listed as well as files.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Nothing to keep: nothing made.
    EXPECT_EQ(Run({"--version"}).exitCode, 0);
    EXPECT_EQ(Run({"session=" + dir.File("none.uld")}).exitCode, 2);
    // A missing SQL file ends with 1, a missing session with 2. Neither failure may leave any
    // settings behind.
    EXPECT_EQ(Run({"sql=" + dir.File("none.sql"), "database=" + dir.File("shop.db")}).exitCode, 1);
    EXPECT_EQ(settings(), std::vector<std::string>{});
    // A session run keeps its recent list in the one settings store, and leaves no lock file.
    const std::string session = TableSession("r.uld", "shop_a", dir.File("r.xlsx"));
    ASSERT_EQ(Run({"session=" + session}).exitCode, 0);
    EXPECT_EQ(settings(), (std::vector<std::string>{".config/marrowtab", ".config/marrowtab/registry.ini"}));

    // The folders of earlier versions: their files are moved over and read from there.
    fs::remove_all(dir.File(".config"));
    fs::create_directories(dir.File(".config/Nimbrel"));
    // This folder and the one below differ only in the case of a letter, so the test needs a file
    // system that tells them apart.
    fs::create_directories(dir.File(".config/Marrowtab"));
    fs::create_directories(dir.File(".config/marrowtab"));
    test::WriteText(dir.File(".config/Nimbrel/registry.ini"), "[Software\\Nimbrel\\Marrowtab]\nNotShowLaunch=s:-1\n");
    // A leftover lock file is not to be carried over: it is missing from the list expected after
    // the run.
    test::WriteText(dir.File(".config/Nimbrel/registry.ini.lock"), "");
    test::WriteText(dir.File(".config/Marrowtab/config.ini"), "[DBRead]\nBusyTimeout=0\n");
    test::WriteText(dir.File(".config/marrowtab/exception.log"), "old\n");
    // The lock makes the run fail with a message that names the time waited. As the moved
    // config.ini sets the timeout to 0, "waited 0 ms" proves that it was moved before it was read,
    // within the same run.
    WriteLock lock(dir.File("shop.db"));
    const auto r = Run({"session=" + session});
    EXPECT_TRUE(Contains(r.output, "(waited 0 ms")) << "the moved config.ini is read: " << r.output;
    // The list is complete, so it also shows that both old folders are gone and that exception.log
    // went to the state folder, not to the settings.
    EXPECT_EQ(settings(), (std::vector<std::string>{".config/marrowtab", ".config/marrowtab/config.ini",
                                                    ".config/marrowtab/registry.ini", ".local/state",
                                                    ".local/state/marrowtab", ".local/state/marrowtab/exception.log"}));
    // The old contents must survive the move; a freshly made registry.ini under the same name
    // would not hold this value.
    EXPECT_TRUE(Contains(test::ReadText(dir.File(".config/marrowtab/registry.ini")), "NotShowLaunch=s:-1"));
}

TEST_F(CliShellTest, ALockedDatabaseFailsAfterTheBusyTimeoutSayingSo) {
    // No waiting here: a zero timeout fails at once (the slow tier waits for real).
    fs::create_directories(dir.File(".config/marrowtab"));
    // Has to be in place before the program starts. The zero shows up again in the message, as
    // "waited 0 ms".
    test::WriteText(dir.File(".config/marrowtab/config.ini"), "[DBRead]\nBusyTimeout=0\n");
    const std::string session = TableSession("l.uld", "shop_a", dir.File("l.xlsx"));
    WriteLock lock(dir.File("shop.db"));
    const auto r = Run({"session=" + session});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.output, "the database is locked by another program (waited 0 ms")) << r.output;
    EXPECT_FALSE(fs::exists(dir.File("l.xlsx")));
}

namespace {

// The words of a shell command line: blanks separate, single quotes group.
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // inWord records that a word has begun even if it has no characters yet, so '' gives an empty
    // word while a run of blanks gives none. Quotes are dropped and may begin mid-word: a x='b c'
    // '' yields "a", "x=b c" and "". Double quotes and backslashes count as ordinary characters.
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it, so it is added here.
    if (inWord) words.push_back(word);
    return words;
}

// The arguments of every example command line of a document that runs a workspace.
std::vector<std::vector<std::string>> WorkspaceExamples(const std::string& document) {
    std::vector<std::vector<std::string>> examples;
    const std::string text = test::ReadText(std::string(MARROWTAB_SOURCE_DIR) + "/" + document);
    for (std::size_t p = 0, e; p < text.size(); p = e + 1) {
        e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        const std::string line = text.substr(p, e - p);
        // Four leading blanks mark a code block in Markdown, which keeps out running text that
        // merely mentions workspace=. Each line stands alone; a command continued on the next line
        // is not joined.
        if (line.rfind("    ", 0) != 0 || !Contains(line, "workspace=")) continue;
        auto words = ShellWords(line);
        // A crontab line: the program comes after the schedule.
        const auto program = std::find(words.begin(), words.end(), "marrowtab");
        // The word must be exactly "marrowtab", so a line that calls the program by a full path is
        // passed over. From "0 2 * * * marrowtab workspace=x" only "workspace=x" is kept.
        if (program == words.end()) continue;
        examples.emplace_back(program + 1, words.end());
    }
    return examples;
}

}  // namespace

TEST_F(CliShellTest, TheDocumentedWorkspaceExamplesRunAsWritten) {
    fs::create_directories(dir.File("exports"));
    const std::string session = TableSession("exports/orders.uld", "shop_a", dir.File("exports/orders.xlsx"));
    for (const char* document : {"docs/marrowtab.1.md", "docs/user-guide.md"}) {
        const auto examples = WorkspaceExamples(document);
        // With no example found the loop below would check nothing and pass, for instance after a
        // change in how the documents are indented.
        ASSERT_FALSE(examples.empty()) << document << " shows no workspace example";
        for (auto args : examples) {
            // The documents' sample places, moved into the test's folder.
            for (auto& a : args) {
                // The "=" in the pattern limits the change to the start of a value, so
                // "logfile=/home/me/x" becomes "logfile=" plus the test's folder and "/x". An
                // example that uses other sample places is not moved, and its run would miss the
                // files prepared here.
                a = ReplaceAll(a, "=/data/shop.db", "=" + dir.File("shop.db"));
                a = ReplaceAll(a, "=/home/me/", "=" + dir.Path() + "/");
            }
            // The workspace is a plain list of session paths, one to a line. It is written anew
            // for each example, and the workbook and log are removed, so every example has to
            // produce its own.
            test::WriteText(dir.File("exports/nightly.txt"), session + "\n");
            fs::remove(dir.File("exports/orders.xlsx"));
            fs::remove(dir.File("exports/nightly.log"));
            const auto r = Run(args);
            EXPECT_EQ(r.exitCode, 0) << document << ": " << r.output;
            // Empty output also means no warning, so each argument shown in the documents is one
            // the program knows.
            EXPECT_EQ(r.output, "") << document;
            EXPECT_TRUE(fs::exists(dir.File("exports/orders.xlsx"))) << document;
            EXPECT_TRUE(fs::exists(dir.File("exports/nightly.log"))) << document;
        }
    }
}
