#pragma once
// Helpers for tests: private folders, files and child processes.
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The private home folder that the test main gives each test process.
const std::string& TestHome();

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The message of the exception the call raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& call);

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};
// Runs a program with arguments and extra environment values; waits at most timeoutSeconds.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 60);

}  // namespace mt::test
