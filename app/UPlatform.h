#pragma once
// Operating-system services: files written safely, hidden commands, ports, system description.
// The only module of the core that calls POSIX directly.
#include <optional>
#include <string>

namespace mt {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes a temporary file beside the target and renames it over the target once complete.
// A new file is created readable by its owner only when ownerOnly is set; an existing file keeps
// its permissions. Raises EInOutError on failure, leaving the target untouched.
void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly);

// Runs the command through "/bin/sh -c" in the working folder with standard output and standard
// error in one pipe, and returns everything it printed.
std::string RunHiddenCommand(const std::string& command, const std::string& workingFolder);
// Whether something listens on the TCP port of the loopback address.
bool IsPortListening(int port);

// Full path of the running program.
std::string GetExecutablePath();
// "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64": the distribution and kernel.
std::string GetOSDescription();
// Language name and decimal separator of the user's default locale.
std::string GetLocaleLanguageName();
std::string GetLocaleDecimalSeparator();

}  // namespace mt
