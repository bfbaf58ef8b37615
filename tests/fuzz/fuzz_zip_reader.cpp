// libFuzzer target over the ZIP reader alone: the input is the archive. Every entry is inflated
// with a small size cap; any input must end in entries or an error message, and no entry may
// produce more than the cap or the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "workbook/xlsx/UXLSZipReader.h"

namespace {

// The file each input is written to: on tmpfs where there is one (thousands of inputs a second are
// written), removed when the run ends.
struct TScratchFile {
    std::string path;
    TScratchFile() {
        const std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path = folder + "/marrowtab-fuzz-zip-" + std::to_string(::getpid()) + ".zip";
    }
    ~TScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TScratchFile scratch;
    const std::string& path = scratch.path;
    constexpr std::uint64_t kCap = 1u << 20;
    mt::TXLSZipReader::MaxEntrySize() = kCap;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        const mt::TXLSZipReader zip(path);
        bool first = true;
        for (const auto& e : zip.Entries()) {
            try {
                std::uint64_t produced = 0;
                zip.Read(e, [&](std::string_view piece) { produced += piece.size(); });
                // Stored entries are copied as they are, so the file bounds them; inflated ones the cap.
                if (produced > (e.method == 0 ? size : kCap)) std::abort();
            } catch (const std::exception&) {}
            if (first) {
                first = false;
                try {
                    if (zip.ReadAll(e, 4096).size() > 4096) std::abort();
                } catch (const std::exception&) {}
            }
        }
    } catch (const std::exception&) {}
    return 0;
}
