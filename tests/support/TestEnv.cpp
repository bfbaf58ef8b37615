#include "support/TestEnv.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace mt::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "mt-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real folder name.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure here instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ReadText(const std::string& path) {
    // A file that can't be opened reads as "", just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void WriteCrontabStandIn(const std::string& program, const std::string& store, const std::string& prelude) {
    // The script puts store between single quotes, so the path must not contain one; prelude must
    // end with a line break, since the "if" follows it directly.
    WriteText(program, "#!/bin/sh\nstore='" + store + "'\n" + prelude +
                           "if [ \"$1\" = -l ]; then\n"
                           "  [ -f \"$store\" ] || { echo \"no crontab for $(id -un)\" >&2; exit 1; }\n"
                           "  exec cat \"$store\"\n"
                           "fi\n"
                           "exec cp \"$1\" \"$store\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

LocalTimeZone::LocalTimeZone(const std::string& tz) {
    // had_ tells an unset TZ from an empty one, and old_ copies the text before setenv replaces
    // it.
    if (const char* old = std::getenv("TZ")) {
        had_ = true;
        old_ = old;
    }
    ::setenv("TZ", tz.c_str(), 1);
    ::tzset();
}

LocalTimeZone::~LocalTimeZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

FixedClock::FixedClock(const TLocalTime& t) {
    const TClockTime at = FromLocalTime(t);
    SetClock([at] { return at; });
}

FixedClock::~FixedClock() { SetClock({}); }

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, int timeoutSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        for (const auto& [k, v] : env) {
            // An empty value removes the variable from the child's environment.
            if (v.empty()) ::unsetenv(k.c_str());
            else ::setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    bool done = false;
    char buf[4096];
    // Draining the pipe on each pass keeps a talkative child from blocking on a full one; reads
    // don't block, so the deadline is still checked.
    while (!done) {
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<std::size_t>(n));
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            done = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.output += "\n<killed after timeout>";
            done = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Picks up what the child wrote between the last read and its end.
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Exit code 3 gives 3, death by SIGKILL gives -9, and a program that can't be executed gives
    // 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

}  // namespace mt::test
