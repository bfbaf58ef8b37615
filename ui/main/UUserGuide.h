#pragma once
// The user guide, opened by "Content" and by the logon dialog's Help button.
#include <QString>
#include <QStringList>

class QWidget;

namespace mt::ui {

// Where the guide is looked for: installed beside the program, then in the source tree it was built from.
QStringList UserGuideCandidates();
// The first candidate that exists; "" when none does.
QString FindUserGuide(const QStringList& candidates);
// Opens the guide with the desktop's viewer; says plainly when it is not there.
void OpenUserGuide(QWidget* parent);

}  // namespace mt::ui
