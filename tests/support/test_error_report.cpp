// The error report: its label rules, the pairs sent as a multipart form to a report service on the
// loopback address, what is left out (the log when not included, every password), the timeout of
// a service that never answers, the deadline of one that trickles, replies too long to take,
// redirects, closing the dialog while it sends, and a program with no service configured.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "app/UAppStartup.h"
#include "app/UDBConvertApp.h"
#include "app/UMarrowtab.h"
#include "base/UAppConfig.h"
#include "base/ULog.h"
#include "base/UPasswordCipher.h"
#include "db/DbTestUtil.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/LoopbackService.h"
#include "support/TestEnv.h"
#include "support/UErrorReport.h"
#include "support/UExceptionDlg.h"
#include "support/UMessageBoxes.h"

namespace mt::test {
void RegisterLayers() { InitializeUnits(); }
}  // namespace mt::test

using namespace mt;
using namespace mt::support;

namespace {

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestApplication();
        SetProcessArguments("/usr/bin/marrowtab", {});
        TMarrowtab::Instance();
        SetMessageHook([this](const TMessageRequest& box) {
            said.push_back(box.text);
            return TMessageReply{};
        });
    }
    void TearDown() override {
        SetMessageHook({});
        TExceptionDlg::SetTimeout(10000);
        TExceptionDlg::SetDeadline(kDefaultReportDeadlineMs);
        AppConfig().reportUrl.clear();
        TApp::FreeInstance();
    }
    test::TempDir dir;
    std::vector<std::string> said;
};

}  // namespace

TEST(ErrorReportRules, LabelsAndSolutionNotices) {
    const std::pair<std::string, std::string> labels[] = {
        {"Assertion failure (x.cpp, line 3)", "Assertion failure"},
        {"Access violation at address 0040 in module 'x'", "Memory Error"},
        {"UniDAC: connection lost", "Database Error"},
        {"Cannot open people.db: file is not a database", "Cannot open people.db: file is not a database"},
        {"an Assertion failure later", "an Assertion failure later"},
        // Faults that name the program's classes: the user reads a plain label.
        {"Cast Error: TObject to TWizardDlg, Real type: TOutputDlg", "Internal Error"},
        {"TConvertSessionObjectFactory.NewWizard Error ConvertTypeOptions: x", "Internal Error"},
        {"Can not find class type: UNoSuch.TNoSuch", "Internal Error"},
        {"Class: TDBHelper Should implement GetStringToDateFunction", "Internal Error"},
        {"Should inherited InitUIForSubControllers for UFoo.TFoo", "Internal Error"},
        // A name that only looks like one stays as it is.
        {"TOrders.xlsx is locked", "TOrders.xlsx is locked"},
        {"Table: \"TCustomers\" not exists.", "Table: \"TCustomers\" not exists."},
    };
    for (const auto& [message, label] : labels) EXPECT_EQ(TErrorReport::LabelFor(message), label) << message;

    // On Windows the matcher points to the Access database engine.
    TErrorReport report;
    EXPECT_EQ(report.MatchSolution("Cannot open C:\\data\\shop.mdb", "", true), "");
    EXPECT_EQ(report.Keyword(), "");
    EXPECT_EQ(report.MatchSolution("Something failed", "while opening shop.accdb", true), kEngineNotice);
    EXPECT_EQ(report.Keyword(), "office_engine");
    EXPECT_EQ(report.Pair("keyword"), "office_engine");

    // Elsewhere there is no such component to install: no notice and no keyword.
    TErrorReport elsewhere;
    EXPECT_EQ(elsewhere.MatchSolution("Something failed", "while opening shop.accdb", false), "");
    EXPECT_EQ(elsewhere.Keyword(), "");
    EXPECT_EQ(elsewhere.Pair("keyword"), "");
}

