/*
 * Declares the narrow set of calls through which output code reports progress, writes texts and
 * lines, and fills a grid. Pure virtual calls must be supplied by each implementation, while those
 * with empty bodies are optional. Nothing here holds state, so positions, texts and choices live
 * in the implementing control.
 */
#pragma once
// The interfaces (Intf) of the window controls the outputers write to; the windows bind real
// controls (ui/wizard/UOutputControls.h), tests bind fakes.
#include <string>

namespace mt {

enum class TColor { clWindowText, clBlue, clRed, clPurple, clGreen, clOlive };

class TProgressBarIntf {
public:
    virtual ~TProgressBarIntf() = default;
    virtual void SetMax(int max) = 0;
    virtual int Max() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    // Does nothing unless overridden, so a fake without a screen can leave it out.
    virtual void Repaint() {}
};

class TLabelIntf {
public:
    virtual ~TLabelIntf() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetHint(const std::string& /*hint*/) {}
    virtual void SetColor(TColor /*color*/) {}
    virtual void Repaint() {}
};

class TTextListIntf {
public:
    virtual ~TTextListIntf() = default;
    virtual void Add(const std::string& line) = 0;
    virtual void Clear() = 0;
};

enum class TGridColumnKind { gckText, gckButton, gckList };

class TItemGridIntf {
public:
    virtual ~TItemGridIntf() = default;
    virtual int RowCount() const = 0;
    virtual std::string Cell(int column, int row) const = 0;
    // The column comes before the row here, in Cell and in SetCellColor; both are ints, so swapped
    // arguments would compile.
    virtual void SetCell(int column, int row, const std::string& text) = 0;
    virtual void SetCellColor(int column, int row, TColor color) = 0;
    virtual TGridColumnKind ColumnKind(int column) const = 0;
    // List columns: their choices.
    virtual bool HasChoice(int column, const std::string& choice) const = 0;
    virtual void AddChoice(int column, const std::string& choice) = 0;
};

}  // namespace mt
