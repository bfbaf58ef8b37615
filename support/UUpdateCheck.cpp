/*
 * Asks a web service for the latest version and tells the user when it differs from the running
 * one. StartAutomaticCheck and StartManualCheck validate the service address, and the automatic
 * one also asks AutomaticCheckStep whether a check is due. StartRequest then creates a
 * TUpdateCheckJob, whose worker thread runs AskVersionService while the main thread goes on. The
 * finished job returns to the main thread, where HandleAnswer stores the date, shows the notice
 * and reports to the observer. The set of running jobs, which waiting and stopping rely on, has no
 * lock and belongs to the main thread.
 */
#include "support/UUpdateCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>

#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/URegistry.h"
#include "base/UStrUtils.h"
#include "support/UMessageBoxes.h"
#include "support/UNotifyUpdateDlg.h"
#include "support/UServiceReply.h"

namespace mt::support {

namespace {

// Atomic, so it can be set and read from different threads; a job copies the value when it is
// created, and later changes do not affect it.
std::atomic<int> gTimeoutMs{kDefaultUpdateTimeoutMs};

std::function<void(const TUpdateCheckReport&)>& Observer() {
    static std::function<void(const TUpdateCheckReport&)> observer;
    return observer;
}

void Report(const TUpdateCheckReport& report) {
    if (Observer()) Observer()(report);
}

void ShowMessage(QWidget* parent, const std::string& text) {
    ShowMessageBox(parent, TMessageKind::mkNotice, text, "Check Update");
}

std::string TodayText() { return CheckDateText(Now()); }

void WriteCheckDate() { WriteUserRegString(kAppRegKey, kCheckUpdateDate, TodayText()); }

// Fills and shows the notice for an answer, on the main thread; writes the date of the check.
void HandleAnswer(TUpdateCheckMode mode, const std::string& base, const TVersionAnswer& answer, QWidget* parent,
                  bool parentGone) {
    TUpdateCheckReport report;
    report.mode = mode;
    report.requested = true;
    report.answer = answer;
    report.current = CurrentVersionOf(ProgramVersion());
    // A failed request arrives with latest equal to the current version, so it takes the UpToDate
    // branch.
    const bool available = IsUpdateAvailable(answer.latest, report.current);
    report.outcome = available ? TUpdateOutcome::UpdateAvailable : TUpdateOutcome::UpToDate;
    // The date below is written for a failed request too, so the next automatic check waits as it
    // would after an answer.
    if (answer.failed) TLog::Global().Info("Update check: no answer from the version service: " + answer.error);
    // Written before the modal notice, so a notice left open does not lose the date.
    WriteCheckDate();
    // An automatic check that finds nothing newer stays silent, and so does one whose window was
    // closed meanwhile; the observer still gets its report.
    if (!parentGone && (available || mode == TUpdateCheckMode::Manual)) {
        auto* dlg = new TNotifyUpdateDlg(mode, parent);
        if (available) dlg->SetUpdateAvailable(answer.latest, DownloadPageUrl(base));
        else dlg->SetUpToDate(report.current, UpdateNewsUrl(base));
        // The modal loop can destroy the parent window and the dialog with it. The guard is then
        // null and the delete does nothing, where the plain pointer would be deleted twice.
        QPointer<TNotifyUpdateDlg> guard(dlg);
        report.shown = true;
        dlg->ShowModal();
        delete guard.data();
    }
    Report(report);
}

// One request on its own thread; the object lives on the main thread and receives the answer.
class TUpdateCheckJob : public QObject {
public:
    // The worker gets copies of its inputs and a share of the answer object, never the job itself,
    // so it touches no member that belongs to the main thread.
    TUpdateCheckJob(TUpdateCheckMode mode, std::string base, QWidget* parent)
        : mode_(mode), base_(std::move(base)), parent_(parent), hadParent_(parent != nullptr) {
        Jobs().insert(this);
        auto answer = answer_;
        const std::string baseUrl = base_;
        const std::string version = ProgramVersion();
        const int timeout = UpdateCheckTimeoutMs();
        thread_ = QThread::create([answer, baseUrl, version, timeout] {
            *answer = AskVersionService(baseUrl, version, timeout,
                                        [] { return QThread::currentThread()->isInterruptionRequested(); });
        });
        // Emitted on the worker thread; runs here on the main thread.
        connect(thread_, &QThread::finished, this, [this] { Finish(); });
        // Started last, when the finished signal is already connected, so that even a request that
        // ends at once is noticed.
        thread_->start();
    }

