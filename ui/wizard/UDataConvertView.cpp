/*
 * Mutes a view by blocking Qt signals on its watched controls, then gives them back their earlier
 * state.
 */
#include "ui/wizard/UDataConvertView.h"

#include <QWidget>

#include "ui/wizard/UMessages.h"

namespace mt::ui {

TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::WatchEvent(QObject* control) {
    if (control) watched_.push_back({control, false});
}

void TDataConvertView::MuteEvents() {
    // A second pass would record wasBlocked as true, and unmuting would then leave the controls
    // blocked.
    if (muted_) return;
    for (auto& w : watched_)
        if (w.control) w.wasBlocked = w.control->blockSignals(true);
    muted_ = true;
}

void TDataConvertView::UnmuteEvents() {
    if (!muted_) return;
    for (auto& w : watched_)
        if (w.control) w.control->blockSignals(w.wasBlocked);
    muted_ = false;
}

void TDataConvertView::DoChange(QObject* sender) {
    // The flag also stops notices from controls that are not watched.
    if (!muted_ && onChange_) onChange_(sender);
}

bool TDataConvertView::Refuse(QWidget* control, const std::string& message) {
    ShowRefusal(control, message);
    if (control) control->setFocus();
    return false;
}

}  // namespace mt::ui
