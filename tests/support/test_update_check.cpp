// The update check: version texts and the decision, the store values of the automatic check, the
// request to a version service on the loopback address (answers, errors, silence, replies too long
// to take, redirects), the notice dialog and its "Do not remind me again" box, and a program with
// no service configured.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <optional>

#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/URegistry.h"
#include "support/LoopbackService.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "support/UNotifyUpdateDlg.h"
#include "support/UUpdateCheck.h"

using namespace mt;
using namespace mt::support;

namespace {

// What a check showed: the notice dialog as it was filled, or the plain message.
struct TShown {
    // These are copies taken while the show hook runs, so a test can compare them after the check
    // has ended without touching the dialog.
    QString title, header, notice, link;
    bool notNotifyChecked = false;
};

// Shared ground for the tests that use the store, the hooks and the configured address. The hooks
// capture this and append to the vectors below, so a test that runs several checks clears the
// vectors between them, and TearDown removes the hooks before the fixture dies.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestApplication();
        // With both values gone each test starts as a program that has never checked, whatever an
        // earlier test left in the store.
        reg_.DeleteValue(kAppRegKey, kNotNotifyUpdate);
        reg_.DeleteValue(kAppRegKey, kCheckUpdateDate);
        savedUrl_ = AppConfig().updateUrl;
        TNotifyUpdateDlg::SetShowHook([this](TNotifyUpdateDlg& dlg) {
            shown_.push_back({dlg.windowTitle(), dlg.HeaderText(), dlg.NoticeText(), dlg.LinkUrl(),
                              dlg.NotNotifyCheck()->isChecked()});
        });
        // Title and text are joined with a colon and a space, the form the tests compare with, and
        // the empty reply accepts nothing.
        SetMessageHook([this](const TMessageRequest& box) {
            messages_.push_back(box.title + ": " + box.text);
            return TMessageReply{};
        });
        SetUpdateCheckObserver([this](const TUpdateCheckReport& r) { reports_.push_back(r); });
    }
    void TearDown() override {
        // Waiting comes first: a check still running could otherwise finish after the hooks are
        // cleared, or report into a fixture that is being destroyed.
        EXPECT_TRUE(WaitForUpdateChecks(5000));
        TNotifyUpdateDlg::SetShowHook({});
        TNotifyUpdateDlg::SetOpenUrlHook({});
        SetMessageHook({});
        SetUpdateCheckObserver({});
        // The timeout is shared by all checks in the process, and some tests shorten it to 300 ms,
        // so the default is set again for the next test.
        SetUpdateCheckTimeoutMs(kDefaultUpdateTimeoutMs);
        AppConfig().updateUrl = savedUrl_;
    }
    // A missing value comes back as nullopt, which the tests keep apart from a value that is
    // stored but empty.
    std::optional<std::string> Stored(const char* name) const { return reg_.ReadString(kAppRegKey, name); }
    // Passing nullopt deletes the value, so a table row can ask for a missing value as easily as
    // for a text.
    void Store(const char* name, const std::optional<std::string>& value) {
        if (value) reg_.WriteString(kAppRegKey, name, *value);
        else reg_.DeleteValue(kAppRegKey, name);
    }

    TRegistry reg_;
    std::string savedUrl_;
    std::vector<TShown> shown_;
    std::vector<std::string> messages_;
    std::vector<TUpdateCheckReport> reports_;
};

// A service that answers with exactly this text reports no update; it is the two-part form, not
// the full version sent in the request.
const std::string kCurrent = CurrentVersionOf(ProgramVersion());
// Noon of the day stored as "20240515". Counted from the start of its day, "20240514" is then 36
// hours old and due, while "20240515" is 12 hours old and not due.
const TLocalTime kToday{2024, 5, 15, 12, 0, 0, 0};

}  // namespace

// A part that is absent or empty becomes "x", so the result has two parts even for an empty
// version: "7." gives "7.x" and ".5.1" gives "x.5".
TEST(UpdateVersions, CurrentVersionIsTheFirstTwoParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.4.1.200723", "2.4"}, {"0.9.0", "0.9"}, {"3", "3.x"}, {"", "x.x"}, {".5.1", "x.5"}, {"7.", "7.x"}};
    for (const auto& [full, current] : cases) EXPECT_EQ(CurrentVersionOf(full), current) << full;
}

