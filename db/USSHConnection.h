#pragma once
// The SSH tunnel of the connection settings. A SQLite file is opened from the local file system:
// there is no server port to forward, so starting a tunnel always fails with that reason.
#include <string>

namespace mt {

class TSSHConnection {
public:
    std::string host;
    int port = 22;
    std::string userName;
    std::string password;
    int destPort = 0;
    int localPort = 0;

    bool Active() const { return false; }
    // Raises: a file database cannot be reached through a tunnel.
    void Start();
    void Stop() {}
};

}  // namespace mt
