#include "workbook/xlsx/UXmlReader.h"

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt {

const char* XmlAttr(TXmlAttrs attrs, const char* name) {
    for (int i = 0; attrs && attrs[i]; i += 2)
        if (std::strcmp(attrs[i], name) == 0) return attrs[i + 1];
    return nullptr;
}

namespace {
// A batch is passed on beyond these; at most kQueued wait for the reading side.
// (Smaller batches made both sides slower: each handing-over costs a wake-up on the other core.)
constexpr std::size_t kBatchText = 1u << 20, kBatchEvents = 1u << 16, kQueued = 3;
constexpr const char* kCancelled = "Reading was stopped";
}  // namespace

// ---- Batches of recorded events

void TXmlReader::Batch::Clear() {
    text.clear();
    events.clear();
    attrs.clear();
}

void TXmlReader::Batch::AddStart(const char* name, const char** attrList) {
    const auto nameAt = static_cast<std::uint32_t>(text.size());
    text.append(name);
    text += '\0';
    const auto attrBegin = static_cast<std::uint32_t>(attrs.size());
    for (int i = 0; attrList && attrList[i]; ++i) {
        attrs.push_back(static_cast<std::uint32_t>(text.size()));
        text.append(attrList[i]);
        text += '\0';
    }
    events.emplace_back('s', nameAt, attrBegin, static_cast<std::uint32_t>(attrs.size()));
}

void TXmlReader::Batch::AddEnd(const char* name) {
    const auto nameAt = static_cast<std::uint32_t>(text.size());
    text.append(name);
    text += '\0';
    const auto count = static_cast<std::uint32_t>(attrs.size());
    events.emplace_back('e', nameAt, count, count);
}

void TXmlReader::Batch::AddText(const char* chars, std::size_t len) {
    const auto at = static_cast<std::uint32_t>(text.size());
    Event* last = events.empty() ? nullptr : &events.back();
    if (last && last->kind == 't' && last->a + last->b == at) last->b += static_cast<std::uint32_t>(len);
    else events.emplace_back('t', at, static_cast<std::uint32_t>(len));
    text.append(chars, len);
}

// ---- The pipe between the two threads

class TXmlReader::TEventPipe {
public:
    // Parsing side: queues the batch (waiting while kQueued wait) and gives back an empty one.
    void PassOn(Batch& fill);
    bool PassOnIfFull(Batch& fill) {
        if (fill.text.size() > kBatchText || fill.events.size() > kBatchEvents) PassOn(fill);
        return !cancelled_;
    }
    bool Cancelled() const { return cancelled_; }
    // The parsing side is done: nothing follows its batches but its error, if any.
    void Finish(std::exception_ptr error);

    // Reading side: the next batch, false when there is none and the parsing side is done.
    bool Take(Batch& batch);
    void Recycle(Batch&& batch);
    // Stops the parsing side at its next piece or batch.
    void Cancel();
    // The parsing side's error, once its thread has ended.
    std::exception_ptr Error() const { return error_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    std::vector<Batch> spare_;
    bool done_ = false;         // the parsing side has passed on its last batch
    std::exception_ptr error_;  // the parsing side's error, raised after its batches
    std::atomic<bool> cancelled_ = false;
};

void TXmlReader::TEventPipe::PassOn(Batch& fill) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return cancelled_ || queue_.size() < kQueued; });
        if (!cancelled_) {
            queue_.push_back(std::move(fill));
            if (spare_.empty()) {
                fill = Batch();
            } else {
                fill = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        fill.Clear();
    }
    changed_.notify_all();
}

void TXmlReader::TEventPipe::Finish(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        error_ = error;
    }
    changed_.notify_all();
}

bool TXmlReader::TEventPipe::Take(Batch& batch) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || done_; });
        if (queue_.empty()) return false;
        batch = std::move(queue_.front());
        queue_.pop_front();
    }
    changed_.notify_all();
    return true;
}

void TXmlReader::TEventPipe::Recycle(Batch&& batch) {
    batch.Clear();
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
}