// No order between versions is looked at. "2.40" counts as an update to "2.4" although the numbers
// are equal, because the texts differ; an answer that is not a number, or is zero in whatever
// form, never counts.
TEST(UpdateVersions, AnUpdateIsANonZeroNumberOtherThanTheCurrentText) {
    struct Case {
        const char* latest;
        const char* current;
        bool available;
    };
    const Case cases[] = {
        {"2.5", "2.4", true},       {"3", "2.4", true},
        {"2.4", "2.4", false},      {"2.40", "2.4", true},  // compared as text
        {"", "2.4", false},         {"0", "2.4", false},
        {"0.0", "2.4", false},      {"<html>Not found</html>", "2.4", false},
        {"2.5 beta", "2.4", false}, {"2.5.1", "2.4", false},  // not a number
    };
    for (const auto& c : cases) EXPECT_EQ(IsUpdateAvailable(c.latest, c.current), c.available) << c.latest;
}

// "-1", "1" and "true" in different letter cases mean true. Other texts, even "yes" and the empty
// one, mean false, so an unknown value leaves the reminder on.
TEST(UpdateVersions, BooleanTextsOfTheStore) {
    const std::pair<const char*, bool> cases[] = {{"-1", true}, {"1", true},      {"True", true}, {"TRUE", true},
                                                  {"0", false}, {"False", false}, {"", false},    {"yes", false}};
    for (const auto& [text, value] : cases) EXPECT_EQ(BoolTextIsTrue(text), value) << text;
}

// The base is trimmed of spaces and trailing slashes, because the page addresses below add a path
// with its own leading slash. An empty result means there is no usable service, which is also what
// another scheme or plain words give.
TEST(UpdateVersions, ServiceAddresses) {
    EXPECT_EQ(UpdateServiceBase(" http://127.0.0.1:8080/ "), "http://127.0.0.1:8080");
    EXPECT_EQ(UpdateServiceBase("https://example.invalid/x//"), "https://example.invalid/x");
    EXPECT_EQ(UpdateServiceBase(""), "");
    EXPECT_EQ(UpdateServiceBase("ftp://example.invalid"), "");
    EXPECT_EQ(UpdateServiceBase("not an address"), "");
    const std::string base = "http://127.0.0.1:8080";
    EXPECT_EQ(VersionCheckUrl(base, "2.4.1.200723"),
              "http://127.0.0.1:8080/versioncheck.php?product=Marrowtab&version=2.4.1.200723");
    EXPECT_EQ(DownloadPageUrl(base), "http://127.0.0.1:8080/marrowtab/");
    EXPECT_EQ(UpdateNewsUrl(base), "http://127.0.0.1:8080/update_news.php?product=Marrowtab");
}

// The store keeps a day without a time, so the age is counted from midnight of that day and must
// be more than 24 hours. A check made late on the 14th is therefore due again one second after
// midnight on the 15th, not a full day later.
TEST(UpdateVersions, DueMoreThanADayAfterTheStartOfTheStoredDay) {
    struct Case {
        const char* stored;
        TLocalTime now;
        bool due;
    };
    const Case cases[] = {
        {"20240515", {2024, 5, 15, 23, 59, 0, 0}, false},  // today
        {"20240514", {2024, 5, 15, 0, 0, 0, 0}, false},    // exactly 24 hours
        {"20240514", {2024, 5, 15, 0, 0, 1, 0}, true},     // yesterday
        {"20240513", {2024, 5, 15, 12, 0, 0, 0}, true},    // two days ago
        {"20231231", {2024, 1, 1, 12, 0, 0, 0}, true},     // yesterday, over a year's end
        {"20240601", {2024, 5, 15, 12, 0, 0, 0}, false},   // a date ahead (clock put back)
        {"garbage!", {2024, 5, 15, 12, 0, 0, 0}, true},    // no date: check and write a good one
    };
    for (const auto& c : cases) EXPECT_EQ(IsCheckDue(c.stored, FromLocalTime(c.now)), c.due) << c.stored;
    // Month and day are padded with zeros to keep the eight-digit form that IsCheckDue reads.
    EXPECT_EQ(CheckDateText(FromLocalTime({2024, 1, 2, 3, 4, 5, 6})), "20240102");
}

