#pragma once
// Batch files: a shell script that runs a saved session from the command line, and the logon
// settings written into the session file so that the script can log on by itself.
#include <string>

namespace mt {

class TLogonOption;

class TBatchOptions {
public:
    virtual ~TBatchOptions() = default;

    std::string modeKey = "session";
    std::string sessionFileName;
    std::string logFileName;
    std::string batchFileName;
    // The text of the last refusal.
    std::string message;

    // Whether the options can be used; the refusal text stays in message.
    virtual bool Check();
    virtual void CreateBatchFile() = 0;

    // The log and batch file names beside a session file: the file name's extension (not a folder's)
    // becomes ".log" and the batch file extension.
    static void DeriveNames(const std::string& sessionFile, std::string& logFile, std::string& batchFile);
    // The name as an absolute path: a scheduled run starts in another folder.
    static std::string AbsoluteName(const std::string& name);
    // The script: an interpreter line, then the one command line with every path quoted for the shell.
    // With a password file, the script names it (password_file=) for the run to read.
    static std::string BatchFileText(const std::string& program, const std::string& modeKey,
                                     const std::string& sessionFile, const std::string& logFile,
                                     const std::string& passwordFile = {});
    // The password file beside a session file: its extension becomes ".password".
    static std::string DerivePasswordFileName(const std::string& sessionFile);
};

// The batch file's extension and its file dialog filter on this platform.
inline constexpr const char* kBatchFileExt = "sh";
inline constexpr const char* kBatchFileFilter = "Shell scripts (*.sh)|*.sh";

class TLogonBatchOptions : public TBatchOptions {
public:
    // The program the script starts; empty for this program.
    std::string program;
    // Not owned; the target is empty in this program.
    TLogonOption* sourceOption = nullptr;
    TLogonOption* targetOption = nullptr;
    // When not empty, the source's password goes into this file (readable by the user only) and
    // the script reads it from there; the session file then holds no password.
    std::string passwordFileName;

    bool Check() override;
    // Writes the logon settings into the session file (kept private to the user, since it holds
    // the saved password), then the script (executable by the user only), replacing one that exists.
    // Raises before writing anything when a name holds a line break or a logon value cannot be
    // stored in the session file.
    void CreateBatchFile() override;
};

// Single quotes around the text, each "'" written as '\'' (the shell reads it back unchanged).
std::string ShellQuote(const std::string& text);
// A logon option string for showing: the value after password=" is hidden as six asterisks.
std::string MaskPasswordOption(const std::string& optionString);

}  // namespace mt