TEST_F(ErrorReportTest, SendsThePairsAsAMultipartFormWithoutAnyPassword) {
    // An encrypted database opened with a password: neither it nor its saved form may leave.
    const std::string db = dir.File("locked.db");
    test::MakeDatabase(db, "create table t(x);", "aes256cbc", "Pa55-w0rd!");
    ASSERT_TRUE(TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon().LogonFromCmdLine(
        {"sqlite_database=" + db, "sqlite_password=Pa55-w0rd!"}));
    TLog::Global().Info("Logon sqlite_database=\"" + db + "\" sqlite_password=\"Pa55-w0rd!\"");
    TLog::Global().Info("Saved " + EncryptPassword("Pa55-w0rd!"));
    TLog::Global().Info("pragma key = 'Pa55-w0rd!'");
    const std::string screenshot = dir.File("screenshot.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(screenshot), "JPG", 70));

    test::TLoopbackService service(test::TLoopbackService::Response(
        200, "text/html; charset=utf-8", "<p>Known problem: <a href=\"https://example.com/fix\">fix</a></p>"));
    AppConfig().reportUrl = service.Url() + "/";
    TExceptionDlg dlg;
    dlg.SetMessage("Cannot open " + db + " with password Pa55-w0rd!", "Debian GNU/Linux 12\r\nSystem Language: en");
    dlg.SetScreenshot(screenshot);
    EXPECT_EQ(dlg.Report().Pair("os_version"), "Debian GNU/Linux 12");
    EXPECT_EQ(dlg.Report().Pair("access_version"), "");  // no AccessPath: not sent
    ASSERT_TRUE(dlg.SendReport()) << (said.empty() ? "" : said.back());
    EXPECT_EQ(dlg.ReplyText(), "<p>Known problem: <a href=\"https://example.com/fix\">fix</a></p>");
    ASSERT_EQ(service.requests.size(), 1u);
    const QByteArray body = service.requests[0];
    EXPECT_TRUE(body.startsWith("POST /report_exception.php HTTP/1.1")) << body.left(60).toStdString();
    for (const char* field : {"app_name", "os_version", "app_version", "info", "msg", "log"})
        EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"" + QByteArray(field) + "\"")) << field;
    EXPECT_FALSE(body.contains("name=\"access_version\""));
    EXPECT_TRUE(body.contains("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit"));
    EXPECT_TRUE(
        body.contains("Content-Type: mime/jpeg\r\nContent-Disposition: form-data; name=\"screenshot\"; "
                      "filename=\"screenshot.jpg\""));
    EXPECT_TRUE(body.contains("\r\n\r\nMarrowtab\r\n"));
    EXPECT_FALSE(body.contains("Pa55-w0rd!"));
    EXPECT_FALSE(body.contains(QByteArray::fromStdString(EncryptPassword("Pa55-w0rd!"))));
    EXPECT_TRUE(body.contains("Cannot open"));
    // Sending took the log along and emptied it.
    EXPECT_EQ(TDebugHelper::GetLogText(), "");
}

TEST_F(ErrorReportTest, TheShownLogPutsAMessagesFurtherLinesUnderItsFirstAndLeavesTheLogAsItIs) {
    TLog::Global().Info("Cannot open shop.db:\nfile is not a database\r\n  (code 26)");
    TLog::Global().Error("one line");
    const std::string log = TDebugHelper::GetLogText();
    TExceptionDlg dlg;
    dlg.SetMessage("Cannot open shop.db", "Linux");
    dlg.show();
    QApplication::processEvents();
    auto* shown = dlg.findChild<QPlainTextEdit*>("memLog");
    ASSERT_NE(shown, nullptr);
    // Where a text begins in the box, after its line's time, level and tabs or its own tabs.
    const auto textStart = [&](const QString& text) {
        QTextCursor cursor = shown->document()->find(text);
        EXPECT_FALSE(cursor.isNull()) << text.toStdString();
        cursor.setPosition(cursor.selectionStart());
        return shown->cursorRect(cursor).left();
    };
    const int message = textStart("Cannot open");
    EXPECT_GT(message, shown->cursorRect(QTextCursor(shown->document()->find("Cannot open").block())).left());
    EXPECT_EQ(textStart("file is not"), message);
    EXPECT_EQ(textStart("  (code 26)"), message);
    EXPECT_EQ(textStart("one line"), message);
    // The log itself, which goes with the report, is untouched.
    EXPECT_EQ(TDebugHelper::GetLogText(), log);
}

