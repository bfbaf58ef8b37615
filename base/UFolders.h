#pragma once
// Per-user folders and the version text of program files.
#include <string>

namespace mt {

inline constexpr const char* kProductName = "Marrowtab";

// The user's configuration folder ($XDG_CONFIG_HOME, default ~/.config) joined with the name in
// lower case (the product's one settings folder, "marrowtab", whichever case callers use), with a
// trailing separator; created when missing. Raises "Cannot create \"<folder>\"" when it cannot
// be made.
std::string GetAppDataDir(const std::string& name);
// The same folder, not created: for reading what may be there.
std::string GetAppDataPath(const std::string& name);
// The folder for logs: the user's state folder ($XDG_STATE_HOME, default ~/.local/state) joined
// with the name in lower case, with a trailing separator; created when missing, raising as
// GetAppDataDir does.
std::string GetAppStateDir(const std::string& name);
// GetAppStateDir(name) + "exception.log".
std::string GetExceptionLogFile(const std::string& name);
// Moves the files of the folders earlier versions used (~/.config/Nimbrel/registry.ini, the
// files of ~/.config/Marrowtab, ~/.config/marrowtab/exception.log) into the folders above, once:
// a file already in its new place is left where it was. Emptied old folders are removed.
void MoveOldSettingsFolders();
// The user's documents folder without trailing separator; empty when it cannot be told.
std::string GetMyDocumentsDir();
// A file or folder name with a leading "~/" (or a lone "~") read as the user's home folder, as a
// shell would; any other name, "~user" included, comes back as it is.
std::string ExpandHomePath(const std::string& name);

// "v%d.%d.%d build %d" for a program file, or "GetFileVersionInfo failed: (%d) %s".
std::string GetFileVersionText(const std::string& fileName);
// The "FileVersion" text ("1.2.3.4"), or "x.x.x.x" when the file has none.
std::string GetFileVersionString(const std::string& fileName);
// The first one or two parts of the version string; an empty part reads "x".
std::string GetFileMajorVersion(const std::string& fileName);
std::string GetFileMajorMinorVersion(const std::string& fileName);

// The version compiled into this program: "1.2.3.4".
std::string ProgramVersion();

}  // namespace mt
