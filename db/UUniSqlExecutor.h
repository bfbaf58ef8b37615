#pragma once
// Runs a script of statements on the connection, in order, stopping at the first failing one.
#include <string>

namespace mt {

class TSqliteConnection;

class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    virtual bool Execute(const std::string& sql) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
public:
    void SetConnection(TSqliteConnection* connection) { connection_ = connection; }
    // Logs the text at debug level, then runs its statements; the first failure raises the
    // database's message and no later statement runs. Key values are masked in both.
    bool Execute(const std::string& sql) override;

private:
    TSqliteConnection* connection_ = nullptr;
    bool success_ = false;
};

}  // namespace mt