void TXmlReader::TEventPipe::Cancel() {
    {
        // Under the lock, so that the other side cannot miss it between its check and its wait.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

// ---- The reader

TXmlReader::TXmlReader() : expat_(*this), quick_(*this, expat_) {}

TXmlReader::~TXmlReader() = default;

void TXmlReader::Feed(std::string_view data, bool last) {
    if (quick_.Active()) return quick_.Feed(data, last);
    expat_.Parse(data, last);
}

void TXmlReader::ReadChildrenQuickly(const std::string& element, const std::string& child) {
    quick_.Set(element, child);
}

void TXmlReader::ReadConcurrently(const std::function<void(const TSink& sink)>& produce) {
    pipe_ = std::make_unique<TEventPipe>();
    recording_ = true;
    TEventPipe& pipe = *pipe_;
    std::thread parsing([&] {
        std::exception_ptr error;
        try {
            produce([&](std::string_view piece) {
                if (pipe.Cancelled()) throw Exception(kCancelled);
                Feed(piece);
            });
            Feed({}, true);
        } catch (...) {
            error = std::current_exception();
        }
        try {
            pipe.PassOn(fill_);  // the events before an error are read first
        } catch (...) {
            if (!error) error = std::current_exception();
        }
        pipe.Finish(error);
    });
    const auto finish = [&] {
        parsing.join();
        recording_ = false;
        const std::exception_ptr error = pipe.Error();
        pipe_.reset();
        return error;
    };
    try {
        for (;;) {
            Batch batch;
            if (!pipe.Take(batch)) break;
            Deliver(batch);
            pipe.Recycle(std::move(batch));
        }
    } catch (...) {
        pipe.Cancel();
        finish();
        throw;
    }
    if (const std::exception_ptr error = finish()) std::rethrow_exception(error);
}

void TXmlReader::PassOnIfFull() {
    if (!pipe_->PassOnIfFull(fill_)) throw Exception(kCancelled);
}

void TXmlReader::ParsedStart(const char* name, const char** attrs) {
    if (!recording_) return OnStart(name, attrs);
    fill_.AddStart(name, attrs);
    PassOnIfFull();
}

void TXmlReader::ParsedEnd(const char* name) {
    if (!recording_) return OnEnd(name);
    fill_.AddEnd(name);
    PassOnIfFull();
}

void TXmlReader::ParsedText(const char* text, std::size_t len) {
    if (!recording_) return OnText(text, len);
    fill_.AddText(text, len);
    PassOnIfFull();
}

TXmlReader::Batch& TXmlReader::BeginChild() {
    // Handled at once, the batch holds one child at a time.
    if (!recording_) fill_.Clear();
    return fill_;
}

void TXmlReader::EndChild() {
    if (recording_) return PassOnIfFull();
    Deliver(fill_);
    fill_.Clear();
}

void TXmlReader::Deliver(const Batch& batch) {
    const char* base = batch.text.data();
    for (const Event& e : batch.events) {
        if (e.kind == 's') {
            attrPointers_.clear();
            for (std::uint32_t k = e.b; k < e.c; ++k) attrPointers_.push_back(base + batch.attrs[k]);
            attrPointers_.push_back(nullptr);
            OnStart(base + e.a, attrPointers_.data());
        } else if (e.kind == 'e') {
            OnEnd(base + e.a);
        } else if (e.b) {
            OnText(base + e.a, e.b);
        }
    }
}

void TXmlReader::OnStart(const char* name, const char** attrs) {
    if (++depth_ > kMaxXmlDepth) throw Exception("XML nested too deeply");
    if (capture_.Active() && !capture_.Start(name, attrs)) return;
    if (onStart) onStart(name, attrs);
}

void TXmlReader::OnEnd(const char* name) {
    --depth_;
    if (capture_.Active() && !capture_.End(name)) return;
    if (onEnd) onEnd(name);
}

void TXmlReader::OnText(const char* text, std::size_t len) {
    if (capture_.Active() && !capture_.Characters(std::string_view(text, len))) return;
    if (onText) onText(std::string_view(text, len));
}

void TXmlReader::BeginCapture(const char* name, TXmlAttrs attrs, bool passEvents) {
    capture_.Begin(name, attrs, passEvents);
}

std::size_t& TXmlReader::CaptureLimit() {
    static std::size_t limit = kDefaultCaptureLimit;
    return limit;
}

// ---- Capture

void TXmlReader::TCapture::Begin(const char* name, TXmlAttrs attrs, bool passEvents) {
    name_ = name;
    passEvents_ = passEvents;
    text_.clear();
    depth_ = 1;
    StartTag(name, attrs);
}

bool TXmlReader::TCapture::Start(const char* name, TXmlAttrs attrs) {
    CloseStartTag();
    ++depth_;
    StartTag(name, attrs);
    CheckSize();
    return passEvents_;
}

// The end of the captured element itself always reaches the callbacks: they take the text there.
bool TXmlReader::TCapture::End(const char* name) {
    if (pendingStart_) {
        text_ += "/>";
        pendingStart_ = false;
    } else {
        text_ += "</";
        text_ += name;
        text_ += '>';
    }
    return --depth_ == 0 || passEvents_;
}

bool TXmlReader::TCapture::Characters(std::string_view t) {
    CloseStartTag();
    // Escape the text again; line breaks stay as they were read.
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char* rep = t[i] == '&'    ? "&amp;"
                          : t[i] == '<'  ? "&lt;"
                          : t[i] == '>'  ? "&gt;"
                          : t[i] == '\r' ? "&#13;"
                                         : nullptr;
        if (!rep) continue;
        text_.append(t.data() + start, i - start);
        text_ += rep;
        start = i + 1;
    }
    text_.append(t.data() + start, t.size() - start);
    CheckSize();
    return passEvents_;
}

void TXmlReader::TCapture::StartTag(const char* name, TXmlAttrs attrs) {
    text_ += '<';
    text_ += name;
    for (int i = 0; attrs && attrs[i]; i += 2) {
        text_ += ' ';
        text_ += attrs[i];
        text_ += "=\"";
        TXpgWriteXML::Escape(text_, attrs[i + 1]);
        text_ += '"';
    }
    pendingStart_ = true;
}

void TXmlReader::TCapture::CloseStartTag() {
    if (pendingStart_) {
        text_ += '>';
        pendingStart_ = false;
    }
}

void TXmlReader::TCapture::CheckSize() const {
    if (text_.size() > CaptureLimit())
        throw Exception("The element <" + name_ + "> is larger than " + std::to_string(CaptureLimit() >> 20) +
                        " MiB, more than a workbook element may be");
}

// ---- Expat

TXmlReader::TExpat::TExpat(TXmlReader& owner) : owner_(owner), parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_) throw Exception("Out of memory");
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TExpat::StartHandler, &TExpat::EndHandler);
    XML_SetCharacterDataHandler(parser_, &TExpat::TextHandler);
    XML_SetStartDoctypeDeclHandler(parser_, &TExpat::DoctypeHandler);
}

