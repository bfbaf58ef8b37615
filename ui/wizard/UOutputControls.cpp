#include "ui/wizard/UOutputControls.h"

#include <QScrollBar>
#include <QTextCursor>

namespace mt::ui {

void TQtLabel::SetColor(TColor color) {
    QPalette palette = label_->palette();
    QColor c;
    switch (color) {
        // Taken from a default palette, since the label's own may still hold the colour of an
        // earlier call.
        case TColor::clWindowText: c = label_->style() ? QPalette().color(QPalette::WindowText) : Qt::black; break;
        case TColor::clBlue: c = QColor(0, 0, 0xC0); break;
        case TColor::clRed: c = QColor(0xC0, 0, 0); break;
        case TColor::clPurple: c = QColor(0x80, 0, 0x80); break;
        case TColor::clGreen: c = QColor(0, 0x80, 0); break;
        case TColor::clOlive: c = QColor(0x80, 0x80, 0); break;
    }
    palette.setColor(QPalette::WindowText, c);
    label_->setPalette(palette);
}

// Keeps a memo at the end of its text while it follows: as lines are added and as its lines wrap
// anew (a run can add every line before the page is first laid out). Only the user's own moves of
// the bar stop or resume the following.
class TOutputFollower : public QObject {
public:
    explicit TOutputFollower(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
        setObjectName("outputFollower");
        connect(memo->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, [this](int, int max) {
            if (following_) memo_->verticalScrollBar()->setValue(max);
        });
        connect(memo->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
            QScrollBar* bar = memo_->verticalScrollBar();
            following_ = bar->sliderPosition() >= bar->maximum();
        });
    }
    void Follow() { following_ = true; }
    void ShowEnd() {
        if (!following_) return;
        // The cursor, not the bar, knows where the text ends.
        memo_->moveCursor(QTextCursor::End);
        memo_->ensureCursorVisible();
    }

private:
    QPlainTextEdit* memo_;
    bool following_ = true;
};

namespace {

// One follower a memo, whichever list writes to it.
TOutputFollower* FollowerOf(QPlainTextEdit* memo) {
    if (auto* follower = memo->findChild<TOutputFollower*>("outputFollower", Qt::FindDirectChildrenOnly))
        return follower;
    return new TOutputFollower(memo);
}

}  // namespace

TQtTextList::TQtTextList(QPlainTextEdit* memo) : memo_(memo), follower_(FollowerOf(memo)) {}

void TQtTextList::Clear() {
    memo_->clear();
    follower_->Follow();
}

void TQtTextList::Add(const std::string& line) {
    memo_->appendPlainText(QString::fromStdString(line));
    follower_->ShowEnd();
}

}  // namespace mt::ui
