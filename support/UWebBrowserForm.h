#pragma once
// "Web Browser": the report service's reply as a page. HTML shows, nothing runs and nothing is
// fetched from elsewhere; links open in the user's browser.
#include <QDialog>
#include <QTextBrowser>

namespace mt::support {

// A text browser that loads no resources (images, style sheets) from anywhere.
class TLocalTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class TWebBrowserForm : public QDialog {
    Q_OBJECT
public:
    explicit TWebBrowserForm(QWidget* parent = nullptr);
    void SetPage(const QString& html);
    QTextBrowser* Browser() const { return browser_; }

private:
    TLocalTextBrowser* browser_;
};

}  // namespace mt::support