TXmlReader::TExpat::~TExpat() { XML_ParserFree(parser_); }

void TXmlReader::TExpat::Parse(std::string_view data, bool last) {
    const XML_Status status = XML_Parse(parser_, data.data(), static_cast<int>(data.size()), last ? 1 : 0);
    if (!error_.empty()) throw Exception(error_);
    if (status != XML_STATUS_OK) {
        throw Exception(std::string("XML error at line ") +
                        std::to_string(XML_GetCurrentLineNumber(parser_) + skippedLines_) + ": " +
                        XML_ErrorString(XML_GetErrorCode(parser_)));
    }
}

void TXmlReader::TExpat::Stop(const char* error) {
    error_ = error;
    XML_StopParser(parser_, XML_FALSE);
}

void TXmlReader::TExpat::DoctypeHandler(void* self, const char*, const char*, const char*, int) {
    static_cast<TExpat*>(self)->Stop("XML document type declarations are not allowed");
}

// Expat's events go on to the reader; an error stops Expat, which cannot unwind, and is raised
// once XML_Parse has returned.
void TXmlReader::TExpat::StartHandler(void* self, const char* name, const char** attrs) {
    auto* x = static_cast<TExpat*>(self);
    if (!x->error_.empty()) return;
    x->owner_.quick_.SeenByExpat(name);
    try {
        x->owner_.ParsedStart(name, attrs);
    } catch (const std::exception& e) {
        x->Stop(e.what());
    }
}

void TXmlReader::TExpat::EndHandler(void* self, const char* name) {
    auto* x = static_cast<TExpat*>(self);
    if (!x->error_.empty()) return;
    try {
        x->owner_.ParsedEnd(name);
    } catch (const std::exception& e) {
        x->Stop(e.what());
    }
}

void TXmlReader::TExpat::TextHandler(void* self, const char* text, int len) {
    auto* x = static_cast<TExpat*>(self);
    if (!x->error_.empty()) return;
    try {
        x->owner_.ParsedText(text, static_cast<std::size_t>(len));
    } catch (const std::exception& e) {
        x->Stop(e.what());
    }
}

// ---- The quick tokenizer

