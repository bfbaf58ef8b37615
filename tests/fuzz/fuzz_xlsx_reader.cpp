// libFuzzer target over the ZIP and XLSX readers: any input must end in a model or an error
// message, never a crash, a hang or unbounded memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file each input is written to, removed when the run ends.
    static const struct TScratchFile {
        std::string path = "/tmp/marrowtab-fuzz-" + std::to_string(::getpid()) + ".xlsx";
        ~TScratchFile() { std::remove(path.c_str()); }
    } scratch;
    const std::string& path = scratch.path;
    // Keep what one entry may inflate to small: the fuzzer's memory limit is the judge.
    mt::TXLSZipReader::MaxEntrySize() = 64u << 20;
    // Every other input reads all its parts on two threads, as large parts are read.
    mt::TXLSReadXLSX::ConcurrentFrom() = size % 2 ? 0 : 1u << 20;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        mt::TXLSReadWriteII5 book;
        book.ReadFromFile(path);
        for (int i = 0; i < book.SheetCount(); ++i) book.Sheet(i).CalcDimensions();
    } catch (const std::exception&) {}
    return 0;
}