    // Serves finished and stopped jobs alike; erasing a job that Finish has already taken out is
    // harmless. The interruption makes the worker's cancelled callback return true, and the wait
    // has to come before the delete because a QThread must not be destroyed while it runs. A
    // Finish still queued is dropped together with the job.
    ~TUpdateCheckJob() override {
        Jobs().erase(this);
        thread_->requestInterruption();
        thread_->wait();
        delete thread_;
    }

    // Plain pointers that own nothing: a job is listed from its constructor until Finish or its
    // destructor, whichever comes first.
    static std::set<TUpdateCheckJob*>& Jobs() {
        static std::set<TUpdateCheckJob*> jobs;
        return jobs;
    }

private:
    void Finish() {
        // finished is emitted just before the thread really ends; after the wait the worker's
        // write to the answer is complete and can be read without a lock.
        thread_->wait();
        // Taken out before the notice opens: its modal loop may run StopUpdateChecks, which would
        // otherwise delete this job while Finish is still using it. An open notice therefore does
        // not count as a running check.
        Jobs().erase(this);
        const TVersionAnswer answer = *answer_;
        // Tells a check started without a window, which may still show its notice, from one whose
        // window has been destroyed since.
        const bool parentGone = hadParent_ && !parent_;
        HandleAnswer(mode_, base_, answer, parent_.data(), parentGone);
        // After the notice: the modal loop must not delete the object whose slot is running.
        deleteLater();
    }

    TUpdateCheckMode mode_;
    std::string base_;
    QPointer<QWidget> parent_;
    bool hadParent_;
    std::shared_ptr<TVersionAnswer> answer_ = std::make_shared<TVersionAnswer>();
    QThread* thread_ = nullptr;
};

void StartRequest(TUpdateCheckMode mode, const std::string& base, QWidget* parent) {
    // Requests still running when the application quits are cancelled rather than left behind.
    static QPointer<QCoreApplication> connectedApp;
    // Connects once for each application object. The QPointer becomes null when the application is
    // destroyed, so a later one in the same process is connected again.
    if (QCoreApplication* app = QCoreApplication::instance(); app && connectedApp != app) {
        connectedApp = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &StopUpdateChecks);
    }
    // No one keeps this pointer: the job deletes itself after Finish, or StopUpdateChecks deletes
    // it.
    new TUpdateCheckJob(mode, base, parent);
}

}  // namespace

std::string CurrentVersionOf(const std::string& fullVersion) {
    const auto parts = SplitText(fullVersion, '.');
    const std::string major = parts.empty() || parts[0].empty() ? "x" : parts[0];
    const std::string minor = parts.size() < 2 || parts[1].empty() ? "x" : parts[1];
    return major + "." + minor;
}

// Parsing as a number only filters out replies that are no version, such as an HTML page or "0".
// The verdict rests on comparing the texts: "2.6" against "2.5" is an update, "2.5" against "2.5"
// is not.
bool IsUpdateAvailable(const std::string& latest, const std::string& current) {
    const QString text = QString::fromStdString(latest);
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    // The service answers "2.5" whatever the user's decimal separator is.
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    return ok && value != 0 && latest != current;
}

// Accepts both forms found in the store: "True" in any case and with blanks around it, or a number
// other than 0 such as "-1". "False", "0" and other words are false.
bool BoolTextIsTrue(const std::string& text) {
    const std::string t = LowerCase(Trim(text));
    if (t == "true") return true;
    std::int64_t n = 0;
    return TryStrToInt(t, n) && n != 0;
}