namespace {

// Beyond these a part is left to Expat, so that a search never runs over much text again.
constexpr std::size_t kMaxQuickPrefix = 1u << 20;
constexpr std::size_t kMaxQuickChild = 4u << 20;
// A child nested deeper, or a tag with more attributes, is left to Expat.
constexpr int kMaxQuickDepth = 32, kMaxQuickAttrs = 32;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Whether the tag that starts at p names exactly `name`.
bool TagNamed(const std::string& s, std::size_t p, const std::string& name) {
    if (s.compare(p + 1, name.size(), name) != 0) return false;
    const std::size_t after = p + 1 + name.size();
    return after < s.size() && (IsSpace(s[after]) || s[after] == '>' || s[after] == '/');
}

// How often c occurs in s. Line breaks are far apart: memchr passes over the text between them
// faster than a loop over every byte.
std::size_t CountOf(std::string_view s, char c) {
    if (s.empty()) return 0;
    std::size_t n = 0;
    const char* p = s.data();
    const char* const end = p + s.size();
    while ((p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

bool XmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence of an XML character at s[i], or 0.
std::size_t XmlCharLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    std::uint32_t v;
    if (c >= 0xC2 && c <= 0xDF) n = 2, v = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, v = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, v = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && v < 0x800) || (n == 4 && v < 0x10000) || !XmlChar(v)) return 0;
    return n;
}

// Text or an attribute value, its references replaced, onto out; false where Expat would change
// or refuse what is there.
bool Decode(std::string_view raw, bool attribute, std::string& out) {
    for (std::size_t i = 0; i < raw.size();) {
        // A run of plain characters goes in whole.
        std::size_t plain = i;
        while (plain < raw.size()) {
            const auto b = static_cast<unsigned char>(raw[plain]);
            if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == ']') break;
            ++plain;
        }
        if (plain > i) {
            out.append(raw.data() + i, plain - i);
            i = plain;
            continue;
        }
        const char c = raw[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 12) return false;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt") out += '<';
            else if (ref == "gt") out += '>';
            else if (ref == "amp") out += '&';
            else if (ref == "quot") out += '"';
            else if (ref == "apos") out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                if (ref.size() == (hex ? 2u : 1u)) return false;
                std::uint32_t v = 0;
                for (std::size_t k = hex ? 2 : 1; k < ref.size(); ++k) {
                    const char d = ref[k];
                    int digit;
                    if (d >= '0' && d <= '9') digit = d - '0';
                    else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
                    else return false;
                    v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                    if (v > 0x10FFFF) return false;
                }
                if (!XmlChar(v)) return false;
                AppendUtf8(out, static_cast<char32_t>(v));
            } else {
                return false;
            }
            i = semi + 1;
        } else if (u >= 0x80) {
            const std::size_t n = XmlCharLength(raw, i);
            if (!n) return false;
            out.append(raw.substr(i, n));
            i += n;
        } else if (c == '\r' && !attribute) {
            // Line ends read as Expat reads them.
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (u < 0x20 ? (attribute || (c != '\t' && c != '\n'))
                            : (c == '<' || (c == ']' && raw.substr(i, 3) == "]]>"))) {
            return false;
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}

}  // namespace

void TXmlReader::TQuickChildren::Set(const std::string& element, const std::string& child) {
    state_ = TState::qsBefore;
    element_ = element;
    child_ = child;
    openTag_ = "<" + element;
    closeTag_ = "</" + child + ">";
    searchFrom_ = 0;
}

void TXmlReader::TQuickChildren::Feed(std::string_view data, bool last) {
    pending_.append(data);
    if (state_ == TState::qsBefore) FindSection(last);
    if (state_ == TState::qsInside) ReadChildren(last);
}

