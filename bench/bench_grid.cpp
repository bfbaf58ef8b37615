// The result grid over a 1,000,000-row x 10-column table, in offscreen windows: a data window on
// the table and an SQL window on a query matching 500,000 of its rows. For each: the time to the
// first rows painted, the time from the last-record button on the fresh result to the last row
// painted, the longest gap between ticks of a 5 ms timer meanwhile (the event loop never blocked
// for longer), the resident memory above the baseline with the grid at the end, and what
// scrolling end -> start -> end twice adds to it. Three rounds; the last line gives the medians.
// Targets: first rows <= 0.5 s, last row <= 1.5 s, longest block <= 100 ms, memory <= 200 MB.
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "base/UAppConfig.h"
#include "base/UPlatform.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSqlite.h"
#include "bench/BenchWindows.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "ui/main/UFormManager.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UPanDBGrid.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlForm.h"

using namespace mt;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Median;
double Seconds(Clock::time_point since) { return bench::SecondsSince(since); }

double ResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Runs the event loop until the condition holds (checked every millisecond); false on timeout.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    const auto start = Clock::now();
    bool ok = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (Seconds(start) * 1000 > timeoutMs) {
            loop.quit();
        }
    });
    poll.start(1);
    loop.exec();
    return ok;
}

// Counts paints of the grid's viewport that showed the given row read.
class TPaintWatch : public QObject {
public:
    TPaintWatch(ui::TPanDBGrid& grid) : grid_(grid) { grid.viewport()->installEventFilter(this); }
    int row = -1;  // the row whose painting is awaited
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && row >= 0 && grid_.Result()->IsLoaded(row)) {
            const auto [first, last] = grid_.RowsInView();
            if (row >= first && row <= last) painted = true;
        }
        return false;
    }

private:
    ui::TPanDBGrid& grid_;
};

struct TRound {
    double firstRows = 0, lastRow = 0, longestMs = 0, memoryMB = 0, scrollMB = 0;
    int rows = 0;
    std::string lastId;  // the first column of the last row, as shown
    bool ok = false;
};

// baseline: the process's resident memory with the main window open and no grid.
// keepOpen leaves the window open at its end.
TRound Measure(ui::TMainForm& form, const std::string& statement, bool dataWindow, double baseline,
               bool keepOpen = false) {
    TRound r;
    malloc_trim(0);
    // The event loop's longest gap, from opening to the last row painted.
    double longest = 0;
    auto lastTick = Clock::now();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
    });
    ticker.start(5);
    QCoreApplication::processEvents();
    lastTick = Clock::now();
    longest = 0;

    const auto start = Clock::now();
    ui::TSqlForm* sql = nullptr;
    if (dataWindow) {
        sql = form.FormManager().OpenDataWindow(statement, "");
    } else {
        sql = form.FormManager().OpenQueryWindow("");
        sql->SetSqlText(statement);
        sql->Run();
    }
    ui::TPanDBGrid& grid = sql->Grid();
    TPaintWatch watch(grid);
    watch.row = 0;
    if (!RunUntil([&] { return !sql->IsRunning() && watch.painted; })) return r;
    r.firstRows = Seconds(start);

    // The last-record button on the fresh result.
    ui::TQueryResultModel& rows = sql->Result();
    const auto jump = Clock::now();
    sql->findChild<QAction*>("navLast")->trigger();
    watch.painted = false;
    watch.row = -1;
    if (!RunUntil([&] {
            if (!rows.Counted()) return false;
            const int last = rows.rowCount() - 1;
            if (grid.currentIndex().row() != last) return false;
            watch.row = last;
            return watch.painted;
        }))
        return r;
    r.lastRow = Seconds(jump);
    r.rows = rows.rowCount();
    r.lastId = rows.data(rows.index(r.rows - 1, 0)).toString().toStdString();
    r.longestMs = longest;
    ticker.stop();
    malloc_trim(0);
    const double atEnd = ResidentMB();
    r.memoryMB = atEnd - baseline;

    // End -> start -> end, twice.
    for (int i = 0; i < 2; ++i) {
        for (const bool toEnd : {false, true}) {
            if (toEnd) grid.GoToLast();
            else grid.GoToRow(0);
            const int row = toEnd ? rows.rowCount() - 1 : 0;
            if (!RunUntil([&] { return rows.IsLoaded(row) && !rows.IsReading(); })) return r;
        }
    }
    malloc_trim(0);
    r.scrollMB = ResidentMB() - atEnd;
    r.ok = true;
    if (keepOpen) return r;
    form.FormManager().CloseAllForms();
    QCoreApplication::processEvents();
    return r;
}

}  // namespace

int main(int, char** argv) {
    RestartWithHugePageHeap(argv);
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-grid";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "big.db").string();
    std::printf("Building the 1,000,000-row x 10-column table...\n");
    bench::MakeMixedTable(db, 1000000);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    bench::StartWindowServices(argv[0]);
    AppConfig().showLaunch = false;
    auto& logon = TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon();
    logon.LogonFromCmdLine({"sqlite_database=" + db});

    std::vector<double> first, last, longest, memory;
    bool allOk = true;
    {
        ui::TMainForm form;
        form.resize(1200, 800);
        form.show();
        QCoreApplication::processEvents();
        const struct {
            const char* name;
            std::string statement;
            bool dataWindow;
        } cases[] = {
            {"table", "select * from [t]", true},
            {"query", "select * from t where id % 2 = 0", false},
        };
        malloc_trim(0);
        const double baseline = ResidentMB();
        std::printf("baseline: %.0f MB resident with the main window open\n", baseline);
        for (int round = 1; round <= 3; ++round) {
            for (const auto& c : cases) {
                const TRound r = Measure(form, c.statement, c.dataWindow, baseline);
                allOk = allOk && r.ok;
                std::printf(
                    "round %d %-5s (%d rows, last id %s): first rows %.3f s, last row %.3f s, longest block %.0f ms, "
                    "memory above baseline %.0f MB, scrolling end->start->end twice %+.1f MB%s\n",
                    round, c.name, r.rows, r.lastId.c_str(), r.firstRows, r.lastRow, r.longestMs, r.memoryMB,
                    r.scrollMB, r.ok ? "" : " (timed out)");
                first.push_back(r.firstRows);
                last.push_back(r.lastRow);
                longest.push_back(r.longestMs);
                memory.push_back(r.memoryMB);
            }
        }
        // Both at once, each at its end.
        Measure(form, cases[0].statement, cases[0].dataWindow, baseline, true);
        const TRound both = Measure(form, cases[1].statement, cases[1].dataWindow, baseline, true);
        std::printf("two grids open, each at its last row: memory above baseline %.0f MB\n", both.memoryMB);
        form.FormManager().CloseAllForms();
    }
    TApp::FreeInstance();
    FinalizeUnits();
    std::filesystem::remove_all(dir);
    std::printf("grid: first rows %.3f s, last row %.3f s, longest block %.0f ms, memory above baseline %.0f MB\n",
                Median(first), Median(last), Median(longest), Median(memory));
    return allOk ? 0 : 1;
}
