/*
 * Builds an error report as an ordered list of name-value pairs and posts it as a multipart form.
 * Fill starts the list afresh, SetPair then adds, changes or drops single entries, and Send posts
 * what the list holds at that moment. The texts registered with AddSecret are masked while Send
 * builds the form, so Pair and Pairs still give the raw values. MatchSolution has to run after
 * Fill, which clears the keyword and the pairs that it writes to. A picture travels as the
 * contents of the file whose path its pair holds.
 */
#include "support/UErrorReport.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrl>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "base/URegistry.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "support/UServiceReply.h"

namespace mt::support {

namespace {

// The value after a password setting in a log line or option text: password="x", Password: x,
// password=x; up to the closing quote or the end of the word.
std::string MaskPasswordValues(const std::string& text) {
    std::string out = text;
    const std::string lower = LowerCase(text);
    // Goes from the last match back to the first: a mask can change the length of out, but the
    // positions to its left still agree with lower. At position 0 the search ends, since at - 1
    // would wrap around.
    for (std::size_t at = lower.rfind("password"); at != std::string::npos;
         at = at ? lower.rfind("password", at - 1) : std::string::npos) {
        std::size_t i = at + 8;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
        // The word in running text, as in "password expired", has no = or : after it and is left
        // alone.
        if (i >= lower.size() || (lower[i] != '=' && lower[i] != ':')) continue;
        ++i;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
        std::size_t end = i;
        if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) {
            const char q = lower[i++];
            // In password="a b" the value runs to the closing quote, so the blank is masked too.
            // Without a closing quote the rest of the text counts as the value.
            end = lower.find(q, i);
            if (end == std::string::npos) end = lower.size();
        } else {
            // A bare value ends at a blank, a control character, a comma or a semicolon:
            // password=abc;port=1 becomes password=******;port=1. The cast keeps UTF-8 bytes above
            // 0x7F in the value; as a signed char they would be negative and end it.
            while (end < lower.size() && static_cast<unsigned char>(lower[end]) > ' ' && lower[end] != ',' &&
                   lower[end] != ';')
                ++end;
        }
        if (end > i) out.replace(i, end - i, "******");
    }
    return out;
}

// The major version and bitness of the Access the settings name, if any.
struct TOffice {
    bool installed = false;
    bool is64 = false;
    int major = 0;
};

TOffice InstalledAccess() {
    TOffice office;
    const std::string path = TRegistry().ReadString(kAppRegKey, "AccessPath").value_or("");
    if (path.empty()) return office;
    office.installed = true;
    const std::string version = GetFileVersionText(path);
    // "v16.0" gives 16, because atoi stops at the dot. A text without the leading v leaves major
    // at 0, which MatchSolution takes as too old.
    if (version.rfind("v", 0) == 0) office.major = std::atoi(version.c_str() + 1);
    office.is64 = TErrorReport::OfficeVersion(path).find("(x64)") != std::string::npos;
    return office;
}

}  // namespace

namespace {
// A programming fault whose text names the program's classes: a failed cast, a class lookup, a
// missing override, or "TSomeClass.Operation ..." of a factory.
bool NamesInternalClasses(const std::string& message) {
    for (const char* prefix :
         {"Cast Error: ", "Can not find class type: ", "Should inherited InitUIForSubControllers", "Class: "})
        if (message.rfind(prefix, 0) == 0) return true;
    std::size_t i = 0;
    if (message.size() < 3 || message[0] != 'T' || !std::isupper(static_cast<unsigned char>(message[1]))) return false;
    while (i < message.size() && std::isalnum(static_cast<unsigned char>(message[i]))) ++i;
    // "TField.Create failed" matches: the name ends at the dot and a capital follows. "Table.Name"
    // has already failed on its lower-case second letter.
    return i + 1 < message.size() && message[i] == '.' && std::isupper(static_cast<unsigned char>(message[i + 1]));
}
}  // namespace

std::string TErrorReport::LabelFor(const std::string& message) {
    // The first match decides, so a message that names both UniDAC and a class of the program is a
    // database error.
    if (message.rfind("Assertion failure", 0) == 0) return "Assertion failure";
    if (message.rfind("Access violation", 0) == 0) return "Memory Error";
    if (message.find("UniDAC") != std::string::npos) return "Database Error";
    if (NamesInternalClasses(message)) return "Internal Error";
    return message;
}

void TErrorReport::SetPair(const std::string& name, const std::string& value) {
    // A changed value keeps its place in the list, and so its place in the posted form.
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        if (it->first != name) continue;
        if (value.empty()) pairs_.erase(it);
        else it->second = value;
        // Leaving here also keeps the loop from using an iterator that erase has made invalid.
        return;
    }
    if (!value.empty()) pairs_.emplace_back(name, value);
}

std::string TErrorReport::Pair(const std::string& name) const {
    for (const auto& [n, v] : pairs_)
        if (n == name) return v;
    return {};
}

