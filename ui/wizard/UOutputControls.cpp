/*
 * Maps the engine's label colours to Qt colours and applies them through the label's palette.
 */
#include "ui/wizard/UOutputControls.h"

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

}  // namespace mt::ui