// The step itself changes the store in two cases: a missing reminder value is written as "False"
// and makes the check due at once, and a missing date beside a present, false reminder value
// becomes today. A due step leaves the date as it was; it is the check that writes it.
TEST_F(UpdateCheckTest, AutomaticStepsReadAndWriteTheStore) {
    struct Case {
        std::optional<std::string> notNotify, date;
        TAutomaticStep step;
        std::optional<std::string> notNotifyAfter, dateAfter;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, TAutomaticStep::Due, "False", std::nullopt},  // first check
        {std::nullopt, "20240515", TAutomaticStep::Due, "False", "20240515"},      // first check even today
        {"-1", "20240501", TAutomaticStep::Skip, "-1", "20240501"},
        {"True", std::nullopt, TAutomaticStep::Skip, "True", std::nullopt},
        {"0", std::nullopt, TAutomaticStep::NotDue, "0", "20240515"},  // missing date: today, not due
        {"False", "20240515", TAutomaticStep::NotDue, "False", "20240515"},
        {"0", "20240514", TAutomaticStep::Due, "0", "20240514"},
        {"0", "20240513", TAutomaticStep::Due, "0", "20240513"},
    };
    // Both values are set or deleted for each row, so no row depends on what the one before it
    // wrote.
    for (const auto& c : cases) {
        Store(kNotNotifyUpdate, c.notNotify);
        Store(kCheckUpdateDate, c.date);
        EXPECT_EQ(AutomaticCheckStep(reg_, FromLocalTime(kToday)), c.step)
            << c.notNotify.value_or("(none)") << " " << c.date.value_or("(none)");
        EXPECT_EQ(Stored(kNotNotifyUpdate), c.notNotifyAfter);
        EXPECT_EQ(Stored(kCheckUpdateDate), c.dateAfter);
    }
}