std::string TErrorReport::OfficeVersion(const std::string& path) {
    // An empty result makes SetPair in Fill leave the version pair out.
    if (path.empty()) return {};
    const std::string version = GetFileVersionText(path);
    // A 64-bit program file: ELF class 2, or a PE file whose machine is x64.
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    const bool is64 = in && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F' && head[4] == 2;
    return version + " (" + (is64 ? "x64" : "x86") + ")";
}

void TErrorReport::Fill(const std::string& message, const std::string& systemInfo) {
    pairs_.clear();
    keyword_.clear();
    SetPair("app_name", "Marrowtab");
    // The added line break gives TextBefore an end to find when the system information is a single
    // line.
    SetPair("os_version", TextBefore(systemInfo + "\r\n", "\r\n"));
    SetPair("app_version", ProgramVersion() + " (" + QSysInfo::currentCpuArchitecture().toStdString() + ")");
    TRegistry registry;
    for (const auto& [pair, value] :
         {std::pair{"access_version", "AccessPath"}, std::pair{"excel_version", "ExcelPath"}}) {
        const auto path = registry.ReadString(kAppRegKey, value);
        // A setting that does not exist yet is created empty; one that is already there is not
        // touched.
        if (!path) registry.WriteString(kAppRegKey, value, "");
        SetPair(pair, OfficeVersion(path.value_or("")));
    }
    SetPair("info", "Exception: " + message + "\r\n\r\nSystem Info: " + systemInfo);
    SetPair("msg", message);
}

std::string TErrorReport::MatchSolution(const std::string& message, const std::string& log, bool onWindows) {
    if (!onWindows) return {};
    auto applies = [](const std::string& t) {
        return t.find(".mdb") != std::string::npos || t.find(".accdb") != std::string::npos ||
               t.find("Cannot create ODBC alias") != std::string::npos;
    };
    // The log counts only when the message itself gives no hint. A message about a.mdb is
    // therefore decisive, and ends without a match even if the log mentions b.accdb.
    const std::string& text = applies(message) ? message : log;
    if (!applies(text) || text.find(".accdb") == std::string::npos) return {};
    const TOffice access = InstalledAccess();
    // A 32-bit Access with major 16 needs no notice; major 11, a 64-bit one or none at all goes on
    // to it.
    if (access.installed && !access.is64 && access.major >= 12) return {};
    keyword_ = "office_engine";
    SetPair("keyword", keyword_);
    return kEngineNotice;
}

void TErrorReport::AddSecret(const std::string& secret) {
    // A blank secret would mask every such blank in the report. The text is stored untrimmed,
    // since Scrub looks for it exactly as given.
    if (!Trim(secret).empty()) secrets_.push_back(secret);
}

std::string TErrorReport::Scrub(const std::string& text) const {
    std::string out = text;
    for (const std::string& secret : secrets_) out = ReplaceAll(out, secret, "******");
    return MaskSqlKeys(MaskPasswordValues(out));
}

TReportReply TErrorReport::Send(const std::string& baseUrl, int timeoutMs, int deadlineMs,
                                const std::function<bool()>& cancelled) const {
    TReportReply result;
    QString base = QString::fromStdString(Trim(baseUrl));
    while (base.endsWith('/')) base.chop(1);
    const QUrl url(base + "/report_exception.php");
    // Checked before the form is allocated, so this return has nothing to free.
    if (base.isEmpty() || !url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        result.error = kNoReportService;
        return result;
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : pairs_) {
        QHttpPart part;
        if (LowerCase(name).find("screenshot") != std::string::npos) {
            const QString file = QString::fromStdString(value);
            const std::string lower = LowerCase(value);
            const char* type = lower.find("jpg") != std::string::npos   ? "mime/jpeg"
                               : lower.find("gif") != std::string::npos ? "mime/gif"
                               : lower.find("png") != std::string::npos ? "mime/png"
                                                                        : "application/octet-stream";
            // The form is the parent of the file, which has to stay open until the body has been
            // read during the post.
            auto* data = new QFile(file, form);
            // A picture that cannot be opened is left out and the rest of the report still goes.
            if (!data->open(QIODevice::ReadOnly)) continue;
            part.setHeader(QNetworkRequest::ContentTypeHeader, type);
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"; filename=\"%2\"")
                               .arg(QString::fromStdString(name), QFileInfo(file).fileName()));
            part.setBodyDevice(data);
        } else {
            part.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=utf-8");
            part.setRawHeader("Content-Transfer-Encoding", "8bit");
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"").arg(QString::fromStdString(name)));
            part.setBody(QByteArray::fromStdString(Scrub(value)));
        }
        form->append(part);
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, form));
    // The reply now owns the form and its files, so they live as long as the transfer may read
    // them. The reply is declared after the manager and is therefore destroyed before it.
    form->setParent(reply.get());
    const TServiceReply got = AwaitServiceReply(*reply, {kMaxReportReplyBytes, deadlineMs, cancelled});
    // A transfer error comes first, because the status means something only for a completed
    // answer.
    if (!got.error.empty()) {
        result.error = got.error;
    } else if (got.status != 200) {
        result.error = "The report service answered with status " + std::to_string(got.status) + ".";
    } else {
        result.ok = true;
        result.body = QString::fromUtf8(got.body).toStdString();
    }
    return result;
}

}  // namespace mt::support
