#pragma once
// The run page's Qt controls as the outputers see them.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "engine/UOutputControlsIntf.h"

namespace mt::ui {

class TQtProgressBar : public TProgressBarIntf {
public:
    explicit TQtProgressBar(QProgressBar* bar) : bar_(bar) {}
    void SetMax(int max) override { bar_->setMaximum(max); }
    int Max() const override { return bar_->maximum(); }
    void SetPosition(int position) override { bar_->setValue(position); }
    int Position() const override { return bar_->value(); }
    // Painted with the next pass of the event loop (every 50 ms during a run), not at once:
    // painting every hundred rows cost a third of an export's time.
    void Repaint() override { bar_->update(); }

private:
    QProgressBar* bar_;
};

class TQtLabel : public TLabelIntf {
public:
    explicit TQtLabel(QLabel* label) : label_(label) {}
    void SetText(const std::string& text) override { label_->setText(QString::fromStdString(text)); }
    std::string Text() const override { return label_->text().toStdString(); }
    void SetHint(const std::string& hint) override { label_->setToolTip(QString::fromStdString(hint)); }
    void SetColor(TColor color) override;
    void Repaint() override { label_->update(); }

private:
    QLabel* label_;
};

class TOutputFollower;

class TQtTextList : public TTextListIntf {
public:
    explicit TQtTextList(QPlainTextEdit* memo);
    // The memo follows the run's output unless the user scrolled up to read.
    void Add(const std::string& line) override;
    // A new run's output is followed again.
    void Clear() override;

private:
    QPlainTextEdit* memo_;
    TOutputFollower* follower_;  // a child of the memo
};

}  // namespace mt::ui