// The whole check against a service on the loopback address, both modes.
TEST_F(UpdateCheckTest, ChecksAgainstAVersionService) {
    if (!UpdateCheckBuiltIn()) GTEST_SKIP() << "built without the update check";
    struct Case {
        const char* name;
        TUpdateCheckMode mode;
        std::optional<std::string> notNotify, date;
        int status;
        std::string body;
        // Whether the service must see a request at all; a check that is skipped has to stay off
        // the network, not just stay silent.
        bool requested;
        TUpdateOutcome outcome;
        QString header;  // empty: nothing shown
    };
    // The header names the program's own version, never the service's answer, so a reply such as
    // an HTML page does not reach the user.
    const QString upToDate = QString::fromStdString("This is the latest version (" + kCurrent + ") of Marrowtab");
    const QString available = "Updates are available for Marrowtab, version 99.1";
    const auto A = TUpdateCheckMode::Automatic;
    const auto M = TUpdateCheckMode::Manual;
    // The rows come mostly in pairs, because the modes differ in two ways: an automatic check
    // obeys the reminder value and the date and shows nothing when up to date, while a manual one
    // ignores both values and reports either result. The padded answer " 99.1\n" must be trimmed
    // to give the same header as "99.1".
    const Case cases[] = {
        {"same version, automatic", A, "0", "20240514", 200, kCurrent + "\r\n", true, TUpdateOutcome::UpToDate, ""},
        {"same version, manual", M, "0", "20240515", 200, kCurrent, true, TUpdateOutcome::UpToDate, upToDate},
        {"newer, automatic", A, "0", "20240514", 200, " 99.1\n", true, TUpdateOutcome::UpdateAvailable, available},
        {"newer, manual", M, "0", "20240515", 200, "99.1", true, TUpdateOutcome::UpdateAvailable, available},
        {"not a number, automatic", A, "0", "20240513", 200, "<html>oops</html>", true, TUpdateOutcome::UpToDate, ""},
        {"not a number, manual", M, "0", "20240513", 200, "<html>oops</html>", true, TUpdateOutcome::UpToDate,
         upToDate},
        {"empty body, manual", M, "0", "20240513", 200, "", true, TUpdateOutcome::UpToDate, upToDate},
        {"status 500, automatic", A, "0", "20240513", 500, "99.1", true, TUpdateOutcome::UpToDate, ""},
        {"status 500, manual", M, "0", "20240513", 500, "99.1", true, TUpdateOutcome::UpToDate, upToDate},
        {"not notify, automatic", A, "-1", "20240501", 200, "99.1", false, TUpdateOutcome::NotNotify, ""},
        {"not notify, manual", M, "-1", "20240501", 200, "99.1", true, TUpdateOutcome::UpdateAvailable, available},
        {"checked today", A, "0", "20240515", 200, "99.1", false, TUpdateOutcome::NotDue, ""},
        {"checked yesterday", A, "0", "20240514", 200, "99.1", true, TUpdateOutcome::UpdateAvailable, available},
        {"no date", A, "0", std::nullopt, 200, "99.1", false, TUpdateOutcome::NotDue, ""},
        {"first check", A, std::nullopt, std::nullopt, 200, "99.1", true, TUpdateOutcome::UpdateAvailable, available},
    };
    // Holds the date at kToday for the whole loop, so the stored dates in the table mean the same
    // on whatever day the tests run.
    test::FixedClock clock(kToday);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown_.clear();
        reports_.clear();
        Store(kNotNotifyUpdate, c.notNotify);
        Store(kCheckUpdateDate, c.date);
        // A new service for each row starts with an empty request list, so the count below belongs
        // to this row alone.
        test::TLoopbackService service(
            test::TLoopbackService::Response(c.status, "text/plain", QByteArray::fromStdString(c.body)));
        ASSERT_TRUE(service.Listening());
        AppConfig().updateUrl = service.Url();
        if (c.mode == A) StartAutomaticCheck(nullptr);
        else StartManualCheck(nullptr);
        // The start calls return before the answer is there; reports, dialog and store can be
        // compared only after this wait.
        ASSERT_TRUE(WaitForUpdateChecks(5000));

        // This is asserted because the request line at index 0 is read next.
        ASSERT_EQ(service.requests.size(), c.requested ? 1u : 0u);
        if (c.requested) {
            EXPECT_EQ(service.RequestLine(0),
                      "GET /versioncheck.php?product=Marrowtab&version=" + ProgramVersion() + " HTTP/1.1");
        }
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0].outcome, c.outcome);
        EXPECT_EQ(reports_[0].requested, c.requested);
        // Holds for the rows with status 500 too: an answer did arrive, so the check is not
        // failed, but its body "99.1" is ignored and the result is up to date.
        EXPECT_FALSE(reports_[0].answer.failed);
        if (c.header.isEmpty()) {
            EXPECT_TRUE(shown_.empty());
        } else {
            ASSERT_EQ(shown_.size(), 1u);
            EXPECT_EQ(shown_[0].title, c.mode == A ? "Upgrade Notify" : "Check Update");
            EXPECT_EQ(shown_[0].header, c.header);
            // The result picks both the notice and the link: an update leads to the download page,
            // and no update to the news page.
            const bool isNew = c.outcome == TUpdateOutcome::UpdateAvailable;
            EXPECT_EQ(shown_[0].notice, isNew ? "Please download and install latest version from "
                                              : "You can see update news on this page: ");
            EXPECT_EQ(shown_[0].link.toStdString(),
                      isNew ? service.Url() + "/marrowtab/" : service.Url() + "/update_news.php?product=Marrowtab");
            // The box shows the stored choice: it is checked in the manual row with "-1", and
            // unchecked where the value is "0" or missing.
            EXPECT_EQ(shown_[0].notNotifyChecked, BoolTextIsTrue(c.notNotify.value_or("")));
        }
        // A check that asked writes today; the others leave the date (a missing one becomes today).
        EXPECT_EQ(Stored(kCheckUpdateDate), c.requested || !c.date ? std::optional<std::string>("20240515") : c.date);
        // A present value is left as it was, in its own spelling; the first check is the row where
        // a missing one turns into "False".
        EXPECT_EQ(Stored(kNotNotifyUpdate), c.notNotify ? c.notNotify : std::optional<std::string>("False"));
    }
}

