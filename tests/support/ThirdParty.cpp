#include "support/ThirdParty.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

#ifndef MARROWTAB_SOURCE_DIR
#define MARROWTAB_SOURCE_DIR "."
#endif

namespace mt::test {

namespace {

constexpr int kTimeoutSeconds = 300;

struct Answer {
    bool ok = false;
    std::string output;
};

// One python3 running tests/tools/reader_server.py for this process, started on first use, so
// openpyxl is imported once and not once per check.
class ReaderServer {
public:
    ~ReaderServer() {
        // Closing its input ends the helper.
        if (owner_ == ::getpid()) Stop(false);
    }

    // Runs one request, starting the helper when there is none. When the helper ends before it
    // answers, the request is sent once more to a new one (so a request that itself ends the
    // helper runs twice), and fails with how that one ended if it ends too.
    Answer Ask(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string ended;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!Running()) Start();
            Answer a;
            switch (Exchange(request, a)) {
                case Result::answered: return a;
                case Result::timedOut: Stop(); return {false, "<killed after timeout>"};
                case Result::ended: ended = Stop(); break;
            }
        }
        return {false, "<the python3 helper ended: " + ended + ">"};
    }

private:
    enum class Result { answered, ended, timedOut };

    bool Running() const {
        // A forked child shares the parent's socket; it needs a helper of its own.
        return fd_ >= 0 && owner_ == ::getpid();
    }

    void Start() {
        const std::string script = std::string(MARROWTAB_SOURCE_DIR) + "/tests/tools/reader_server.py";
        const char* argv[] = {"/usr/bin/python3", script.c_str(), nullptr};
        const int maxFd = static_cast<int>(::sysconf(_SC_OPEN_MAX));
        if (fd_ >= 0) ::close(fd_);  // a forked child's copy of its parent's socket
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
            throw std::runtime_error(std::string("socketpair failed: ") + std::strerror(errno));
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(sv[0]);
            ::close(sv[1]);
            throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
        }
        if (pid == 0) {
            ::dup2(sv[1], 0);
            ::dup2(sv[1], 1);
            // The helper outlives many checks: it must not keep files (and their locks) of the test open.
            if (::close_range(3, ~0u, 0) != 0)
                for (int f = 3; f < maxFd; ++f) ::close(f);
            ::execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        ::close(sv[1]);
        fd_ = sv[0];
        pid_ = pid;
        owner_ = ::getpid();
    }

    // Closes the socket and reaps the helper, killed first unless it is known to be idle (a helper
    // that already ended keeps its own status); says how it ended.
    std::string Stop(bool kill = true) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (pid_ <= 0) return "not running";
        if (kill) ::kill(pid_, SIGKILL);
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (r <= 0) return "reaped elsewhere";
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }

    Result Exchange(const std::string& request, Answer& answer) {
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Result::ended;
            sent += static_cast<std::size_t>(n);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
        std::string in;
        std::size_t need = std::string::npos, bodyStart = 0;
        char buf[65536];
        for (;;) {
            if (need == std::string::npos) {
                const auto eol = in.find('\n');
                if (eol != std::string::npos) {
                    const std::string head = in.substr(0, eol);
                    const auto tab = head.find('\t');
                    if (tab == std::string::npos || tab + 1 == head.size() ||
                        head.find_first_not_of("0123456789", tab + 1) != std::string::npos)
                        return Result::ended;
                    answer.ok = head.compare(0, tab, "ok") == 0;
                    need = std::stoull(head.substr(tab + 1));
                    bodyStart = eol + 1;
                }
            }
            if (need != std::string::npos && in.size() - bodyStart >= need) {
                answer.output = in.substr(bodyStart, need);
                return Result::answered;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Result::timedOut;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno != EINTR) return Result::ended;
            if (ready <= 0) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Result::ended;
            in.append(buf, static_cast<std::size_t>(n));
        }
    }

    std::mutex mutex_;
    int fd_ = -1;
    pid_t pid_ = -1;
    pid_t owner_ = -1;
};

Answer Ask(const std::string& request) {
    static ReaderServer server;
    return server.Ask(request);
}

void CheckLine(const std::string& text, const char* what) {
    if (text.find('\n') != std::string::npos) throw std::invalid_argument(std::string(what) + " holds a line break");
}

}  // namespace

namespace {

std::vector<std::string> ReadLines(const std::string& request, const std::string& path, const char* reader) {
    CheckLine(path, "the path");
    const Answer r = Ask(request + "\t" + path + "\n");
    if (!r.ok) throw std::runtime_error(std::string(reader) + " failed: " + r.output);
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = r.output.find('\n', start)) != std::string::npos) {
        lines.push_back(r.output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> ReadXlsxWithOpenpyxl(const std::string& path) { return ReadLines("xlsx", path, "openpyxl"); }

std::vector<std::string> ReadXlsWithXlrd(const std::string& path) { return ReadLines("xls", path, "xlrd"); }

std::string RunPython(const std::string& code, const std::string& path) {
    CheckLine(path, "the path");
    const Answer r = Ask("py\t" + std::to_string(code.size()) + "\n" + code + path + "\n");
    if (!r.ok) throw std::runtime_error("python failed: " + r.output);
    return r.output;
}

}  // namespace mt::test
