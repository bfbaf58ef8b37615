#pragma once
// The notice of the update check: "Updates are available ..." with the download page, or (manual
// check only) "This is the latest version ..." with the update news page.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "support/UUpdateCheck.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace mt::support {

class TNotifyUpdateDlg : public QDialog {
    Q_OBJECT
public:
    // "Upgrade Notify" for the automatic check, "Check Update" for the manual one.
    explicit TNotifyUpdateDlg(TUpdateCheckMode mode, QWidget* parent = nullptr);

    void SetUpdateAvailable(const std::string& latest, const std::string& downloadUrl);
    void SetUpToDate(const std::string& current, const std::string& newsUrl);
    // exec(), or the show hook when one is set.
    void ShowModal();
    // Opens the link's address (QDesktopServices, or the open hook when one is set).
    void OpenLink();

    QString HeaderText() const;
    QString NoticeText() const;
    const QString& LinkUrl() const { return url_; }
    QCheckBox* NotNotifyCheck() const { return chkNotNotify_; }
    QPushButton* CloseButton() const { return btnClose_; }

    // Test seams: receive the filled dialog instead of exec(), the address instead of a browser.
    static void SetShowHook(std::function<void(TNotifyUpdateDlg&)> hook);
    static void SetOpenUrlHook(std::function<void(const QString&)> hook);

private:
    void SetLink(const std::string& url);

    QLabel* lblHeader_;
    QLabel* lblNotice_;
    QLabel* lblLink_;
    QCheckBox* chkNotNotify_;
    QPushButton* btnClose_;
    QString url_;
};

}  // namespace mt::support
