#include "base/UPlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "base/UErrors.h"
#include "base/UStrUtils.h"

namespace mt {

std::optional<std::string> ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Read straight into a string of the file's size: a stream copies every byte twice more.
    struct stat st {};
    std::string data;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        data.reserve(size);
        PrefaultMemory(data.data(), size);
        data.resize(size);
    }
    std::size_t used = 0;
    const auto readMore = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t n = ::read(fd, into, room);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
        }
    };
    while (used < data.size()) {
        const std::size_t n = readMore(data.data() + used, data.size() - used);
        if (n == 0) break;
        used += n;
    }
    data.resize(used);
    // A file that grew, or one whose size the system does not tell (a pipe, /proc).
    if (used == static_cast<std::size_t>(std::max<off_t>(st.st_size, 0))) {
        char chunk[65536];
        while (const std::size_t n = readMore(chunk, sizeof chunk)) data.append(chunk, n);
    }
    ::close(fd);
    return data;
}

std::string EInOutError::SystemErrorText(int code) {
    char buf[256];
    return ::strerror_r(code, buf, sizeof buf);
}

namespace {
namespace fs = std::filesystem;

// Paths that SIGINT and SIGTERM remove; plain arrays, as a signal handler may touch nothing else.
constexpr int kGuardSlots = 16;
constexpr std::size_t kGuardPathMax = 4096;
char g_guardPaths[kGuardSlots][kGuardPathMax];
volatile sig_atomic_t g_guardUsed[kGuardSlots];

volatile sig_atomic_t g_terminalLineOpen = 0;

void OnTerminationSignal(int sig) {
    if (g_terminalLineOpen) {
        const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
        (void)written;
    }
    for (int i = 0; i < kGuardSlots; ++i)
        if (g_guardUsed[i]) ::unlink(g_guardPaths[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Keeps the two signals away while a slot changes.
class TSignalsBlocked {
public:
    TSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~TSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

TTempFileGuard::TTempFileGuard(const std::string& path) {
    if (path.size() >= kGuardPathMax) return;
    TSignalsBlocked blocked;
    for (int i = 0; i < kGuardSlots; ++i) {
        if (g_guardUsed[i]) continue;
        std::memcpy(g_guardPaths[i], path.c_str(), path.size() + 1);
        g_guardUsed[i] = 1;
        slot_ = i;
        return;
    }
}

TTempFileGuard::~TTempFileGuard() {
    if (slot_ < 0) return;
    TSignalsBlocked blocked;
    g_guardUsed[slot_] = 0;
}

TSafeSave::TSafeSave(std::string target, bool ownerOnly) : target_(std::move(target)), ownerOnly_(ownerOnly) {
    RemoveStaleTempFiles(target_);
    temp_ = TempFileNameFor(target_);
    guard_ = std::make_unique<TTempFileGuard>(temp_);
}

TSafeSave::~TSafeSave() {
    if (!committed_) ::unlink(temp_.c_str());
}

void TSafeSave::Commit() {
    const auto fail = [&](int err) {
        ::unlink(temp_.c_str());
        throw EInOutError(err, target_);
    };
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    // The existing file's permissions stay; a new private file is its owner's alone, any other
    // keeps the creation mode less the umask.
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    else if (ownerOnly_) ::fchmod(fd, 0600);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        fail(err);
    }
    ::close(fd);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
}

void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly) {
    TSafeSave save(path, ownerOnly);
    const int fd = ::open(save.TempPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) throw EInOutError(errno, path);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw EInOutError(err, path);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw EInOutError(errno, path);
    save.Commit();
}

void InstallTerminationCleanup() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // started with the signal ignored (nohup, &)
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

std::string ReadPrivateFirstLine(const std::string& path, const std::string& what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception(what + " " + path + ": " + EInOutError::SystemErrorText(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The file that is read is the one whose mode is checked.
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Exception(what + " " + path + ": " + EInOutError::SystemErrorText(errno));
    if (!S_ISREG(st.st_mode)) throw Exception(what + " " + path + ": not a regular file");
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        throw Exception(what + " " + path + " can be read by other users (mode " + mode +
                        "); it is not used until only its owner can read it (chmod 600 " + path + ")");
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Exception(what + " " + path + ": " + EInOutError::SystemErrorText(errno));
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos) break;
    }
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

void SetTerminalLineOpen(bool open) { g_terminalLineOpen = open ? 1 : 0; }

int TerminalColumns(int fd) {
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long n = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && n > 0 && n < 100000) return static_cast<int>(n);
    }
    return 0;
}

std::string TempFileNameFor(const std::string& target) {
    const fs::path t(target);
    std::random_device rd;
    return (t.parent_path() /
            ("." + t.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(rd()) + ".tmp"))
        .string();
}

void RemoveStaleTempFiles(const std::string& target) {
    const fs::path t(target);
    const std::string prefix = "." + t.filename().string() + ".";
    const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string_view mid = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
        const auto dash = mid.find('-');
        if (dash == std::string_view::npos || !AllDigits(mid.substr(0, dash)) || !AllDigits(mid.substr(dash + 1)))
            continue;
        const long pid = std::strtol(std::string(mid.substr(0, dash)).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) continue;
        // Only a file whose writer is gone is stale.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

TFileLock::TFileLock(const std::string& file, int waitSeconds) {
    const fs::path p(file);
    lockFile_ = (p.parent_path() / ("." + p.filename().string() + ".lock")).string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (;;) {
        fd_ = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) throw EInOutError(errno, lockFile_, "create");
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // The previous holder removes the file when it lets go: only the file on disc counts.
            struct stat held {
            }, onDisc{};
            if (::fstat(fd_, &held) == 0 && ::stat(lockFile_.c_str(), &onDisc) == 0 && held.st_dev == onDisc.st_dev &&
                held.st_ino == onDisc.st_ino) {
                guard_ = std::make_unique<TTempFileGuard>(lockFile_);
                return;
            }
        } else if (errno != EWOULDBLOCK) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            throw EInOutError(err, lockFile_, "lock");
        } else if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            throw Exception("cannot write " + file + ": another run is writing it (waited " +
                            std::to_string(waitSeconds) + " s for " + lockFile_ + ")");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd_);
        fd_ = -1;
    }
}

