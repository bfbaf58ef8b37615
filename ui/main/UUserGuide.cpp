#include "ui/main/UUserGuide.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "support/UMessageBoxes.h"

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
        support::ShowMessageBox(
            parent, support::TMessageKind::mkNotice,
            (QObject::tr("The user guide is not installed. It was looked for here:\n") + candidates.join('\n'))
                .toStdString(),
            "Marrowtab");
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        support::ShowMessageBox(parent, support::TMessageKind::mkFailure,
                                QObject::tr("No program could open the user guide %1.").arg(guide).toStdString(),
                                "Marrowtab");
}

}  // namespace mt::ui