// Expat reads everything up to and including the start tag of the quick element.
void TXmlReader::TQuickChildren::FindSection(bool last) {
    // The search goes on where the last one ended: in small pieces the prefix is not searched again.
    const std::size_t p = pending_.find(openTag_, searchFrom_);
    if (p == std::string::npos) {
        if (last || pending_.size() > kMaxQuickPrefix) return HandOver(0, last);
        searchFrom_ = pending_.size() >= openTag_.size() ? pending_.size() - openTag_.size() + 1 : 0;
        return;
    }
    searchFrom_ = p;
    // Markup that could hide the name (a comment, CDATA, an instruction) leaves it all to Expat;
    // only the XML declaration is allowed before it.
    std::size_t from = pending_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (pending_.compare(from, 5, "<?xml") == 0) from = pending_.find("?>", from);
    const std::size_t bang =
        from == std::string::npos ? 0 : std::min(pending_.find("<!", from), pending_.find("<?", from));
    const std::size_t gt = pending_.find('>', p);
    if (gt == std::string::npos && !last) return;
    if (gt == std::string::npos || from == std::string::npos || bang < p || !TagNamed(pending_, p, element_) ||
        pending_[gt - 1] == '/') {
        return HandOver(0, last);
    }
    lastStartWasElement_ = false;
    expat_.Parse(std::string_view(pending_).substr(0, gt + 1), false);
    if (!lastStartWasElement_) return HandOver(gt + 1, last);
    state_ = TState::qsInside;
    pendingPos_ = quickFrom_ = gt + 1;
    ReadChildren(last);
}

void TXmlReader::TQuickChildren::ReadChildren(bool last) {
    if (state_ != TState::qsInside) return;
    for (;;) {
        // Whitespace before a child is skipped with it; before anything else it goes to Expat,
        // as it may begin a text.
        std::size_t p = pendingPos_;
        while (p < pending_.size() && IsSpace(pending_[p])) ++p;
        if (p + child_.size() + 2 > pending_.size()) break;
        if (pending_[p] != '<' || !TagNamed(pending_, p, child_)) return HandOver(pendingPos_, last);
        // A child not complete yet is searched on from where the last search stopped.
        const std::size_t gt = pending_.find('>', std::max(p, pendingPos_ + gtSearched_));
        if (gt == std::string::npos) {
            gtSearched_ = pending_.size() - pendingPos_;
            break;
        }
        std::size_t end = gt + 1;
        if (pending_[gt - 1] != '/') {
            const std::size_t c = pending_.find(closeTag_, std::max(gt, pendingPos_ + closeSearched_));
            if (c == std::string::npos) {
                const std::size_t partial = std::min(pending_.size(), closeTag_.size() - 1);
                closeSearched_ = std::max(gt, pending_.size() - partial) - pendingPos_;
                break;
            }
            end = c + closeTag_.size();
        }
        if (!EmitChild(std::string_view(pending_).substr(p, end - p))) return HandOver(pendingPos_, last);
        pendingPos_ = end;
        gtSearched_ = closeSearched_ = 0;
    }
    if (last || pending_.size() - pendingPos_ > kMaxQuickChild) return HandOver(pendingPos_, last);
    CountLines(pendingPos_);
    pending_.erase(0, pendingPos_);
    pendingPos_ = quickFrom_ = 0;
}

// Expat never sees what was read quickly, so its line numbers leave those lines out. They are
// counted as Expat counts them: CR, LF and CR LF each end a line (the parts written here end their
// lines with CR alone).
void TXmlReader::TQuickChildren::CountLines(std::size_t to) {
    const std::string_view read = std::string_view(pending_).substr(quickFrom_, to - quickFrom_);
    if (read.empty()) return;
    const std::size_t crs = CountOf(read, '\r'), lfs = CountOf(read, '\n');
    std::size_t pairs = 0;
    if (lfs && (crs || afterCR_)) {
        for (std::size_t i = 0; i < read.size(); ++i)
            if (read[i] == '\n' && (i ? read[i - 1] == '\r' : afterCR_)) ++pairs;
    }
    afterCR_ = read.back() == '\r';
    expat_.SkipLines(static_cast<unsigned long>(crs + lfs - pairs));
}

void TXmlReader::TQuickChildren::HandOver(std::size_t from, bool last) {
    if (state_ == TState::qsInside) CountLines(from);
    std::string rest = pending_.substr(from);
    state_ = TState::qsOff;
    std::string().swap(pending_);
    pendingPos_ = 0;
    expat_.Parse(rest, last);
}

bool TXmlReader::TQuickChildren::EmitChild(std::string_view xml) {
    if (!Tokenize(xml, owner_.BeginChild())) return false;
    owner_.EndChild();
    return true;
}

// The events of one whole child onto the batch; false (and the batch as it was) where Expat is
// needed.
bool TXmlReader::TQuickChildren::Tokenize(std::string_view xml, Batch& batch) {
    const std::size_t textBefore = batch.text.size(), eventsBefore = batch.events.size(),
                      attrsBefore = batch.attrs.size();
    if (AddEvents(xml, batch)) return true;
    batch.text.resize(textBefore);
    batch.events.resize(eventsBefore, Event('t', 0));
    batch.attrs.resize(attrsBefore);
    return false;
}