TFileLock::~TFileLock() {
    if (fd_ < 0) return;
    guard_.reset();
    ::unlink(lockFile_.c_str());
    ::close(fd_);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string RunHiddenCommand(const std::string& command, const std::string& workingFolder) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) _exit(127);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buf[255];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(fds[0]);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return output;
}

namespace {
std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(fd);
    return text;
}
}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::string& output, std::string& error) {
    output.clear();
    error.clear();
    if (argv.empty()) return -1;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        ::execvp(args[0], args.data());
        const std::string message = std::string("cannot run ") + args[0] + ": " + std::strerror(errno);
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        error = std::strerror(errno);
        return -1;
    }
    // Standard error is small (a message); reading it second cannot stall the program.
    output = ReadAll(out[0]);
    error = ReadAll(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CurrentUserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

bool ProgramOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    for (const std::string& dir : SplitText(path ? path : "/usr/bin:/bin", ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

bool IsPortListening(int port) {
    if (port <= 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string GetExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

namespace {
std::string OsReleaseValue(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + "=", 0) == 0) return DequoteText(Trim(line.substr(name.size() + 1)), '"');
    }
    return {};
}

// Runs f with the user's default locale (from the environment) without touching the process's.
template <typename F>
std::string WithUserLocale(F f) {
    locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string r = f(loc);
    ::freelocale(loc);
    return r;
}
}  // namespace

std::string GetOSDescription() {
    const std::string release = ReadFileBytes("/etc/os-release").value_or("");
    std::string name = OsReleaseValue(release, "NAME");
    const std::string version = OsReleaseValue(release, "VERSION");
    if (name.empty()) name = "Linux";
    std::string text = version.empty() ? name : name + " " + version;
    struct utsname u {};
    if (::uname(&u) == 0) text += std::string(", kernel ") + u.release;
    return text;
}

std::string GetLocaleLanguageName() {
    return WithUserLocale([](locale_t loc) {
        std::string language = ::nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, loc);
        const std::string territory = ::nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, loc);
        if (language.empty() || language.find("ISO/IEC") != std::string::npos) return std::string("English");
        if (!territory.empty() && territory.find("ISO/IEC") == std::string::npos) language += " (" + territory + ")";
        return language;
    });
}

std::string GetLocaleDecimalSeparator() {
    return WithUserLocale([](locale_t loc) {
        std::string sep = ::nl_langinfo_l(RADIXCHAR, loc);
        return sep.empty() ? std::string(".") : sep;
    });
}

std::uint64_t CopyFileData(std::FILE* in, std::uint64_t from, std::FILE* out, std::uint64_t to, std::uint64_t size) {
    auto inAt = static_cast<loff_t>(from), outAt = static_cast<loff_t>(to);
    std::uint64_t copied = 0;
    while (copied < size) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, 1u << 30));
        const ssize_t n = ::copy_file_range(::fileno(in), &inAt, ::fileno(out), &outAt, chunk, 0);
        if (n <= 0) break;
        copied += static_cast<std::uint64_t>(n);
    }
    return copied;
}

std::FILE* OpenTempFileBeside(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (std::FILE* f = ::fdopen(fd, "w+b")) return f;
        ::close(fd);
        return nullptr;
    }
#endif
    return std::tmpfile();
}

void PrefaultMemory(void* data, std::size_t size) {
    constexpr std::size_t kWorthIt = 256u << 10;
    if (size < kWorthIt) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end <= begin) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePageHeap = "glibc.malloc.hugetlb=1";
// Set for the restarted program: "-" when there were no tunables, else "=" and their value.
constexpr const char* kRestartMarker = "MARROWTAB_HUGE_PAGE_HEAP";

bool HugePagesOnRequest() {
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

void RestoreTunables(const std::string& marker) {
    if (marker == "-") ::unsetenv(kTunables);
    else ::setenv(kTunables, marker.substr(1).c_str(), 1);
    ::unsetenv(kRestartMarker);
}

}  // namespace

void RestartWithHugePageHeap(char** argv) {
    if (const char* marker = std::getenv(kRestartMarker)) {
        RestoreTunables(marker);
        return;
    }
    const char* tunables = std::getenv(kTunables);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) return;
    if (!HugePagesOnRequest()) return;
    const std::string marker = tunables ? std::string("=") + tunables : std::string("-");
    ::setenv(kRestartMarker, marker.c_str(), 1);
    ::setenv(kTunables, tunables ? (std::string(tunables) + ":" + kHugePageHeap).c_str() : kHugePageHeap, 1);
    ::execv("/proc/self/exe", argv);
    RestoreTunables(marker);
}

}  // namespace mt
