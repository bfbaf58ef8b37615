#pragma once
// Operating-system services: files written safely, hidden commands, ports, system description.
// The only module of the core that calls POSIX directly.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mt {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Whether an existing file may not be written by this process (no write permission bit at all,
// or none for this user).
bool IsReadOnlyFile(const std::string& path);

// The temporary file a save writes before renaming it over the target: hidden, beside the
// target, named after it and this process.
std::string TempFileNameFor(const std::string& target);
// Removes temporary files of the target left by processes that no longer run.
void RemoveStaleTempFiles(const std::string& target);
// A temporary file that SIGINT and SIGTERM remove before the process ends with the signal.
class TTempFileGuard {
public:
    explicit TTempFileGuard(const std::string& path);
    ~TTempFileGuard();
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;

private:
    int slot_ = -1;
};
// Installs the SIGINT and SIGTERM handlers that remove guarded temporary files.
void InstallTerminationCleanup();
// Whether a line drawn in place on standard error is unfinished: those handlers then end it, so
// that what follows an interrupted run starts on a line of its own.
void SetTerminalLineOpen(bool open);
// The width of the terminal on fd in columns (TIOCGWINSZ, else a positive COLUMNS), 0 when neither
// tells.
int TerminalColumns(int fd);

// The one way every file written for the user is saved (workbooks, session files, the settings
// store, copies of run sessions): the content goes to a temporary file beside the target (stale
// ones of dead processes removed first), which is synced, given the existing file's permissions
// (a new private file 0600, any other the creation mode less the umask) and renamed over the
// target. Until Commit the target is untouched; the temporary file goes on any failure, on
// destruction without Commit, and on SIGINT or SIGTERM.
class TSafeSave {
public:
    explicit TSafeSave(std::string target, bool ownerOnly = false);
    ~TSafeSave();
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;
    // Where the content is to be written.
    const std::string& TempPath() const { return temp_; }
    // Raises EInOutError naming the target; the target is then untouched.
    void Commit();

private:
    std::string target_, temp_;
    bool ownerOnly_;
    bool committed_ = false;
    std::unique_ptr<TTempFileGuard> guard_;
};

// The first line of a file that holds a secret (without its line end). Raises, naming the file
// only, when it cannot be read or when its group or other users may read it.
std::string ReadPrivateFirstLine(const std::string& path, const std::string& what);

// Saves the whole content through TSafeSave.
void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly);

// An exclusive advisory lock on a hidden lock file beside a file (".name.lock"), held while the
// object lives; the lock file is removed on release. Waits up to waitSeconds for another holder,
// then raises.
class TFileLock {
public:
    TFileLock(const std::string& file, int waitSeconds);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    std::string lockFile_;
    int fd_ = -1;
    std::unique_ptr<TTempFileGuard> guard_;
};

// Runs the command through "/bin/sh -c" in the working folder with standard output and standard
// error in one pipe, and returns everything it printed.
std::string RunHiddenCommand(const std::string& command, const std::string& workingFolder);
// Runs a program found on PATH with the arguments, without a shell, and waits for it. Its
// standard output and standard error are collected apart. Returns the exit status, or -1 when the
// program could not be started (error then says why).
int RunProgram(const std::vector<std::string>& argv, std::string& output, std::string& error);
// The login name of the user running the program.
std::string CurrentUserName();
// Whether a program of that name is on PATH.
bool ProgramOnPath(const std::string& name);
// Whether something listens on the TCP port of the loopback address.
bool IsPortListening(int port);

// Full path of the running program.
std::string GetExecutablePath();
// Large exports spend much of their time faulting fresh memory in, 4 KiB at a time. glibc backs its
// heap with transparent huge pages when started with the tunable glibc.malloc.hugetlb=1: this
// starts the program once more with it set, when the system offers huge pages on request and the
// user has not set the tunable. In the started program it puts the environment back, so programs
// it runs later do not inherit the setting. Returns when no restart was made (or it failed).
void RestartWithHugePageHeap(char** argv);
// A large buffer about to be filled: backed by huge pages where the system offers them and its
// pages made present in one call, since a fault for every 4 KiB page can cost more than filling
// it. Does nothing for small buffers or where the system has neither.
void PrefaultMemory(void* data, std::size_t size);

// Starts fetching the cache line at p for a read (forWrite: for a write). An instruction the
// compiler must keep: GCC drops __builtin_prefetch from some functions whose only effect it is.
inline void PrefetchLine(const void* p, bool forWrite = false) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (forWrite) asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
    else asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    if (forWrite) __builtin_prefetch(p, 1);
    else __builtin_prefetch(p, 0);
#endif
}
// Copies size bytes at offset from of in to offset to of out inside the kernel, where the system
// can (both streams flushed, neither position moved); returns how many it copied, the rest being
// left to the caller.
std::uint64_t CopyFileData(std::FILE* in, std::uint64_t from, std::FILE* out, std::uint64_t to, std::uint64_t size);
// An unnamed temporary file, opened for reading and writing, in the folder of path (so that large
// data waits on the disk it is headed for, not in a memory-backed /tmp), or in the system's
// temporary folder where that folder cannot hold one; it vanishes when closed. Null on failure,
// with errno set.
std::FILE* OpenTempFileBeside(const std::string& path);
// "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64": the distribution and kernel.
std::string GetOSDescription();
// Language name and decimal separator of the user's default locale.
std::string GetLocaleLanguageName();
std::string GetLocaleDecimalSeparator();

}  // namespace mt
