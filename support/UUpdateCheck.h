#pragma once
// The update check: asks the maker's version service whether a newer version exists, at most about
// once a day when the window mode starts and on demand from the "Check Update" command.
//
// Only the request runs on a thread of its own; the store, the dialog and the log are touched on
// the main thread alone, when the thread's answer is handed back. A check whose service address is
// empty sends nothing anywhere.
#include <functional>
#include <string>

#include "base/UClock.h"

class QWidget;

namespace mt {
class TRegistry;
}

namespace mt::support {

inline constexpr const char* kUpdateProduct = "Marrowtab";
inline constexpr const char* kNotNotifyUpdate = "NotNotifyUpdate";
inline constexpr const char* kCheckUpdateDate = "CheckUpdateDate";
inline constexpr const char* kNoUpdateService =
    "No update service is configured for this build of Marrowtab, so the check cannot run.";
inline constexpr const char* kUpdateCheckOff = "The update check is turned off in this build of Marrowtab.";
inline constexpr int kDefaultUpdateTimeoutMs = 10000;
// A version text is a few bytes: a longer reply is cut off and counts as no answer.
inline constexpr int kMaxVersionReplyBytes = 64 * 1024;
inline constexpr int kMaxVersionRedirects = 5;

enum class TUpdateCheckMode { Automatic, Manual };

// The first two dot-separated parts of the full version joined with "."; a missing part is "x".
std::string CurrentVersionOf(const std::string& fullVersion);
// True when the latest version reads as a number other than 0 and differs from the current as text.
bool IsUpdateAvailable(const std::string& latest, const std::string& current);
// A boolean text of the store: "True"/"False" in any case, or a number (other than 0 is true).
bool BoolTextIsTrue(const std::string& text);

// The configured base address without trailing "/", or "" when empty or not http(s).
std::string UpdateServiceBase(const std::string& configured);
std::string VersionCheckUrl(const std::string& base, const std::string& fullVersion);
std::string DownloadPageUrl(const std::string& base);
std::string UpdateNewsUrl(const std::string& base);

struct TVersionAnswer {
    bool failed = false;  // no reply to go by: no connection, timeout, cancelled, too long, redirected away
    int status = 0;
    std::string latest;  // the trimmed body on 200, "" on another status, the current version on failure
    std::string error;
};
// Sends the request and waits for it in an event loop of the calling thread. `cancelled` is polled
// while waiting. Redirects are followed within the service's own scheme, host and port only.
TVersionAnswer AskVersionService(const std::string& base, const std::string& fullVersion, int timeoutMs,
                                 const std::function<bool()>& cancelled = {});

// "yyyymmdd" in local time.
std::string CheckDateText(TClockTime t);
// More than 24 hours since the start of the stored day; a stored text that is no date is due.
bool IsCheckDue(const std::string& stored, TClockTime now);

enum class TAutomaticStep { Skip, NotDue, Due };
// Reads the store and writes what the automatic check writes before it asks: "False" for a missing
// "NotNotifyUpdate", today's date for a missing "CheckUpdateDate".
TAutomaticStep AutomaticCheckStep(TRegistry& reg, TClockTime now);

// Whether this build has the check (the MARROWTAB_UPDATE_CHECK build option).
bool UpdateCheckBuiltIn();
// The transfer timeout of the request (10 s); tests shorten it.
int UpdateCheckTimeoutMs();
void SetUpdateCheckTimeoutMs(int ms);

// The entry points of the window: both return at once; the notice shows when the answer comes.
void StartAutomaticCheck(QWidget* parent);
void StartManualCheck(QWidget* parent);

// Checks whose answer the main thread has not handled yet.
int RunningUpdateChecks();
// Processes events until no check is running; false when the time runs out first.
bool WaitForUpdateChecks(int timeoutMs);
// Cancels the running requests and drops their answers (called when the application quits).
void StopUpdateChecks();

enum class TUpdateOutcome { TurnedOff, NoService, NotNotify, NotDue, UpToDate, UpdateAvailable };
struct TUpdateCheckReport {
    TUpdateCheckMode mode = TUpdateCheckMode::Automatic;
    TUpdateOutcome outcome = TUpdateOutcome::NotDue;
    bool requested = false;
    TVersionAnswer answer;
    std::string current;
    bool shown = false;  // a notice dialog or a message was shown
};
// Receives every finished check on the main thread (an empty function removes it).
void SetUpdateCheckObserver(std::function<void(const TUpdateCheckReport&)> observer);

}  // namespace mt::support
