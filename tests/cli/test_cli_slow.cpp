// Command-line runs of the slow tier: exports of hundreds of thousands of rows, up to one row
// more than a sheet holds, runs that wait for each other, and a save ended by a signal. Each case
// runs the real program; workbooks are read back by openpyxl.
#include <algorithm>
#include <filesystem>

#include "cli/CliFixture.h"

using namespace mt;
using test::CliFaultTest;
namespace fs = std::filesystem;

TEST_F(CliFaultTest, RecordLimitsNeverPassTheFormatAndLeaveRoomForARow) {
    ASSERT_EQ(Run({"session=" + TableSession("one.uld", "shop_a", dir.File("one.xlsx"), "RecordLimit=1\n")}).exitCode,
              0);
    EXPECT_EQ(SheetNames(dir.File("one.xlsx")), (std::vector<std::string>{"S_2", "S"}));
    EXPECT_EQ(SheetCells(dir.File("one.xlsx"), "S"),
              (std::vector<std::string>{"A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'A1'", "B2\tn\t5"}));
    EXPECT_EQ(SheetCells(dir.File("one.xlsx"), "S_2"),
              (std::vector<std::string>{"A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'A2'", "B2\tn\t7"}));

    // One row more than a sheet holds, with a limit above the format's.
    test::MakeDatabase(
        dir.File("shop.db"),
        "CREATE TABLE tall (n INTEGER); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i < 1048576)"
        " INSERT INTO tall SELECT i FROM c;");
    const std::string tall = dir.File("tall.xlsx");
    ASSERT_EQ(Run({"session=" + TableSession("tall.uld", "tall", tall, "RecordLimit=2000000\n")}).exitCode, 0);
    const std::string sizes = test::RunPython(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "for ws in wb.worksheets: print(ws.title, ws.max_row, [c.value for c in "
        "list(ws.iter_rows(min_row=ws.max_row))[0]])\n",
        tall);
    EXPECT_EQ(sizes, "S_2 2 [1048576]\nS 1048576 [1048575]\n");
}

TEST_F(CliFaultTest, OneRunAtATimeWritesADestination) {
    const std::string book = dir.File("shared.xlsx");
    test::MakeDatabase(
        dir.File("shop.db"),
        "CREATE TABLE wide (a, b, c); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i < 200000)"
        " INSERT INTO wide SELECT i, 'text ' || i, i * 0.5 FROM c;");
    const std::string first =
        TablesSession("1.ula", "wide", "DestFile=" + book + "\nStoreType=1 Table 1 Sheet\nRecordLimit=0\n");
    const std::string second = TablesSession("2.ula", "shop_b", "DestFile=" + book + "\nStoreType=1 Table 1 Sheet\n");
    // Started together, the second waits for the first; both sheets end in the workbook.
    const std::string both = test::RunPython(
        "import sys, subprocess, time\n"
        "env = {'HOME': sys.argv[1]}\n"
        "a = subprocess.Popen(['" MARROWTAB_BIN "', 'session=" +
            first +
            "'], env=env)\n"
            "time.sleep(0.05)\n"
            "b = subprocess.Popen(['" MARROWTAB_BIN "', 'session=" +
            second +
            "'], env=env)\n"
            "print(a.wait(), b.wait())\n",
        dir.Path());
    EXPECT_EQ(both, "0 0\n");
    std::vector<std::string> names = SheetNames(book);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shop_b", "wide"}));

    // A run that finds the destination held waits a few seconds, then fails clearly.
    const std::string held = test::RunPython(
        "import sys, fcntl, subprocess\n"
        "lock = open(sys.argv[1] + '/.shared.xlsx.lock', 'w')\n"
        "fcntl.flock(lock, fcntl.LOCK_EX)\n"
        "r = subprocess.run(['" MARROWTAB_BIN "', 'session=" +
            second +
            "'], env={'HOME': sys.argv[1]}, capture_output=True, text=True)\n"
            "print(r.returncode, r.stderr, end='')\n",
        dir.Path());
    EXPECT_EQ(held, "2 marrowtab: session " + second + ": cannot write " + book +
                        ": another run is writing it (waited 5 s for " + dir.File(".shared.xlsx.lock") + ")\n");
}