TEST_F(UpdateCheckTest, AServiceThatNeverAnswersTimesOutAsUpToDate) {
    if (!UpdateCheckBuiltIn()) GTEST_SKIP() << "built without the update check";
    test::FixedClock clock(kToday);
    // Long enough to be told apart from a call that returns at once, and far below the 5 seconds
    // the test is ready to wait.
    SetUpdateCheckTimeoutMs(300);
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/plain", "99.1"), /*answer=*/false);
    ASSERT_TRUE(service.Listening());
    AppConfig().updateUrl = service.Url();
    for (const auto mode : {TUpdateCheckMode::Automatic, TUpdateCheckMode::Manual}) {
        SCOPED_TRACE(mode == TUpdateCheckMode::Automatic ? "automatic" : "manual");
        shown_.clear();
        reports_.clear();
        Store(kNotNotifyUpdate, "0");
        Store(kCheckUpdateDate, "20240501");
        QElapsedTimer timer;
        // Started before the check, so the first reading measures the start call alone and the
        // later one the call together with the timeout.
        timer.start();
        if (mode == TUpdateCheckMode::Automatic) StartAutomaticCheck(nullptr);
        else StartManualCheck(nullptr);
        // The call itself does not wait for the service.
        EXPECT_LT(timer.elapsed(), 250);
        EXPECT_EQ(RunningUpdateChecks(), 1);
        ASSERT_TRUE(WaitForUpdateChecks(5000));
        // The bound lies 50 ms under the timeout to leave room for timers that fire slightly
        // early.
        EXPECT_GE(timer.elapsed(), 250);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_TRUE(reports_[0].answer.failed);
        EXPECT_FALSE(reports_[0].answer.error.empty());
        // A failed request counts as "the latest is the current version".
        EXPECT_EQ(reports_[0].answer.latest, kCurrent);
        EXPECT_EQ(reports_[0].outcome, TUpdateOutcome::UpToDate);
        // A failure is told to the user only as "up to date", and only when the user asked; the
        // automatic check stays silent.
        EXPECT_EQ(shown_.size(), mode == TUpdateCheckMode::Manual ? 1u : 0u);
        // The date moves to today even though the request failed, so a dead service is not asked
        // again at each automatic check of the same day.
        EXPECT_EQ(Stored(kCheckUpdateDate), "20240515");
    }
    // One request for each mode: a check that times out does not try again.
    EXPECT_EQ(service.requests.size(), 2u);
    // The log is where the failure can be found, since the dialog does not mention it.
    EXPECT_NE(TDebugHelper::GetLogText().find("no answer from the version service"), std::string::npos);
}

// Replies the check must not take whole: one larger than a version text can be (streamed, so the
// client has to cut it off), redirects off the service and redirect loops. Each is a failed check.
TEST_F(UpdateCheckTest, OversizedRepliesAndRedirectsOffTheServiceAreFailedChecks) {
    if (!UpdateCheckBuiltIn()) GTEST_SKIP() << "built without the update check";
    using TService = test::TLoopbackService;
    // A second service that would gladly answer 99.1; if a redirect to it were followed, the
    // outcome would be an update and its request list would not stay empty.
    TService other(TService::Response(200, "text/plain", "99.1"));
    ASSERT_TRUE(other.Listening());
    // Makes a responder that gives the same answer to any request. The inner lambda holds its own
    // copy, because the answer passed in is a temporary that is gone when the table is used.
    const auto always = [](const TService::TAnswer& answer) { return [answer](const QByteArray&) { return answer; }; };
    struct Case {
        const char* name;
        TService::TResponder answer;
        bool failed;
        TUpdateOutcome outcome;
        bool streamed = false;  // a long reply the check has to cut off
    };
    // The cap is inclusive: a reply of exactly kMaxVersionReplyBytes is read, and one byte more
    // fails. The long replies come with and without a stated length, so the limit cannot rest on
    // the length header alone. A redirect within the service takes two requests, the second for
    // /moved, and still succeeds.
    const Case cases[] = {
        {"reply at the cap", always({TService::Padded("text/plain", "99.1", kMaxVersionReplyBytes)}), false,
         TUpdateOutcome::UpdateAvailable},
        {"reply a byte over the cap", always({TService::Padded("text/plain", "99.1", kMaxVersionReplyBytes + 1)}), true,
         TUpdateOutcome::UpToDate},
        {"long reply with its length", always(TService::LongStream("text/plain", true)), true, TUpdateOutcome::UpToDate,
         true},
        {"long reply ended by the connection", always(TService::LongStream("text/plain", false)), true,
         TUpdateOutcome::UpToDate, true},
        {"redirect on the service",
         [](const QByteArray& request) {
             return TService::TAnswer{request.startsWith("GET /moved") ? TService::Response(200, "text/plain", "99.1")
                                                                       : TService::Redirect(302, "/moved")};
         },
         false, TUpdateOutcome::UpdateAvailable},
        {"redirect to another service",
         always({TService::Redirect(307, other.Url() + "/versioncheck.php?product=Marrowtab")}), true,
         TUpdateOutcome::UpToDate},
        {"redirect loop", always({TService::Redirect(302, "/versioncheck.php?product=Marrowtab")}), true,
         TUpdateOutcome::UpToDate},
    };
    test::FixedClock clock(kToday);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports_.clear();
        shown_.clear();
        TService service(c.answer);
        ASSERT_TRUE(service.Listening());
        AppConfig().updateUrl = service.Url();
        // A manual check is used because it ignores the date, which the first case sets to today;
        // an automatic one would not be due from the second case on.
        StartManualCheck(nullptr);
        ASSERT_TRUE(WaitForUpdateChecks(20000));
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0].answer.failed, c.failed) << reports_[0].answer.error;
        EXPECT_EQ(reports_[0].outcome, c.outcome);
        // The error text is present exactly when the check failed, so either can be relied on.
        EXPECT_EQ(reports_[0].answer.error.empty(), !c.failed);
        // The manual check still says where the news are.
        EXPECT_EQ(shown_.size(), 1u);
        // Cut off long before its end: the service could not write it all.
        if (c.streamed) {
            EXPECT_EQ(service.finishedAnswers, 0);
        }
    }
    // The redirect is refused before anything is sent, not merely after the other service has
    // answered.
    EXPECT_TRUE(other.requests.empty());
}

