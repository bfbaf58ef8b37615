#pragma once
// Named loggers and their appenders.
//
// A logger passes each message, tagged with its level, to its appenders in the order they were
// added; an appender keeps it when the level reaches the appender's threshold. Loggers do not own
// their appenders: whoever creates an appender detaches and frees it. The registry owns the loggers
// for the life of the process. Only the file-line routine is locked; everything else runs on the
// main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mt {

enum class TLogLevel : std::uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]\t" … "[fatal]\t"; any value outside 1..4 is tagged as debug.
const char* LogLevelTag(std::uint8_t level);

// Appends "[" + time + "] " + text + CR LF to a file, opening and closing it for each line under
// one process-wide lock. An empty file name writes nothing; a failure raises EInOutError.
void AppendLogLine(const std::string& fileName, const std::string& text);
// The line AppendLogLine writes for the text, stamped now.
std::string LogLine(const std::string& text);
// Appends lines made by LogLine, as AppendLogLine does.
void AppendLogText(const std::string& fileName, const std::string& lines);
// The log file name "-" is standard error: lines go there, ended by LF alone.
inline bool IsStandardErrorLog(const std::string& fileName) { return fileName == "-"; }

class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    virtual void Append(const std::string& text) = 0;

    std::uint8_t Threshold() const { return threshold_; }
    void SetThreshold(TLogLevel level) { threshold_ = static_cast<std::uint8_t>(level); }
    void SetDebugLevel() { SetThreshold(TLogLevel::llDebug); }
    void SetInfoLevel() { SetThreshold(TLogLevel::llInfo); }
    void SetErrorLevel() { SetThreshold(TLogLevel::llError); }

private:
    std::uint8_t threshold_ = 0;
};

class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName = {}) : fileName_(std::move(fileName)) {}
    void Append(const std::string& text) override { AppendLogLine(fileName_, text); }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

private:
    std::string fileName_;
};

// Keeps lines in memory. With a capacity other than 0, every 1001st append cuts the whole text
// down to "......" plus its last capacity - 6 characters.
class TMemoryLogAppender : public TLogAppender {
public:
    explicit TMemoryLogAppender(std::int32_t capacity = 0) : capacity_(capacity) {}
    void Append(const std::string& text) override;
    // Every line followed by CR LF.
    std::string GetText() const;
    void Clear();
    bool IsEmpty() const { return lines_.empty(); }
    std::int32_t Capacity() const { return capacity_; }

private:
    void SetText(const std::string& text);

    std::vector<std::string> lines_;
    std::int32_t capacity_;
    std::int32_t counter_ = 0;
};

class TLogger {
public:
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    void Log(std::uint8_t level, const std::string& text);
    void Log(TLogLevel level, const std::string& text) { Log(static_cast<std::uint8_t>(level), text); }
    void Debug(const std::string& text) { Log(TLogLevel::llDebug, text); }
    void Info(const std::string& text) { Log(TLogLevel::llInfo, text); }
    void Error(const std::string& text) { Log(TLogLevel::llError, text); }

private:
    std::vector<TLogAppender*> appenders_;
};

// The process-wide registry of loggers, looked up by name without regard to case.
class TLog {
public:
    static TLogger& GetLogger(const std::string& name);
    static TLogger& Global() { return GetLogger("Global"); }

    // Start-up: the registry and the process memory log on "Global" (debug, 524288 characters).
    static void Initialize();
    // Shut-down: frees the memory log, then every logger.
    static void Finalize();
    // The process memory log; null outside Initialize/Finalize.
    static TMemoryLogAppender* MemoryLog();

private:
    static TLog& Registry();
    std::vector<std::pair<std::string, std::unique_ptr<TLogger>>> loggers_;
    std::unique_ptr<TMemoryLogAppender> memoryLog_;
};

class TDebugHelper {
public:
    // The text of the process memory log (empty when there is none).
    static std::string GetLogText();
    static void ClearLog();
};

}  // namespace mt
