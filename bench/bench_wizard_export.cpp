// The export of the 1,000,000-row x 10-column benchmark table started from the wizard's run page
// (offscreen windows, events pumped every 50 ms as the program does) against the same export run
// by the marrowtab program from a session file, alternated, five of each. Target: the window run
// takes at most 1.15 x the command-line time (aim 1.05 x). Also times what a user waits for on the
// pages: the sample grid of that table, and the table list of a database with 2,000 tables.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"
#include "bench/BenchWindows.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/UMessageBoxes.h"
#include "ui/main/UWindowClasses.h"
#include "ui/main/UWindowHooks.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UWizardDlg.h"

using namespace mt;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Median;
double Seconds(Clock::time_point since) { return bench::SecondsSince(since); }

void LogOn(const std::string& db) {
    auto& logon = TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon();
    logon.Logoff();
    logon.LogonFromCmdLine({"sqlite_database=" + db});
}

// Walks the table wizard to its run page; returns the run's seconds and sets the sample's.
double WizardRun(const std::string& dest, double& sampleSeconds) {
    auto wizard = ui::NewConvertWizard("TableToExcel");
    const auto& pages = wizard->Pages();
    pages[0]->show();
    const auto sampleStart = Clock::now();
    pages[0]->findChild<QComboBox*>("cbbSourceTable")->setCurrentText("t");
    sampleSeconds = Seconds(sampleStart);
    pages[0]->NextButton()->click();
    pages[1]->findChild<ui::TFileNameEdit*>("edtDataFile")->SetFileName(dest);
    pages[1]->NextButton()->click();
    const auto start = Clock::now();
    pages[2]->NextButton()->click();
    const double run = Seconds(start);
    pages[3]->close();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    RestartWithHugePageHeap(argv);
    const std::string program = argc > 1 ? argv[1] : "build/release/marrowtab";
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-wizard";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "t.db").string(), many = (dir / "many.db").string();
    std::printf("Building the 1,000,000-row table and a database of 2,000 tables...\n");
    bench::MakeMixedTable(db, 1000000);
    std::string script;
    for (int i = 0; i < 2000; ++i) script += "CREATE TABLE t" + std::to_string(i) + "(a INTEGER, b TEXT);";
    bench::MakeDatabase(many, script);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    bench::StartWindowServices(argv[0]);
    // Closing a run page of an unsaved session asks to save it: the runs answer No.
    support::SetMessageHook([](const support::TMessageRequest&) { return support::TMessageReply{}; });

    LogOn(many);
    const auto listStart = Clock::now();
    {
        auto wizard = ui::NewConvertWizard("TableSetToExcel");
        const int listed = wizard->Pages()[0]->findChild<QTableWidget*>("grdTableList")->rowCount();
        std::printf("table list of %d tables filled in %.3f s (target well under 1 s)\n", listed, Seconds(listStart));
    }
    LogOn(db);

    std::vector<double> cli, window, sample;
    for (int i = 0; i < 5; ++i) {
        const bench::ChildRun c = bench::RunTableExport(program, db, (dir / "cli.xlsx").string());
        cli.push_back(c.wall);
        double s = 0;
        window.push_back(WizardRun((dir / "window.xlsx").string(), s));
        sample.push_back(s);
        std::printf("run %d: command line %.2f s (exit %d, %.1f MiB), run page %.2f s (%.1f MiB), sample grid %.3f s\n",
                    i + 1, c.wall, c.status, bench::FileMiB(dir / "cli.xlsx"), window.back(),
                    bench::FileMiB(dir / "window.xlsx"), s);
    }
    std::printf(
        "medians: command line %.2f s, run page %.2f s, ratio %.2f (target <= 1.15, aim 1.05); sample grid "
        "%.3f s\n",
        Median(cli), Median(window), Median(window) / Median(cli), Median(sample));
    TApp::FreeInstance();
    FinalizeUnits();
    std::filesystem::remove_all(dir);
    return 0;
}