TEST_F(UpdateCheckTest, AWindowClosedBeforeTheAnswerGetsNoNotice) {
    if (!UpdateCheckBuiltIn()) GTEST_SKIP() << "built without the update check";
    test::FixedClock clock(kToday);
    // The service stays silent, so this short timeout is what ends the check once the window is
    // gone.
    SetUpdateCheckTimeoutMs(300);
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/plain", "99.1"), /*answer=*/false);
    ASSERT_TRUE(service.Listening());
    AppConfig().updateUrl = service.Url();
    auto* window = new QWidget;
    StartManualCheck(window);
    // No events are processed between the start and this line, so the window dies while the check
    // is still under way, and the check must notice that its parent no longer exists.
    delete window;
    ASSERT_TRUE(WaitForUpdateChecks(5000));
    ASSERT_EQ(reports_.size(), 1u);
    // The check still runs to its end: it reports and writes the date, and just the notice is left
    // out.
    EXPECT_FALSE(reports_[0].shown);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Stored(kCheckUpdateDate), "20240515");
}

TEST_F(UpdateCheckTest, StoppingDropsARunningCheck) {
    if (!UpdateCheckBuiltIn()) GTEST_SKIP() << "built without the update check";
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/plain", "99.1"), /*answer=*/false);
    ASSERT_TRUE(service.Listening());
    AppConfig().updateUrl = service.Url();
    StartManualCheck(nullptr);
    ASSERT_EQ(RunningUpdateChecks(), 1);
    QElapsedTimer timer;
    timer.start();
    // Lets the request reach the service, then stops well before the 10 s timeout.
    while (service.requests.empty() && timer.elapsed() < 3000) QCoreApplication::processEvents();
    // The loop above gives up after 3 seconds, so a request that never came fails here instead of
    // hanging the test.
    EXPECT_EQ(service.requests.size(), 1u);
    StopUpdateChecks();
    // Up to 3 seconds may go to the loop, which leaves at least one for stopping; a stop that
    // waited for the timeout would go past this.
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(RunningUpdateChecks(), 0);
    // Runs what is still queued, so a late result from the stopped check would show up in the
    // lists below. Unlike a timeout, a stop makes no report.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(shown_.empty());
}

