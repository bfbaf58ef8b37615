/*
 * Wraps the system calls for files, child processes, loopback ports and the description of system
 * and locale. A failed write raises EInOutError with the system error number, while the other
 * functions answer failure with an empty, false or default result. GetOSDescription reads its text
 * through ReadFileBytes, and the two locale getters share WithUserLocale, which makes and frees
 * the locale around their callback.
 */
#include "app/UPlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/UErrors.h"
#include "app/UStrUtils.h"

namespace mt {

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    std::random_device rd;
    // The temporary file lies in the target's folder, because a rename is atomic only within one
    // file system. Process id and random number keep names apart, and O_EXCL makes a collision
    // fail instead of overwriting.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) throw EInOutError(errno);
    // An existing file keeps its permissions; a new one gets the creation mode less the umask.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take fewer bytes than asked: if the first of 10000 bytes' writes takes 4096,
        // the next starts at offset 4096 with 5904 left.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because the cleanup calls may change errno.
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw EInOutError(err);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so that a crash does not leave the target's name on a
    // half-written file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EInOutError(err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EInOutError(err);
    }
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
        // A command that reads its input gets end of file at once instead of waiting on the
        // terminal.
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) _exit(127);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit skips exit handlers and the stdio
        // buffers copied from the parent, which would otherwise be written twice.
        _exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buf[255];
    // The read returns 0 once every copy of the write end is closed, which is why the parent
    // closed its own. Draining the pipe before waitpid keeps a child with much output from
    // blocking on a full pipe while the parent waits.
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(fds[0]);
    int status;
    // Collects the child so that it does not stay a zombie; its exit status is not reported.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

bool IsPortListening(int port) {
    // The check also keeps the cast below from wrapping: 65616 would turn into port 80.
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
        // The match is tied to the line's start and includes the equals sign, so "NAME" skips
        // PRETTY_NAME= and "VERSION" skips VERSION_ID=.
        if (line.rfind(name + "=", 0) == 0) return DequoteText(Trim(line.substr(name.size() + 1)), '"');
    }
    return {};
}

// Runs f with the user's default locale (from the environment) without touching the process's.
template <typename F>
std::string WithUserLocale(F f) {
    locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // The environment may name a locale that is not installed; "C" is there on every system.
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
        // A missing language, or one holding "ISO/IEC", becomes "English" with no territory.
        // Otherwise "German" and "Germany" give "German (Germany)".
        if (language.empty() || language.find("ISO/IEC") != std::string::npos) return std::string("English");
        if (!territory.empty() && territory.find("ISO/IEC") == std::string::npos)
            language += " (" + territory + ")";
        return language;
    });
}

std::string GetLocaleDecimalSeparator() {
    return WithUserLocale([](locale_t loc) {
        std::string sep = ::nl_langinfo_l(RADIXCHAR, loc);
        return sep.empty() ? std::string(".") : sep;
    });
}

}  // namespace mt