// Returns the address without trailing slashes, because the functions below append paths that
// begin with one. Anything that is not a valid http or https address gives an empty text, which
// both Start functions treat as having no service.
std::string UpdateServiceBase(const std::string& configured) {
    QString base = QString::fromStdString(Trim(configured));
    while (base.endsWith('/')) base.chop(1);
    const QUrl url(base);
    if (base.isEmpty() || !url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return {};
    return base.toStdString();
}

std::string VersionCheckUrl(const std::string& base, const std::string& fullVersion) {
    QUrl url(QString::fromStdString(base) + "/versioncheck.php");
    QUrlQuery query;
    query.addQueryItem("product", kUpdateProduct);
    query.addQueryItem("version", QString::fromStdString(fullVersion));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string DownloadPageUrl(const std::string& base) { return base + "/marrowtab/"; }

std::string UpdateNewsUrl(const std::string& base) { return base + "/update_news.php?product=" + kUpdateProduct; }

// Blocks the calling thread until the reply ends, so the job runs it on its worker. The network
// manager is created here because it has to be used on the thread it belongs to.
TVersionAnswer AskVersionService(const std::string& base, const std::string& fullVersion, int timeoutMs,
                                 const std::function<bool()>& cancelled) {
    TVersionAnswer answer;
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(VersionCheckUrl(base, fullVersion))));
    request.setTransferTimeout(timeoutMs);
    // A moved service is followed on its own site only; a redirect loop ends as no answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxVersionRedirects);
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The 0 sets no overall deadline; the transfer timeout above, which counts inactivity, and
    // cancelled are what end a stalled wait.
    const TServiceReply got = AwaitServiceReply(*reply, {kMaxVersionReplyBytes, 0, cancelled});
    answer.status = got.status;
    if (!got.answered) {
        // No reply to go by: the check treats it as "nothing newer".
        answer.failed = true;
        answer.error = got.error;
        answer.latest = CurrentVersionOf(fullVersion);
    } else if (answer.status == 200) {
        // Taken only from status 200, so the text of an error page is never read as a version.
        // Trimming drops a line end after the number.
        answer.latest = QString::fromUtf8(got.body).trimmed().toStdString();
    }
    return answer;
}

// Zero padding keeps each part at a fixed place, 9 March ending in "0309", which is what lets
// IsCheckDue cut the text at 0, 4 and 6.
std::string CheckDateText(TClockTime t) {
    const TLocalTime lt = ToLocalTime(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", lt.year, lt.month, lt.day);
    return buf;
}

// Text that does not hold a plausible date makes the check due, so a damaged value cannot block
// checking. Only the first eight characters are read.
bool IsCheckDue(const std::string& stored, TClockTime now) {
    const std::string s = Trim(stored);
    std::int64_t y = 0, m = 0, d = 0;
    if (s.size() < 8 || !TryStrToInt(s.substr(0, 4), y) || !TryStrToInt(s.substr(4, 2), m) ||
        !TryStrToInt(s.substr(6, 2), d) || m < 1 || m > 12 || d < 1 || d > 31)
        return true;
    // Counts from local midnight of the stored day, not from the hour of the check: after a check
    // at 23:00, the next is normally due just over an hour later, once 24 hours have passed since
    // that midnight. A stored day in the future gives a negative difference and is not due.
    const TClockTime dayStart =
        FromLocalTime({static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), 0, 0, 0, 0});
    return now - dayStart > std::chrono::hours(24);
}

// A missing reminder setting marks the very first check. It is written as "False" so that the next
// start is no longer the first, and the check is due at once whatever the date says.
TAutomaticStep AutomaticCheckStep(TRegistry& reg, TClockTime now) {
    const auto notNotify = reg.ReadString(kAppRegKey, kNotNotifyUpdate);
    const bool first = !notNotify;
    if (first) reg.WriteString(kAppRegKey, kNotNotifyUpdate, "False");
    if (notNotify && BoolTextIsTrue(*notNotify)) return TAutomaticStep::Skip;
    if (first) return TAutomaticStep::Due;
    const std::string date = reg.ReadString(kAppRegKey, kCheckUpdateDate).value_or("");
    // With a setting but no date, counting starts today: the date is stored and this start makes
    // no request.
    if (Trim(date).empty()) {
        reg.WriteString(kAppRegKey, kCheckUpdateDate, CheckDateText(now));
        return TAutomaticStep::NotDue;
    }
    return IsCheckDue(date, now) ? TAutomaticStep::Due : TAutomaticStep::NotDue;
}

