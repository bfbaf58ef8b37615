#pragma once
// The main window's view of the source database: log on and off through the object factory's
// logon object, and the name shown in the title.
#include <string>

namespace mt {
class TDBObjectFactory;
}

namespace mt::ui {

class TDBFacade {
public:
    explicit TDBFacade(TDBObjectFactory* factory) : factory_(factory) {}

    // Logs off, then shows the logon dialog (filled with proposedDatabase when given); true when the
    // connection is then open.
    bool Logon(const std::string& proposedDatabase = {});
    // Logs off, then logs on with the SourceDB section of a session file; raises when that fails.
    bool LogonFromSession(const std::string& sessionFile);
    // True when the connection is closed afterwards.
    bool Logoff();
    bool IsConnected() const;
    // The dictionary's database name (for SQLite the file path).
    std::string GetDatabaseName() const;
    TDBObjectFactory* Factory() const { return factory_; }

private:
    TDBObjectFactory* factory_;
};

}  // namespace mt::ui
