// Reading large session files: the reads of loading a table session and logging on from its
// SourceDB section (each options object through its own reader, as the program does), from files
// padded with comment lines (5, 10, 20 and 100 MB) or with many keys before the real ones
// (1,000,000 and 3,000,000). Each case runs in a child process, so its peak memory is its own.
// Target: time linear in the size; a 100 MB file read in under 5 s.
//
// Usage: bench_ini_read [--fresh] [--only NAME]
//   --fresh  leave the files as just written; otherwise their times are set a minute back, as
//            for a session file saved earlier (a file changed in the last 50 ms is read again at
//            every call, since its time stamp cannot yet tell a later change)
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/UMyIniFile.h"
#include "bench/BenchProcess.h"

namespace {

// The keys a table session and its logon read, grouped by the object that reads them.
const std::vector<std::vector<std::string>> kReads = {
    {"ConvertType", "SourceType", "DestType", "SourceStoreType"},
    {"Columns", "SelectedColumnNames", "MapColumns", "SourceSchema", "Schema", "ShowViews", "SourceTable", "Table"},
    {"DestFile", "DataFile", "Encoding", "UseUnicode", "Fields"},
    {"SheetName", "SaveType", "RecordLimit", "ReplaceExistFile"},
    {"LoadRowsType", "LoadRows", "SkipRows"},
    {"ErrorsToAllow", "LogFile"},
};
const std::vector<std::string> kLogonReads = {"SavePassword", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH",
                                              "DBType",       "Database"};

const char* const kSession =
    "[Unload]\n"
    "ConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\nSourceStoreType=\nColumns=1|2|3\n"
    "SelectedColumnNames=id|name|city\nMapColumns=0\nSourceSchema=\nShowViews=0\nSourceTable=customers\n"
    "DestFile=exports/customers.xlsx\nEncoding=\nSheetName=Customers\nSaveType=Replace\nRecordLimit=0\n"
    "ReplaceExistFile=0\nFields=id###|customer###|city###\nLoadRowsType=All\nLoadRows=0\nSkipRows=0\n"
    "ErrorsToAllow=50\nLogFile=\n";
const char* const kLogon =
    "[SourceDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=\nUseUnicode=1\nUseSSH=0\nDBType=Sqlite\n"
    "Database=shop.db\n";

void WriteCase(const std::string& file, std::size_t commentBytes, std::size_t fillerKeys) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string comment = "; a comment line that pads the file to the size of the case ......\n";
    std::string chunk;
    for (std::size_t written = 0; written < commentBytes; written += comment.size()) {
        chunk += comment;
        if (chunk.size() > (1 << 20)) out << chunk, chunk.clear();
    }
    out << chunk << kSession;
    chunk.clear();
    for (std::size_t i = 0; i < fillerKeys; ++i) {
        chunk += "Filler" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
        if (chunk.size() > (1 << 20)) out << chunk, chunk.clear();
    }
    out << chunk << kLogon;
}

// What loading the session and logging on read.
std::size_t ReadSession(const std::string& file) {
    std::size_t found = 0;
    found += mt::TMyIniFile(file).SectionExists("SourceDB");
    for (const auto& group : kReads) {
        const mt::TMyIniFile ini(file);
        for (const auto& key : group)
            if (ini.ValueExists("Unload", key)) found += ini.ReadString("Unload", key, "").size() + 1;
    }
    const mt::TMyIniFile logon(file);
    for (const auto& key : kLogonReads)
        if (logon.ValueExists("SourceDB", key)) found += logon.ReadString("SourceDB", key, "").size() + 1;
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    bool fresh = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh") == 0) fresh = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    }
    struct Case {
        const char* name;
        std::size_t commentBytes, fillerKeys;
    };
    const Case cases[] = {
        {"comments-5MB", 5u << 20, 0},     {"comments-10MB", 10u << 20, 0}, {"comments-20MB", 20u << 20, 0},
        {"comments-100MB", 100u << 20, 0}, {"keys-1M", 0, 1000000},         {"keys-3M", 0, 3000000},
    };
    const auto dir = std::filesystem::temp_directory_path() / "marrowtab-bench-ini";
    std::filesystem::create_directories(dir);
    // What a file of the session and the logon alone reads.
    const std::string small = (dir / "small.uld").string();
    WriteCase(small, 0, 0);
    const std::size_t expected = ReadSession(small);
    std::printf("%-16s %9s %8s %8s %10s\n", "case", "size MiB", "wall s", "cpu s", "peak MiB");
    int failures = 0;
    for (const Case& c : cases) {
        if (!only.empty() && only != c.name) continue;
        const std::string file = (dir / (std::string(c.name) + ".uld")).string();
        WriteCase(file, c.commentBytes, c.fillerKeys);
        if (!fresh) {
            const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        }
        std::fflush(stdout);  // the child would print what is buffered once more
        const bench::ChildRun run = bench::InChild([&] {
            if (ReadSession(file) != expected) _exit(1);
        });
        std::printf("%-16s %9.1f %8.2f %8.2f %10.0f   (exit %d)\n", c.name, bench::FileMiB(file), run.wall, run.cpu,
                    run.peakKiB / 1024.0, run.status);
        failures += run.status != 0;
        std::filesystem::remove(file);
    }
    std::filesystem::remove(small);
    return failures ? 1 : 0;
}
