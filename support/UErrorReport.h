#pragma once
// The error report: the name-value pairs sent to the maker's report service, the label the dialog
// shows for a message, the solution matcher, and the multipart post. Secrets never leave: every
// password of the open databases, its saved form and the values of password settings are taken
// out of the texts before anything is sent.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mt::support {

inline constexpr int kDefaultReportDeadlineMs = 30000;
// The Access database engine is a Windows component: only there may the dialog advise it.
#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

struct TReportReply {
    bool ok = false;
    std::string body;   // the reply, decoded as UTF-8
    std::string error;  // what went wrong when not ok
};

class TErrorReport {
public:
    // "Assertion failure", "Memory Error", "Database Error", "Internal Error" for a fault that
    // names the program's own classes (the report and the log keep the message), or the message.
    static std::string LabelFor(const std::string& message);

    // Fills the pairs in order from the message and the system information.
    void Fill(const std::string& message, const std::string& systemInfo);
    // Setting an empty value removes the pair.
    void SetPair(const std::string& name, const std::string& value);
    std::string Pair(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

    // Examines the message, or the log when the message gives no match; on a match for an
    // Access file that this machine cannot open, sets "keyword" and gives the notice text. The
    // notice advises a Windows component, so elsewhere nothing matches.
    std::string MatchSolution(const std::string& message, const std::string& log, bool onWindows = kOnWindows);
    const std::string& Keyword() const { return keyword_; }

    // The texts as they may leave the machine: the secrets and password values replaced.
    void AddSecret(const std::string& secret);
    std::string Scrub(const std::string& text) const;

    // Posts the pairs (scrubbed) as a multipart form to base + "/report_exception.php" and waits
    // in an event loop that takes user input: at most timeoutMs without a byte, deadlineMs in all,
    // until `cancelled` (polled) says so. A redirect is not followed, since it would carry the
    // report elsewhere.
    TReportReply Send(const std::string& baseUrl, int timeoutMs = 10000, int deadlineMs = kDefaultReportDeadlineMs,
                      const std::function<bool()>& cancelled = {}) const;

    // "x86_64"-style machine architecture, and "x64"/"x86" for a program file.
    static std::string OfficeVersion(const std::string& path);

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::vector<std::string> secrets_;
    std::string keyword_;
};

// A reply page is a few hundred KB at most: a longer reply is cut off and counts as no answer.
inline constexpr int kMaxReportReplyBytes = 512 * 1024;
inline constexpr const char* kDefaultNotice = "Report error and search the solution";
inline constexpr const char* kEngineNotice =
    "If you can not open Office 2007 and above file (*.accdb, *.xlsx), please download and install Microsoft "
    "Access Database Engine.";
inline constexpr const char* kNoReportService =
    "No error report service is configured for this build of Marrowtab, so nothing was sent.";

}  // namespace mt::support
