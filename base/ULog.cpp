#include "base/ULog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "base/UClock.h"
#include "base/UErrors.h"
#include "base/UStrUtils.h"

namespace mt {

const char* LogLevelTag(std::uint8_t level) {
    switch (level) {
        case 1: return "[info]\t";
        case 2: return "[warn]\t";
        case 3: return "[error]\t";
        case 4: return "[fatal]\t";
        default: return "[debug]\t";
    }
}

std::string LogLine(const std::string& text) { return "[" + FormatLogTime(Now()) + "] " + text + "\r\n"; }

void AppendLogLine(const std::string& fileName, const std::string& text) {
    if (fileName.empty()) return;
    AppendLogText(fileName, LogLine(text));
}

void AppendLogText(const std::string& fileName, const std::string& line) {
    if (fileName.empty()) return;
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (IsStandardErrorLog(fileName)) {
        const std::string text = ReplaceAll(line, "\r\n", "\n");
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        return;
    }
    std::FILE* f = std::fopen(fileName.c_str(), "ab");
    if (!f) throw EInOutError(errno, fileName);
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    const int writeErr = errno;
    if (std::fclose(f) != 0) throw EInOutError(errno, fileName);
    if (!written) throw EInOutError(writeErr, fileName);
}

void TMemoryLogAppender::Append(const std::string& text) {
    lines_.push_back(FormatLogTime(Now()) + "\t" + text);
    if (capacity_ == 0) return;
    if (counter_ > 999) {
        counter_ = 0;
        const std::string all = GetText();
        const auto capacity = static_cast<std::size_t>(capacity_);
        if (all.size() > capacity) {
            const std::size_t keep = capacity > 6 ? capacity - 6 : 0;
            SetText("......" + all.substr(all.size() - keep));
        }
    } else {
        ++counter_;
    }
}

std::string TMemoryLogAppender::GetText() const {
    std::size_t size = 0;
    for (const auto& l : lines_) size += l.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& l : lines_) {
        text += l;
        text += "\r\n";
    }
    return text;
}

// Splits on CR LF, CR or LF; a final line break adds no empty line.
void TMemoryLogAppender::SetText(const std::string& text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines_.push_back(text.substr(start));
            break;
        }
        lines_.push_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

void TMemoryLogAppender::Clear() { lines_.clear(); }

void TLogger::AddAppender(TLogAppender* appender) {
    if (appender) appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    appenders_.erase(std::remove(appenders_.begin(), appenders_.end(), appender), appenders_.end());
}

void TLogger::Log(std::uint8_t level, const std::string& text) {
    // Copy: an appender may detach itself or others while we visit.
    const auto appenders = appenders_;
    for (TLogAppender* a : appenders)
        if (a->Threshold() <= level) a->Append(LogLevelTag(level) + text);
}

TLog& TLog::Registry() {
    static TLog registry;
    return registry;
}

TLogger& TLog::GetLogger(const std::string& name) {
    auto& loggers = Registry().loggers_;
    for (auto& [n, logger] : loggers)
        if (SameText(n, name)) return *logger;
    loggers.emplace_back(name, std::make_unique<TLogger>());
    return *loggers.back().second;
}

void TLog::Initialize() {
    TLog& r = Registry();
    if (r.memoryLog_) return;
    r.memoryLog_ = std::make_unique<TMemoryLogAppender>(524288);
    r.memoryLog_->SetDebugLevel();
    Global().AddAppender(r.memoryLog_.get());
}

void TLog::Finalize() {
    TLog& r = Registry();
    if (r.memoryLog_) Global().RemoveAppender(r.memoryLog_.get());
    r.memoryLog_.reset();
    r.loggers_.clear();
}

TMemoryLogAppender* TLog::MemoryLog() { return Registry().memoryLog_.get(); }

std::string TDebugHelper::GetLogText() {
    const auto* log = TLog::MemoryLog();
    return log ? log->GetText() : std::string();
}

void TDebugHelper::ClearLog() {
    if (auto* log = TLog::MemoryLog()) log->Clear();
}

}  // namespace mt
