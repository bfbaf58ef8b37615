/*
 * Looks for the guide in a fixed order of places and opens the first file found in the desktop's
 * viewer. A missing guide and a viewer that fails to start each get their own message.
 */
#include "ui/main/UUserGuide.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace mt::ui {

// For a program in /usr/bin the cleaned path is /usr/share/doc/marrowtab/user-guide.md. The second
// place exists only in builds that define MARROWTAB_SOURCE_DIR.
QStringList UserGuideCandidates() {
    QStringList candidates{
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/marrowtab/user-guide.md")};
#ifdef MARROWTAB_SOURCE_DIR
    candidates << QString::fromUtf8(MARROWTAB_SOURCE_DIR "/docs/user-guide.md");
#endif
    return candidates;
}

QString FindUserGuide(const QStringList& candidates) {
    for (const QString& file : candidates)
        if (QFileInfo(file).isFile()) return file;
    return {};
}

void OpenUserGuide(QWidget* parent) {
    const QStringList candidates = UserGuideCandidates();
    const QString guide = FindUserGuide(candidates);
    if (guide.isEmpty()) {
        QMessageBox::information(
            parent, "Marrowtab",
            QObject::tr("The user guide is not installed. It was looked for here:\n") + candidates.join('\n'));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        QMessageBox::warning(parent, "Marrowtab", QObject::tr("No program could open the user guide %1.").arg(guide));
}

}  // namespace mt::ui
