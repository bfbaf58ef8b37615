#pragma once
// Helpers for tests: private folders, files and child processes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/UClock.h"

namespace mt::test {

// A fresh folder removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Registers the classes of the layers a test binary covers, once before its tests run.
void RegisterLayers();

// The private home folder that the test main gives each test process.
const std::string& TestHome();

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// A stand-in for the crontab program at program, keeping the crontab in store: "-l" prints it
// (or says there is none), "FILE" installs FILE. prelude runs first (a failing variant, say).
void WriteCrontabStandIn(const std::string& program, const std::string& store, const std::string& prelude = {});

// The message of the exception the call raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& call);

// Gives a test hook (a static setting returned by reference) a value for the object's life, and
// its old value back even when an assertion ends the test early.
template <class T>
class Override {
public:
    explicit Override(T& hook) : hook_(hook), old_(hook) {}  // keeps the value; the test may change it
    Override(T& hook, T value) : hook_(hook), old_(hook) { hook_ = value; }
    ~Override() { hook_ = old_; }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    const T& Old() const { return old_; }

private:
    T& hook_;
    T old_;
};

// Sets the local time zone (a TZ value such as "CET-1") for the object's life.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const std::string& tz);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// Stops the clock of base/UClock.h at a local time for the object's life.
class FixedClock {
public:
    explicit FixedClock(const TLocalTime& t);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};
// Runs a program with arguments and extra environment values; waits at most timeoutSeconds.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 60);

}  // namespace mt::test
