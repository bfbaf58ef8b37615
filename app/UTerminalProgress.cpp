#include "app/UTerminalProgress.h"

#include <unistd.h>

#include <cstdlib>

#include "base/UClock.h"
#include "base/UPlatform.h"

namespace mt {

namespace {

// Rows between looks at the clock: a look costs more than a row of a narrow table.
constexpr unsigned kRowsPerCheck = 1024;
// Redraws a second at most: a terminal slower than the export must not hold it up.
constexpr double kRedrawMilliseconds = 200;
constexpr std::size_t kNameWidth = 40;

std::string ElapsedText(double milliseconds) {
    char buf[32];
    const double seconds = milliseconds / 1000;
    if (seconds < 60) {
        std::snprintf(buf, sizeof buf, "%.1f s", seconds);
    } else {
        const long long whole = static_cast<long long>(seconds);
        std::snprintf(buf, sizeof buf, "%lld:%02lld", whole / 60, whole % 60);
    }
    return buf;
}

}  // namespace

TTerminalProgressOutputer::TTerminalProgressOutputer(std::FILE* out, std::function<std::string()> itemName)
    : out_(out), itemName_(std::move(itemName)) {}

TTerminalProgressOutputer::~TTerminalProgressOutputer() { EndLine(); }

bool TTerminalProgressOutputer::StandardErrorIsTerminal() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) == 1 && !(term && std::string(term) == "dumb");
}

std::string TTerminalProgressOutputer::LineText(const std::string& name, long long rows, long long total,
                                                double milliseconds) {
    std::string text = name.size() > kNameWidth ? name.substr(0, kNameWidth - 3) + "..." : name;
    text += ": " + std::to_string(rows) + " rows";
    if (total > 0) text += " (" + std::to_string(rows * 100 / total) + "%)";
    if (milliseconds >= 1)
        text += ", " + std::to_string(static_cast<long long>(rows * 1000.0 / milliseconds)) + " rows/s";
    return text + ", " + ElapsedText(milliseconds);
}

void TTerminalProgressOutputer::OnStart(TConvertStatus& s) {
    EndLine();
    name_ = itemName_ ? itemName_() : std::string();
    if (name_.empty()) name_ = "export";
    calls_ = 0;
    Draw(s);
}

void TTerminalProgressOutputer::OnProgress(TConvertStatus& s) {
    if (++calls_ % kRowsPerCheck != 0) return;
    if (TickCount() - lastDraw_ >= kRedrawMilliseconds) Draw(s);
}

void TTerminalProgressOutputer::OnEnd(TConvertStatus& s) {
    TLogConvertOutputer::OnEnd(s);
    Draw(s);
    EndLine();
}

std::string TTerminalProgressOutputer::FitToWidth(const std::string& text, int columns) {
    if (columns <= 1) return text;
    // One column short of the width: a line that fills the last column wraps on some terminals.
    const std::size_t room = static_cast<std::size_t>(columns - 1);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a UTF-8 sequence
        if (characters++ == room) return text.substr(0, i);
    }
    return text;
}

void TTerminalProgressOutputer::Draw(const TConvertStatus& s) {
    lastDraw_ = TickCount();
    // Back to the line's start, the text, then the rest of an earlier, longer text cleared. The
    // width is asked each time: the window may have been resized.
    const std::string line =
        FitToWidth(LineText(name_, s.convertedRows, s.totalRows, s.Elapsed()), TerminalColumns(fileno(out_)));
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    std::fflush(out_);
    lineOpen_ = true;
    SetTerminalLineOpen(true);
}

void TTerminalProgressOutputer::EndLine() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
    SetTerminalLineOpen(false);
}

}  // namespace mt