bool UpdateCheckBuiltIn() {
#ifdef MARROWTAB_NO_UPDATE_CHECK
    return false;
#else
    return true;
#endif
}

int UpdateCheckTimeoutMs() { return gTimeoutMs.load(); }
// Zero or a negative value restores the default.
void SetUpdateCheckTimeoutMs(int ms) { gTimeoutMs.store(ms > 0 ? ms : kDefaultUpdateTimeoutMs); }

void StartAutomaticCheck(QWidget* parent) {
    TUpdateCheckReport report;
    report.mode = TUpdateCheckMode::Automatic;
    report.current = CurrentVersionOf(ProgramVersion());
    if (!UpdateCheckBuiltIn()) {
        report.outcome = TUpdateOutcome::TurnedOff;
        Report(report);
        return;
    }
    // Without a service there is nothing to check, and the store is left as it is.
    const std::string base = UpdateServiceBase(AppConfig().updateUrl);
    if (base.empty()) {
        report.outcome = TUpdateOutcome::NoService;
        Report(report);
        return;
    }
    // Skip is also what remains when the store throws below, so such a start makes no request and
    // reports NotNotify.
    TAutomaticStep step = TAutomaticStep::Skip;
    try {
        TRegistry reg;
        step = AutomaticCheckStep(reg, Now());
    } catch (const std::exception& e) {
        // A store that cannot be read is no reason to bother the user at start-up.
        TLog::Global().Info(std::string("Update check skipped: ") + e.what());
    }
    if (step != TAutomaticStep::Due) {
        report.outcome = step == TAutomaticStep::Skip ? TUpdateOutcome::NotNotify : TUpdateOutcome::NotDue;
        Report(report);
        return;
    }
    StartRequest(TUpdateCheckMode::Automatic, base, parent);
}

// Asks neither the reminder setting nor the stored date, and shows a message where the automatic
// check would end silently. Its request still writes today's date in HandleAnswer, which puts off
// the next automatic check.
void StartManualCheck(QWidget* parent) {
    TUpdateCheckReport report;
    report.mode = TUpdateCheckMode::Manual;
    report.current = CurrentVersionOf(ProgramVersion());
    if (!UpdateCheckBuiltIn()) {
        ShowMessage(parent, kUpdateCheckOff);
        report.outcome = TUpdateOutcome::TurnedOff;
        report.shown = true;
        Report(report);
        return;
    }
    const std::string base = UpdateServiceBase(AppConfig().updateUrl);
    if (base.empty()) {
        ShowMessage(parent, kNoUpdateService);
        report.outcome = TUpdateOutcome::NoService;
        report.shown = true;
        Report(report);
        return;
    }
    StartRequest(TUpdateCheckMode::Manual, base, parent);
}

int RunningUpdateChecks() { return static_cast<int>(TUpdateCheckJob::Jobs().size()); }

// Has to run on the main thread, since processing its events is what delivers finished and lets
// jobs leave the set. The timeout is looked at only between rounds, so a modal notice opened in
// one of them holds the wait until it closes.
bool WaitForUpdateChecks(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (RunningUpdateChecks() > 0) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // The finished jobs delete themselves later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void StopUpdateChecks() {
    // A copy, because each destructor erases its job from the set being walked. Jobs deleted here
    // never reach Finish: no notice, no date and no report.
    const auto jobs = TUpdateCheckJob::Jobs();
    for (TUpdateCheckJob* job : jobs) delete job;
}

void SetUpdateCheckObserver(std::function<void(const TUpdateCheckReport&)> observer) {
    Observer() = std::move(observer);
}

}  // namespace mt::support