TEST_F(CliFaultTest, ATerminatedSaveLeavesNoTemporaryFile) {
    test::MakeDatabase(
        dir.File("shop.db"),
        "CREATE TABLE wide (a, b, c); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i < 300000)"
        " INSERT INTO wide SELECT i, 'text ' || i, i * 0.5 FROM c;");
    const std::string s = TableSession("t.uld", "wide", dir.File("t.xlsx"));
    // SIGTERM while the temporary file is being written.
    const std::string killed = test::RunPython(
        "import sys, os, signal, subprocess, time\n"
        "p = subprocess.Popen(['" MARROWTAB_BIN "', 'session=" +
            s +
            "'], env={'HOME': sys.argv[1]})\n"
            "while p.poll() is None and not any(n.startswith('.t.xlsx.') and n.endswith('.tmp') for n in "
            "os.listdir(sys.argv[1])):\n"
            "    time.sleep(0.002)\n"
            "p.send_signal(signal.SIGTERM)\n"
            "print(p.wait())\n",
        dir.Path());
    EXPECT_EQ(killed, "-15\n");
    for (const auto& name : Files()) EXPECT_FALSE(name.rfind(".t.xlsx.", 0) == 0) << name;
    EXPECT_FALSE(fs::exists(dir.File("t.xlsx")));

    // A temporary file left by a run that is gone (SIGKILL) is removed by the next run.
    const std::string deadPid =
        test::RunPython("import subprocess\np = subprocess.Popen(['true'])\np.wait()\nprint(p.pid, end='')\n", "");
    const std::string stale = dir.File(".t.xlsx." + deadPid + "-12345.tmp");
    test::WriteText(stale, "partial");
    ASSERT_EQ(Run({"session=" + TableSession("s.uld", "shop_a", dir.File("t.xlsx"))}).exitCode, 0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(SheetNames(dir.File("t.xlsx")), std::vector<std::string>{"S"});
}

TEST_F(CliFaultTest, ALockedDatabaseIsWaitedForUpToTheBusyTimeout) {
    const std::string s = TableSession("l.uld", "shop_a", dir.File("l.xlsx"));
    // Another program holds the database locked for a while; the run starts at once.
    auto heldFor = [&](double seconds) {
        return test::RunPython(
            "import sqlite3, subprocess, sys, threading, time\n"
            "con = sqlite3.connect(sys.argv[1] + '/shop.db', isolation_level=None, check_same_thread=False)\n"
            "con.execute('BEGIN EXCLUSIVE')\n"
            "t = threading.Thread(target=lambda: (time.sleep(" +
                std::to_string(seconds) +
                "), con.execute('COMMIT')))\n"
                "t.start()\n"
                "start = time.monotonic()\n"
                "r = subprocess.run(['" MARROWTAB_BIN "', 'session=" +
                s +
                "'], env={'HOME': sys.argv[1]}, capture_output=True, text=True)\n"
                "took = time.monotonic() - start\n"
                "t.join()\n"
                "print(r.returncode, round(took), r.stderr, end='')\n",
            dir.Path());
    };
    const std::string shortLock = heldFor(1.0);
    EXPECT_EQ(shortLock.substr(0, 2), "0 ") << shortLock;
    EXPECT_EQ(SheetNames(dir.File("l.xlsx")), std::vector<std::string>{"S"});
    fs::remove(dir.File("l.xlsx"));

    // Longer than the default five seconds: the run fails after about five, saying why.
    const std::string longLock = heldFor(8.0);
    EXPECT_TRUE(longLock.rfind("2 5 ", 0) == 0 || longLock.rfind("2 6 ", 0) == 0) << longLock;
    EXPECT_NE(longLock.find("the database is locked by another program (waited 5000 ms"), std::string::npos)
        << longLock;
    EXPECT_FALSE(fs::exists(dir.File("l.xlsx")));
}
