/*
 * Starting a tunnel raises the reason a local SQLite file cannot use one.
 */
#include "db/USSHConnection.h"

#include "base/UErrors.h"

namespace mt {

void TSSHConnection::Start() {
    throw Exception("a SQLite database is a local file and has no server port to forward through an SSH tunnel.");
}

}  // namespace mt