TEST_F(ErrorReportTest, TheLogStaysWhenNotIncludedAndNothingGoesWithoutAService) {
    TLog::Global().Info("a line of the log");
    TExceptionDlg dlg;
    dlg.SetMessage("Access violation at address 00000000", "Linux");
    EXPECT_EQ(dlg.LabelText().toStdString(), "Memory Error");
    EXPECT_EQ(dlg.Report().Pair("msg"), "Access violation at address 00000000");
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("chkIncludeScreenshot")->isChecked());

    // No service configured: a plain message, nothing sent, the log kept.
    EXPECT_FALSE(dlg.SendReport());
    EXPECT_EQ(said, std::vector<std::string>{kNoReportService});

    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/html; charset=utf-8", "thanks"));
    AppConfig().reportUrl = service.Url();
    dlg.findChild<QCheckBox*>("chkIncludeLog")->setChecked(false);
    ASSERT_TRUE(dlg.SendReport());
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_FALSE(service.requests[0].contains("name=\"log\""));
    EXPECT_FALSE(service.requests[0].contains("name=\"screenshot\""));
    EXPECT_NE(TDebugHelper::GetLogText().find("a line of the log"), std::string::npos);
}

TEST_F(ErrorReportTest, TheDialogShowsNoClassNamesAndNoWindowsAdviceHere) {
    // A failed open of an Access file: on this system there is no engine to install.
    TExceptionDlg dlg;
    const std::string fault = "Cast Error: TObject to TWizardDlg, Real type: TOutputDlg";
    TLog::Global().Info("while opening shop.accdb");
    dlg.SetMessage(fault, "Linux");
    const auto* label = dlg.findChild<QLabel*>("lblMessage");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Internal Error");
    EXPECT_EQ(label->toolTip().toStdString(), "Internal Error");
    const auto* notice = dlg.findChild<QLabel*>("lblNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text().toStdString(), kDefaultNotice);
    EXPECT_EQ(dlg.Report().Keyword(), "");
    // What is sent keeps the whole message for the maker.
    EXPECT_EQ(dlg.Report().Pair("msg"), fault);
    EXPECT_NE(dlg.Report().Pair("info").find(fault), std::string::npos);
}

TEST_F(ErrorReportTest, TheDialogsOwnBoxesAreANoticeAndAFailure) {
    std::vector<TMessageRequest> boxes;
    SetMessageHook([&](const TMessageRequest& box) {
        boxes.push_back(box);
        return TMessageReply{};
    });
    TExceptionDlg dlg;
    dlg.SetMessage("Cannot open people.db", "Linux");
    EXPECT_FALSE(dlg.SendReport());
    // Nothing listens on the service's port: the send fails.
    AppConfig().reportUrl = "http://127.0.0.1:9/";
    EXPECT_FALSE(dlg.SendReport());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kNoReportService);
    EXPECT_EQ(boxes[0].kind, TMessageKind::mkNotice);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].title, "Error Message");
    EXPECT_EQ(boxes[1].kind, TMessageKind::mkFailure);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes[1].text.empty());
}

TEST_F(ErrorReportTest, AServiceThatNeverAnswersTimesOut) {
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/html; charset=utf-8", ""), false);
    AppConfig().reportUrl = service.Url();
    TExceptionDlg::SetTimeout(300);
    TExceptionDlg dlg;
    dlg.SetMessage("boom", "Linux");
    EXPECT_FALSE(dlg.SendReport());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_FALSE(said[0].empty());
    EXPECT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(dlg.ReplyText(), "");
}

