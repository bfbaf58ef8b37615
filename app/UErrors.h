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

// A file could not be opened, written or closed: "I/O error " + system error number.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code) : Exception("I/O error " + std::to_string(code)), errorCode(code) {}
    int errorCode;
};

}  // namespace mt
