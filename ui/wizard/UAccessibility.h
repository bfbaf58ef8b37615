#pragma once
// What screen readers read of our windows, where Qt's own interfaces fall short: on Linux a combo
// box is named after its current entry, so a reader hears "Data" where the box is "Sheet Name".
class QLabel;
class QString;

namespace mt::ui {

// After each application object is made: the factories installed last are asked first.
void InstallAccessibleInterfaces();

// A label whose text is news (a connection's state, a result): the text becomes the label's
// description, which readers announce when it changes, under the label's fixed name.
void SetStatusText(QLabel* label, const QString& text);

}  // namespace mt::ui