// Replies the dialog must not take whole (larger than a report reply can be, streamed so the
// client has to cut them off) and redirects, which would carry the report, log included, elsewhere.
TEST_F(ErrorReportTest, OversizedRepliesAndRedirectsAreNotTaken) {
    using TService = test::TLoopbackService;
    TService other(TService::Response(200, "text/html; charset=utf-8", "thanks"));
    ASSERT_TRUE(other.Listening());
    struct Case {
        const char* name;
        TService::TAnswer answer;
        bool sent;
        bool streamed = false;  // a long reply the dialog has to cut off
    };
    const Case cases[] = {
        {"reply at the cap", {TService::Padded("text/html", "thanks", kMaxReportReplyBytes)}, true},
        {"reply a byte over the cap", {TService::Padded("text/html", "thanks", kMaxReportReplyBytes + 1)}, false},
        {"long reply with its length", TService::LongStream("text/html", true), false, true},
        {"long reply ended by the connection", TService::LongStream("text/html", false), false, true},
        {"redirect to another service", {TService::Redirect(307, other.Url() + "/report_exception.php")}, false},
        {"redirect on the service", {TService::Redirect(307, "/elsewhere.php")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        TService service([&](const QByteArray&) { return c.answer; });
        ASSERT_TRUE(service.Listening());
        AppConfig().reportUrl = service.Url();
        TExceptionDlg dlg;
        dlg.SetMessage("boom", "Linux");
        EXPECT_EQ(dlg.SendReport(), c.sent);
        EXPECT_EQ(said.size(), c.sent ? 0u : 1u);
        EXPECT_EQ(dlg.ReplyText().size(), c.sent ? static_cast<std::size_t>(kMaxReportReplyBytes) : 0u);
        // The report went to the service once and nowhere else.
        EXPECT_EQ(service.requests.size(), 1u);
        if (c.streamed) {
            EXPECT_EQ(service.finishedAnswers, 0);
        }
    }
    EXPECT_TRUE(other.requests.empty());
}

// A service that keeps the connection alive with a byte now and then is given up at the deadline.
TEST_F(ErrorReportTest, AReplyTricklingInEndsAtTheDeadline) {
    using TService = test::TLoopbackService;
    const TService::TAnswer trickle{TService::Response(200, "text/html; charset=utf-8", "thanks for the report"),
                                    /*dripMs=*/50};
    TService service([&](const QByteArray&) { return trickle; });
    ASSERT_TRUE(service.Listening());
    AppConfig().reportUrl = service.Url();
    TExceptionDlg::SetTimeout(5000);
    TExceptionDlg::SetDeadline(300);
    TExceptionDlg dlg;
    dlg.SetMessage("boom", "Linux");
    EXPECT_FALSE(dlg.SendReport());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_FALSE(said[0].empty());
    EXPECT_EQ(service.finishedAnswers, 0);
    EXPECT_EQ(dlg.ReplyText(), "");
}

// While it waits the dialog shows that it is sending and takes clicks: "Close" stops the sending
// and closes the dialog, with no message.
TEST_F(ErrorReportTest, CloseWhileSendingStopsIt) {
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/html; charset=utf-8", "thanks"),
                                   /*answer=*/false);
    ASSERT_TRUE(service.Listening());
    AppConfig().reportUrl = service.Url();
    TExceptionDlg::SetTimeout(5000);
    TExceptionDlg dlg;
    dlg.SetMessage("boom", "Linux");
    dlg.show();
    auto* send = dlg.findChild<QPushButton*>("btnSendReport");
    auto* close = dlg.findChild<QPushButton*>("btnClose");
    ASSERT_TRUE(send && close);
    bool sendEnabled = true;
    QString status;
    QTimer::singleShot(100, &dlg, [&] {
        sendEnabled = send->isEnabled();
        auto* sending = dlg.findChild<QLabel*>("lblSending");
        if (sending && sending->isVisible()) status = sending->text();
        close->click();
    });
    EXPECT_FALSE(dlg.SendReport());
    EXPECT_FALSE(sendEnabled);
    EXPECT_EQ(status, "Sending the report...");
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(send->isEnabled());
}
