#pragma once
// Error types shared by every layer. Messages are the texts users and logs see.
#include <stdexcept>
#include <string>

namespace mt {

// An error that ends the current operation with a message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Leaves the current operation without any message; the top level swallows it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// A file could not be opened, written or closed: "cannot " + action + " " + file + ": " + the
// system's reason, or "I/O error " + system error number where no file is known.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code) : Exception("I/O error " + std::to_string(code)), errorCode(code) {}
    EInOutError(int code, const std::string& file, const std::string& action = "write")
        : Exception("cannot " + action + " " + file + ": " + SystemErrorText(code)), errorCode(code) {}
    int errorCode;

    static std::string SystemErrorText(int code);
};

}  // namespace mt
