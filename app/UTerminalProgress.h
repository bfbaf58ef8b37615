#pragma once
// The progress of a command-line run on a terminal: one line per item, redrawn in place, with the
// item's name, the rows written, the share of the total when it is known, rows a second and the
// time taken. It writes to its stream only, never to the run's log.
#include <cstdio>
#include <functional>
#include <string>

#include "engine/UConvertOutputer.h"

namespace mt {

class TTerminalProgressOutputer : public TLogConvertOutputer {
public:
    // itemName tells the item being converted when one starts.
    TTerminalProgressOutputer(std::FILE* out, std::function<std::string()> itemName);
    ~TTerminalProgressOutputer() override;

    void OnStart(TConvertStatus& s) override;
    void OnProgress(TConvertStatus& s) override;
    void OnEnd(TConvertStatus& s) override;

    // "name: 1200 rows (12%), 3400 rows/s, 0.4 s"; total below 1: not known.
    static std::string LineText(const std::string& name, long long rows, long long total, double milliseconds);
    // The text cut to fit a terminal of the given width (0: not known, kept whole).
    static std::string FitToWidth(const std::string& text, int columns);
    // Whether progress goes to standard error: only when it is a terminal.
    static bool StandardErrorIsTerminal();

private:
    void Draw(const TConvertStatus& s);
    void EndLine();

    std::FILE* out_;
    std::function<std::string()> itemName_;
    std::string name_;
    bool lineOpen_ = false;
    unsigned calls_ = 0;
    double lastDraw_ = 0;
};

}  // namespace mt
