/*
 * Draws the steps of a wizard as rows, the current one bold and highlighted, and shows a step's
 * second string as its tooltip. sizeHint, paintEvent and event share kMargin and RowHeight, so a
 * change to the row layout has to be made in all three.
 */
#include "ui/wizard/UWizardStepList.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace mt::ui {

namespace {
constexpr int kMargin = 10;
constexpr int kMarkWidth = 22;
}  // namespace

TWizardStepList::TWizardStepList(QWidget* parent) : QWidget(parent) {
    setObjectName("wimg1");
    setAccessibleName(tr("Steps"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TWizardStepList::SetSteps(const std::vector<std::pair<std::string, std::string>>& steps) {
    steps_ = steps;
    // Keeps the index inside a shorter list: index 4 with three steps becomes 2, and an empty list
    // gives -1, which highlights no row.
    current_ = std::min(current_, Count() - 1);
    // The preferred size depends on the steps, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// The index counts from zero and the description from one: index 1 of four steps reads "Step 2 of
// 4".
void TWizardStepList::SetCurrent(int index) {
    current_ = index;
    // Screen readers read the current step from the description.
    if (index >= 0 && index < Count())
        setAccessibleDescription(
            tr("Step %1 of %2: %3").arg(index + 1).arg(Count()).arg(QString::fromStdString(steps_[index].first)));
    update();
}

int TWizardStepList::RowHeight() const { return fontMetrics().height() * 2; }

QSize TWizardStepList::sizeHint() const {
    int width = 137;
    // Measured in bold, because any step can become the current one, which is drawn bold. A name
    // 120 pixels wide needs 120 + 22 + 20 = 162; one of 95 or less stays at 137.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const auto& step : steps_)
        width =
            std::max(width, metrics.horizontalAdvance(QString::fromStdString(step.first)) + kMarkWidth + 2 * kMargin);
    // An empty list still keeps room for one row.
    return {width, kMargin * 2 + RowHeight() * std::max(1, Count())};
}

void TWizardStepList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(width() - 1, 0, width() - 1, height());
    const int row = RowHeight();
    for (int i = 0; i < Count(); ++i) {
        const QRect line(kMargin, kMargin + i * row, width() - 2 * kMargin, row);
        const bool current = i == current_;
        QFont f = font();
        f.setBold(current);
        painter.setFont(f);
        if (current) {
            painter.fillRect(line.adjusted(-kMargin / 2, 2, kMargin / 2, -2), pal.color(QPalette::Highlight));
            painter.setPen(pal.color(QPalette::HighlightedText));
        } else {
            // Steps before the current one use the normal text colour, later ones the placeholder
            // colour.
            painter.setPen(pal.color(i < current_ ? QPalette::Text : QPalette::PlaceholderText));
        }
        // Numbered, so the order reads without colour too.
        painter.drawText(line.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1) + ".");
        painter.drawText(line.adjusted(kMarkWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(steps_[i].first));
    }
}

bool TWizardStepList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = (help->pos().y() - kMargin) / RowHeight();
        // The division rounds towards zero, so a point in the top margin, such as y = 5, gives row
        // 0. The check on y keeps it from showing the first step's tip.
        if (help->pos().y() >= kMargin && index >= 0 && index < Count())
            QToolTip::showText(help->globalPos(), QString::fromStdString(steps_[index].second), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace mt::ui