TEST_F(UpdateCheckTest, NoServiceConfigured) {
    // This service is never configured; it is there to show that no request goes to it when the
    // address is unusable.
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/plain", "99.1"));
    ASSERT_TRUE(service.Listening());
    // Empty, blank and of another scheme: all three lead to an empty service base and must behave
    // alike.
    for (const char* url : {"", "   ", "ftp://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        reports_.clear();
        messages_.clear();
        AppConfig().updateUrl = url;
        StartAutomaticCheck(nullptr);
        StartManualCheck(nullptr);
        // Both calls end at once without a running check, so the reports can be read with no wait,
        // in the order of the calls: automatic first, manual second.
        EXPECT_EQ(RunningUpdateChecks(), 0);
        ASSERT_EQ(reports_.size(), 2u);
        const auto expected = UpdateCheckBuiltIn() ? TUpdateOutcome::NoService : TUpdateOutcome::TurnedOff;
        EXPECT_EQ(reports_[0].outcome, expected);
        EXPECT_FALSE(reports_[0].shown);
        EXPECT_EQ(reports_[1].outcome, expected);
        // Only the manual check says so, plainly.
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0],
                  std::string("Check Update: ") + (UpdateCheckBuiltIn() ? kNoUpdateService : kUpdateCheckOff));
    }
    EXPECT_TRUE(service.requests.empty());
    EXPECT_TRUE(shown_.empty());
    // The automatic check left the store alone.
    EXPECT_EQ(Stored(kNotNotifyUpdate), std::nullopt);
    EXPECT_EQ(Stored(kCheckUpdateDate), std::nullopt);
}

// The address is valid here, so it is the build alone that stops the request. The single message
// comes from the manual check.
TEST_F(UpdateCheckTest, TurnedOffBuildSendsNothing) {
    if (UpdateCheckBuiltIn()) GTEST_SKIP() << "built with the update check";
    test::TLoopbackService service(test::TLoopbackService::Response(200, "text/plain", "99.1"));
    ASSERT_TRUE(service.Listening());
    AppConfig().updateUrl = service.Url();
    StartAutomaticCheck(nullptr);
    StartManualCheck(nullptr);
    EXPECT_EQ(RunningUpdateChecks(), 0);
    EXPECT_TRUE(service.requests.empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], std::string("Check Update: ") + kUpdateCheckOff);
}

TEST_F(UpdateCheckTest, NoticeDialogBoxLinkAndClose) {
    for (const auto mode : {TUpdateCheckMode::Automatic, TUpdateCheckMode::Manual}) {
        // The box takes its state from the store, so the value is removed for the second mode,
        // which would otherwise start with the "-1" left by the first.
        Store(kNotNotifyUpdate, std::nullopt);
        TNotifyUpdateDlg dlg(mode);
        EXPECT_EQ(dlg.windowTitle(), mode == TUpdateCheckMode::Automatic ? "Upgrade Notify" : "Check Update");
        EXPECT_EQ(dlg.NotNotifyCheck()->text(), "Do not remind me again");
        EXPECT_EQ(dlg.CloseButton()->text(), "Close");
        EXPECT_FALSE(dlg.NotNotifyCheck()->isChecked());
        // Opening the dialog writes nothing; every click writes the box's state.
        EXPECT_EQ(Stored(kNotNotifyUpdate), std::nullopt);
        // Each click flips the box, and checked is stored as "-1", unchecked as "0". The odd
        // number of clicks leaves it checked, which the next dialog must pick up from the store.
        for (const char* expected : {"-1", "0", "-1"}) {
            dlg.NotNotifyCheck()->click();
            EXPECT_EQ(Stored(kNotNotifyUpdate), expected);
        }
        TNotifyUpdateDlg again(mode);
        EXPECT_TRUE(again.NotNotifyCheck()->isChecked());

        std::vector<QString> opened;
        TNotifyUpdateDlg::SetOpenUrlHook([&](const QString& url) { opened.push_back(url); });
        // The same dialog is filled twice to show that each call replaces both the header and the
        // link of the one before.
        dlg.SetUpdateAvailable("3.1", "http://127.0.0.1:9/marrowtab/");
        EXPECT_EQ(dlg.HeaderText(), "Updates are available for Marrowtab, version 3.1");
        dlg.OpenLink();
        dlg.SetUpToDate("3.0", "http://127.0.0.1:9/update_news.php?product=Marrowtab");
        EXPECT_EQ(dlg.HeaderText(), "This is the latest version (3.0) of Marrowtab");
        // The label is found by its object name, so renaming it breaks this line. A click on the
        // link must do the same as OpenLink, which is why one list collects both addresses in
        // order.
        emit dlg.findChild<QLabel*>("lblLink")->linkActivated(dlg.LinkUrl());
        EXPECT_EQ(opened, (std::vector<QString>{"http://127.0.0.1:9/marrowtab/",
                                                "http://127.0.0.1:9/update_news.php?product=Marrowtab"}));

        // The dialog has to be visible first, or the check that Close hides it would pass without
        // proving a thing.
        dlg.show();
        dlg.CloseButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}