bool TXmlReader::TQuickChildren::AddEvents(std::string_view xml, Batch& batch) {
    std::string& text = batch.text;
    std::vector<Event>& events = batch.events;
    std::vector<std::uint32_t>& attrs = batch.attrs;
    const std::size_t eventsBefore = events.size();
    // Names are compared in the source, where their lengths are known.
    struct Name {
        std::size_t at, size;
        std::uint32_t copy;  // offset of the copy in text
    };
    const auto same = [&](const Name& x, std::size_t at, std::size_t size) {
        return x.size == size && std::memcmp(xml.data() + x.at, xml.data() + at, size) == 0;
    };
    const auto nameEnd = [&](std::size_t i) {
        if (i >= xml.size() || !IsNameStart(xml[i])) return i;
        while (++i < xml.size() && IsNameChar(xml[i])) {}
        return i;
    };
    const auto copyName = [&](std::size_t from, std::size_t to) {
        const auto at = static_cast<std::uint32_t>(text.size());
        text.append(xml.data() + from, to - from);
        text += '\0';
        return at;
    };
    const auto skipSpace = [&](std::size_t& i) {
        const std::size_t start = i;
        while (i < xml.size() && IsSpace(xml[i])) ++i;
        return i > start;
    };
    Name stack[kMaxQuickDepth], tagAttrs[kMaxQuickAttrs];
    int depth = 0;
    std::size_t i = 0;
    while (i < xml.size()) {
        if (depth == 0 && events.size() > eventsBefore) return false;
        if (xml[i] != '<') {
            const std::size_t lt = xml.find('<', i);
            if (lt == std::string_view::npos) return false;
            const auto at = static_cast<std::uint32_t>(text.size());
            if (!Decode(xml.substr(i, lt - i), false, text)) return false;
            events.emplace_back('t', at, static_cast<std::uint32_t>(text.size() - at));
            i = lt;
            continue;
        }
        if (++i >= xml.size()) return false;
        if (xml[i] == '/') {
            const std::size_t from = ++i;
            i = nameEnd(i);
            if (i == from || depth == 0 || !same(stack[depth - 1], from, i - from)) return false;
            skipSpace(i);
            if (i >= xml.size() || xml[i] != '>') return false;
            ++i;
            events.emplace_back('e', stack[--depth].copy);
            continue;
        }
        const std::size_t from = i;
        i = nameEnd(i);
        if (i == from) return false;
        const Name tag{from, i - from, copyName(from, i)};
        const auto attrBegin = static_cast<std::uint32_t>(attrs.size());
        int tagAttrCount = 0;
        bool empty = false;
        for (;;) {
            const bool spaced = skipSpace(i);
            if (i >= xml.size()) return false;
            if (xml[i] == '>') {
                ++i;
                break;
            }
            if (xml[i] == '/') {
                if (i + 1 >= xml.size() || xml[i + 1] != '>') return false;
                i += 2;
                empty = true;
                break;
            }
            const std::size_t attrFrom = i;
            i = nameEnd(i);
            if (!spaced || i == attrFrom || tagAttrCount == kMaxQuickAttrs) return false;
            for (int k = 0; k < tagAttrCount; ++k)
                if (same(tagAttrs[k], attrFrom, i - attrFrom)) return false;
            tagAttrs[tagAttrCount++] = {attrFrom, i - attrFrom, 0};
            const std::uint32_t attr = copyName(attrFrom, i);
            skipSpace(i);
            if (i >= xml.size() || xml[i] != '=') return false;
            ++i;
            skipSpace(i);
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return false;
            const std::size_t q = xml.find(xml[i], i + 1);
            if (q == std::string_view::npos) return false;
            const auto value = static_cast<std::uint32_t>(text.size());
            if (!Decode(xml.substr(i + 1, q - i - 1), true, text)) return false;
            text += '\0';
            attrs.push_back(attr);
            attrs.push_back(value);
            i = q + 1;
        }
        events.emplace_back('s', tag.copy, attrBegin, static_cast<std::uint32_t>(attrs.size()));
        if (empty) events.emplace_back('e', tag.copy);
        else if (depth == kMaxQuickDepth) return false;
        else stack[depth++] = tag;
    }
    return depth == 0;
}

}  // namespace mt
