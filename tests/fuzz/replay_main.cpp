// A main for the fuzz targets without libFuzzer, so every test build runs them with the compiler
// it has: each seed once, then mutations of the seeds (bit flips, bytes set, ranges cut, copied
// or spliced from another seed) from a fixed random sequence until the time is up. A target
// signals a fault by aborting or through a sanitizer; the input that did it is written to
// CRASH_FILE first, so the run can be repeated with `replay_X 0 MAX_LEN /dev/null CRASH_FILE`.
// Usage: replay_X SECONDS MAX_LEN CRASH_FILE SEED_FILE_OR_FOLDER...
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string g_current;
std::string g_crashFile;

// Async-signal-safe: open, write and close only.
void WriteCurrent() {
    if (g_crashFile.empty()) return;
    const int fd = ::creat(g_crashFile.c_str(), 0644);
    if (fd < 0) return;
    const char* p = g_current.data();
    std::size_t left = g_current.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void OnFatalSignal(int sig) {
    WriteCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// xorshift64*: the same sequence on every machine.
struct TRandom {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ULL;
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
};

void Mutate(std::string& s, const std::vector<std::string>& seeds, TRandom& rnd, std::size_t maxLen) {
    static const unsigned char kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '<', '>', '"', '&', '/'};
    const std::size_t steps = 1 + rnd.Below(4);
    for (std::size_t i = 0; i < steps; ++i) {
        switch (rnd.Below(7)) {
            case 0:
                if (!s.empty()) s[rnd.Below(s.size())] ^= static_cast<char>(1u << rnd.Below(8));
                break;
            case 1:
                if (!s.empty())
                    s[rnd.Below(s.size())] = static_cast<char>(kInteresting[rnd.Below(sizeof kInteresting)]);
                break;
            case 2:
                if (!s.empty()) s[rnd.Below(s.size())] = static_cast<char>(rnd.Next());
                break;
            case 3: {  // cut a range
                if (s.empty()) break;
                const std::size_t at = rnd.Below(s.size());
                s.erase(at, 1 + rnd.Below(std::min<std::size_t>(s.size() - at, 64)));
                break;
            }
            case 4: {  // copy a range of itself elsewhere
                if (s.empty()) break;
                const std::size_t from = rnd.Below(s.size());
                const std::size_t len = 1 + rnd.Below(std::min<std::size_t>(s.size() - from, 64));
                const std::string piece = s.substr(from, len);
                s.insert(rnd.Below(s.size() + 1), piece);
                break;
            }
            case 5:  // truncate
                s.resize(rnd.Below(s.size() + 1));
                break;
            default: {  // splice in a range of another seed
                const std::string& other = seeds[rnd.Below(seeds.size())];
                if (other.empty()) break;
                const std::size_t from = rnd.Below(other.size());
                const std::size_t len = 1 + rnd.Below(std::min<std::size_t>(other.size() - from, 256));
                const std::size_t at = rnd.Below(s.size() + 1);
                s.replace(at, rnd.Below(std::min<std::size_t>(s.size() - at, 256) + 1), other, from, len);
                break;
            }
        }
    }
    if (s.size() > maxLen) s.resize(maxLen);
}

void Run(const std::string& input) {
    g_current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(g_current.data()), g_current.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SECONDS MAX_LEN CRASH_FILE SEED...\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::size_t maxLen = std::strtoull(argv[2], nullptr, 10);
    g_crashFile = argv[3];
    std::vector<std::string> seeds;
    for (int i = 4; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i]))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.emplace_back(argv[i]);
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 2;
    }
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatalSignal);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(WriteCurrent);
#endif

    for (const auto& s : seeds) Run(s);
    TRandom rnd{0x9E3779B97F4A7C15ULL};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < end) {
        std::string input = seeds[rnd.Below(seeds.size())];
        if (input.size() > maxLen) input.resize(maxLen);
        Mutate(input, seeds, rnd, maxLen);
        Run(input);
        ++runs;
    }
    std::printf("%zu seeds, %llu runs\n", seeds.size(), static_cast<unsigned long long>(runs));
    return 0;
}
