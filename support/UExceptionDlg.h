#pragma once
// "Error Message": the error, a picture of the window it happened in and the program's recent
// log, with a way to send them to the maker's report service. Nothing is sent unless the user
// asks.
#include <QDialog>
#include <functional>
#include <string>

#include "support/UErrorReport.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace mt::support {

class TExceptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionDlg(QWidget* parent = nullptr);

    // The message, its label and the report's pairs.
    void SetMessage(const std::string& message, const std::string& systemInfo);
    // The picture to offer; empty when there is none.
    void SetScreenshot(const std::string& file);
    // Sends as "Send Report" does; true when the service answered. The dialog stays usable while
    // it waits and shows that it is sending; closing it then stops the sending.
    bool SendReport();

    TErrorReport& Report() { return report_; }
    const std::string& ReplyText() const { return reply_; }
    QString LabelText() const;

    // The service's address and the time allowed; tests shorten it.
    static void SetTimeout(int milliseconds);
    // The most the whole sending may take, however steadily the service trickles its reply.
    static void SetDeadline(int milliseconds);

protected:
    void reject() override;

private:
    void ShowSending(bool sending);

    TErrorReport report_;
    std::string message_;
    std::string screenshot_;
    std::string reply_;
    bool hasScreenshot_ = false;
    bool sending_ = false;
    bool closeAsked_ = false;
    QLabel* lblMessage_;
    QLabel* lblNotice_;
    QLabel* imgScreenshot_;
    QLabel* lblSending_;
    QPushButton* btnSend_;
    QPlainTextEdit* memLog_;
    QCheckBox* chkIncludeScreenshot_;
    QCheckBox* chkIncludeLog_;
};

// The error report of the window mode: takes a picture of the active window, shows the dialog and
// afterwards the service's reply.
void ShowErrorReport(const std::string& message);

}  // namespace mt::support
