#include "workbook/UXmlReader.h"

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

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
#include "workbook/UXLSLimits.h"
#include "workbook/UXpgWriteXML.h"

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

struct TXmlReader::Pipe {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> queue;
    std::vector<Batch> spare;
    bool done = false;         // the parsing side has passed on its last batch
    std::exception_ptr error;  // the parsing side's error, raised after its batches
    std::atomic<bool> cancelled = false;
};

void TXmlReader::Batch::Clear() {
    text.clear();
    events.clear();
    attrs.clear();
}

TXmlReader::TXmlReader() : parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_) throw Exception("Out of memory");
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TXmlReader::StartHandler, &TXmlReader::EndHandler);
    XML_SetCharacterDataHandler(parser_, &TXmlReader::TextHandler);
    XML_SetStartDoctypeDeclHandler(parser_, &TXmlReader::DoctypeHandler);
}

TXmlReader::~TXmlReader() { XML_ParserFree(parser_); }

void TXmlReader::Feed(std::string_view data, bool last) {
    if (quick_ == Quick::Off) return ExpatParse(data, last);
    pending_.append(data);
    if (quick_ == Quick::Before) FindQuickSection(last);
    if (quick_ == Quick::Inside) ReadQuickChildren(last);
}

void TXmlReader::ReadConcurrently(const std::function<void(const TSink& sink)>& produce) {
    pipe_ = std::make_unique<Pipe>();
    recording_ = true;
    Pipe& pipe = *pipe_;
    std::thread parsing([&] {
        std::exception_ptr error;
        try {
            produce([&](std::string_view piece) {
                if (pipe.cancelled) throw Exception(kCancelled);
                Feed(piece);
            });
            Feed({}, true);
        } catch (...) {
            error = std::current_exception();
        }
        try {
            PassOn();  // the events before an error are read first
        } catch (...) {
            if (!error) error = std::current_exception();
        }
        {
            std::lock_guard lock(pipe.mutex);
            pipe.done = true;
            pipe.error = error;
        }
        pipe.changed.notify_all();
    });
    const auto finish = [&] {
        parsing.join();
        recording_ = false;
        const std::exception_ptr error = pipe.error;
        pipe_.reset();
        return error;
    };
    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(pipe.mutex);
                pipe.changed.wait(lock, [&] { return !pipe.queue.empty() || pipe.done; });
                if (pipe.queue.empty()) break;
                batch = std::move(pipe.queue.front());
                pipe.queue.pop_front();
            }
            pipe.changed.notify_all();
            Deliver(batch);
            batch.Clear();
            std::lock_guard lock(pipe.mutex);
            pipe.spare.push_back(std::move(batch));
        }
    } catch (...) {
        {
            // Under the lock, so that the other side cannot miss it between its check and its wait.
            std::lock_guard lock(pipe.mutex);
            pipe.cancelled = true;
        }
        pipe.changed.notify_all();
        finish();
        throw;
    }
    if (const std::exception_ptr error = finish()) std::rethrow_exception(error);
}

void TXmlReader::PassOn() {
    Pipe& pipe = *pipe_;
    {
        std::unique_lock lock(pipe.mutex);
        pipe.changed.wait(lock, [&] { return pipe.cancelled || pipe.queue.size() < kQueued; });
        if (!pipe.cancelled) {
            pipe.queue.push_back(std::move(fill_));
            if (pipe.spare.empty()) {
                fill_ = Batch();
            } else {
                fill_ = std::move(pipe.spare.back());
                pipe.spare.pop_back();
            }
        }
        fill_.Clear();
    }
    pipe.changed.notify_all();
}

bool TXmlReader::PassOnIfFull() {
    if (fill_.text.size() > kBatchText || fill_.events.size() > kBatchEvents) PassOn();
    return !pipe_->cancelled;
}

void TXmlReader::ExpatParse(std::string_view data, bool last) {
    const XML_Status status = XML_Parse(parser_, data.data(), static_cast<int>(data.size()), last ? 1 : 0);
    if (!error_.empty()) throw Exception(error_);
    if (status != XML_STATUS_OK) {
        throw Exception(std::string("XML error at line ") +
                        std::to_string(XML_GetCurrentLineNumber(parser_) + quickLines_) + ": " +
                        XML_ErrorString(XML_GetErrorCode(parser_)));
    }
}

void TXmlReader::DoctypeHandler(void* self, const char*, const char*, const char*, int) {
    auto* r = static_cast<TXmlReader*>(self);
    r->error_ = "XML document type declarations are not allowed";
    XML_StopParser(r->parser_, XML_FALSE);
}

void TXmlReader::CloseStartTag() {
    if (pendingStart_) {
        capture_ += '>';
        pendingStart_ = false;
    }
}

void TXmlReader::CheckCaptureSize() const {
    if (capture_.size() > CaptureLimit())
        throw Exception("The element <" + captureName_ + "> is larger than " + std::to_string(CaptureLimit() >> 20) +
                        " MiB, more than a workbook element may be");
}

std::size_t& TXmlReader::CaptureLimit() {
    static std::size_t limit = kDefaultCaptureLimit;
    return limit;
}

void TXmlReader::BeginCapture(const char* name, TXmlAttrs attrs, bool passEvents) {
    captureName_ = name;
    passEvents_ = passEvents;
    capture_.clear();
    captureDepth_ = 1;
    CaptureStartTag(name, attrs);
}

// The start tag is closed by what follows: "/>" when nothing does.
void TXmlReader::CaptureStartTag(const char* name, TXmlAttrs attrs) {
    capture_ += '<';
    capture_ += name;
    for (int i = 0; attrs && attrs[i]; i += 2) {
        capture_ += ' ';
        capture_ += attrs[i];
        capture_ += "=\"";
        TXpgWriteXML::Escape(capture_, attrs[i + 1]);
        capture_ += '"';
    }
    pendingStart_ = true;
}

// Expat's events: recorded when reading concurrently, else handled at once (a callback's error
// stops Expat, which cannot unwind).
void TXmlReader::StartHandler(void* self, const char* name, const char** attrs) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    if (r->quick_ == Quick::Before) r->lastStartWasQuick_ = r->quickElement_ == name;
    try {
        if (r->recording_) r->Record('s', name, attrs, nullptr, 0);
        else r->OnStart(name, attrs);
    } catch (const std::exception& e) {
        r->error_ = e.what();
        XML_StopParser(r->parser_, XML_FALSE);
    }
}

void TXmlReader::EndHandler(void* self, const char* name) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    try {
        if (r->recording_) r->Record('e', name, nullptr, nullptr, 0);
        else r->OnEnd(name);
    } catch (const std::exception& e) {
        r->error_ = e.what();
        XML_StopParser(r->parser_, XML_FALSE);
    }
}

void TXmlReader::TextHandler(void* self, const char* text, int len) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    try {
        if (r->recording_) r->Record('t', nullptr, nullptr, text, static_cast<std::size_t>(len));
        else r->OnText(text, static_cast<std::size_t>(len));
    } catch (const std::exception& e) {
        r->error_ = e.what();
        XML_StopParser(r->parser_, XML_FALSE);
    }
}

void TXmlReader::Record(char kind, const char* name, const char** attrs, const char* text, std::size_t len) {
    std::string& buffer = fill_.text;
    const auto at = [&] { return static_cast<std::uint32_t>(buffer.size()); };
    if (kind == 't') {
        Event* last = fill_.events.empty() ? nullptr : &fill_.events.back();
        if (last && last->kind == 't' && last->a + last->b == at()) {
            last->b += static_cast<std::uint32_t>(len);
        } else {
            fill_.events.emplace_back('t', at(), static_cast<std::uint32_t>(len));
        }
        buffer.append(text, len);
    } else {
        const std::uint32_t nameAt = at();
        buffer.append(name);
        buffer += '\0';
        const auto attrBegin = static_cast<std::uint32_t>(fill_.attrs.size());
        for (int i = 0; attrs && attrs[i]; ++i) {
            fill_.attrs.push_back(at());
            buffer.append(attrs[i]);
            buffer += '\0';
        }
        fill_.events.emplace_back(kind, nameAt, attrBegin, static_cast<std::uint32_t>(fill_.attrs.size()));
    }
    if (!PassOnIfFull()) {
        error_ = kCancelled;
        XML_StopParser(parser_, XML_FALSE);
    }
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
    if (captureDepth_ > 0) {
        CloseStartTag();
        ++captureDepth_;
        CaptureStartTag(name, attrs);
        CheckCaptureSize();
        if (!passEvents_) return;
    }
    if (onStart) onStart(name, attrs);
}

void TXmlReader::OnEnd(const char* name) {
    --depth_;
    if (captureDepth_ > 0) {
        if (pendingStart_) {
            capture_ += "/>";
            pendingStart_ = false;
        } else {
            capture_ += "</";
            capture_ += name;
            capture_ += '>';
        }
        if (--captureDepth_ > 0 && !passEvents_) return;
    }
    if (onEnd) onEnd(name);
}

void TXmlReader::OnText(const char* text, std::size_t len) {
    if (captureDepth_ > 0) {
        CloseStartTag();
        std::string_view t(text, len);
        // Escape the text again; line breaks stay as they were read.
        std::size_t start = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char* rep = t[i] == '&'    ? "&amp;"
                              : t[i] == '<'  ? "&lt;"
                              : t[i] == '>'  ? "&gt;"
                              : t[i] == '\r' ? "&#13;"
                                             : nullptr;
            if (!rep) continue;
            capture_.append(t.data() + start, i - start);
            capture_ += rep;
            start = i + 1;
        }
        capture_.append(t.data() + start, t.size() - start);
        CheckCaptureSize();
        if (!passEvents_) return;
    }
    if (onText) onText(std::string_view(text, len));
}

void TXmlReader::ReadChildrenQuickly(const std::string& element, const std::string& child) {
    quick_ = Quick::Before;
    quickElement_ = element;
    quickChild_ = child;
}

namespace {

// Beyond these a part is left to Expat, so that a search never runs over much text again.
constexpr std::size_t kMaxQuickPrefix = 1u << 20;
constexpr std::size_t kMaxQuickChild = 4u << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Whether the tag that starts at p names exactly `name`.
bool TagNamed(const std::string& s, std::size_t p, const std::string& name) {
    if (s.compare(p + 1, name.size(), name) != 0) return false;
    const std::size_t after = p + 1 + name.size();
    return after < s.size() && (IsSpace(s[after]) || s[after] == '>' || s[after] == '/');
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

}  // namespace

// Expat reads everything up to and including the start tag of the quick element.
void TXmlReader::FindQuickSection(bool last) {
    const std::size_t p = pending_.find("<" + quickElement_);
    if (p == std::string::npos) {
        if (last || pending_.size() > kMaxQuickPrefix) HandOver(0, last);
        return;
    }
    // Markup that could hide the name (a comment, CDATA, an instruction) leaves it all to Expat;
    // only the XML declaration is allowed before it.
    std::size_t from = pending_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (pending_.compare(from, 5, "<?xml") == 0) from = pending_.find("?>", from);
    const std::size_t bang =
        from == std::string::npos ? 0 : std::min(pending_.find("<!", from), pending_.find("<?", from));
    const std::size_t gt = pending_.find('>', p);
    if (gt == std::string::npos && !last) return;
    if (gt == std::string::npos || from == std::string::npos || bang < p || !TagNamed(pending_, p, quickElement_) ||
        pending_[gt - 1] == '/') {
        return HandOver(0, last);
    }
    lastStartWasQuick_ = false;
    ExpatParse(std::string_view(pending_).substr(0, gt + 1), false);
    if (!lastStartWasQuick_) return HandOver(gt + 1, last);
    quick_ = Quick::Inside;
    pendingPos_ = quickFrom_ = gt + 1;
    ReadQuickChildren(last);
}

void TXmlReader::ReadQuickChildren(bool last) {
    if (quick_ != Quick::Inside) return;
    const std::string close = "</" + quickChild_ + ">";
    for (;;) {
        std::size_t p = pendingPos_;
        while (p < pending_.size() && IsSpace(pending_[p])) ++p;
        pendingPos_ = p;
        if (p + quickChild_.size() + 2 > pending_.size()) break;
        if (pending_[p] != '<' || !TagNamed(pending_, p, quickChild_)) return HandOver(p, last);
        const std::size_t gt = pending_.find('>', p);
        if (gt == std::string::npos) break;
        std::size_t end = gt + 1;
        if (pending_[gt - 1] != '/') {
            const std::size_t c = pending_.find(close, gt);
            if (c == std::string::npos) break;
            end = c + close.size();
        }
        if (!EmitChild(std::string_view(pending_).substr(p, end - p))) return HandOver(p, last);
        pendingPos_ = end;
    }
    if (last || pending_.size() - pendingPos_ > kMaxQuickChild) return HandOver(pendingPos_, last);
    CountQuickLines(pendingPos_);
    pending_.erase(0, pendingPos_);
    pendingPos_ = quickFrom_ = 0;
}

// Expat never sees what was read quickly, so its line numbers leave those lines out.
void TXmlReader::CountQuickLines(std::size_t to) {
    quickLines_ += static_cast<unsigned long>(std::count(pending_.begin() + static_cast<std::ptrdiff_t>(quickFrom_),
                                                         pending_.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

void TXmlReader::HandOver(std::size_t from, bool last) {
    if (quick_ == Quick::Inside) CountQuickLines(from);
    std::string rest = pending_.substr(from);
    quick_ = Quick::Off;
    std::string().swap(pending_);
    pendingPos_ = 0;
    ExpatParse(rest, last);
}

// Text or an attribute value, its references replaced, onto fill_.text; false where Expat would
// change or refuse what is there.
bool TXmlReader::Decode(std::string_view raw, bool attribute) {
    for (std::size_t i = 0; i < raw.size();) {
        // A run of plain characters goes in whole.
        std::size_t plain = i;
        while (plain < raw.size()) {
            const auto b = static_cast<unsigned char>(raw[plain]);
            if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == ']') break;
            ++plain;
        }
        if (plain > i) {
            fill_.text.append(raw.data() + i, plain - i);
            i = plain;
            continue;
        }
        const char c = raw[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 12) return false;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt") fill_.text += '<';
            else if (ref == "gt") fill_.text += '>';
            else if (ref == "amp") fill_.text += '&';
            else if (ref == "quot") fill_.text += '"';
            else if (ref == "apos") fill_.text += '\'';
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
                AppendUtf8(fill_.text, static_cast<char32_t>(v));
            } else {
                return false;
            }
            i = semi + 1;
        } else if (u >= 0x80) {
            const std::size_t n = XmlCharLength(raw, i);
            if (!n) return false;
            fill_.text.append(raw.substr(i, n));
            i += n;
        } else if (c == '\r' && !attribute) {
            // Line ends read as Expat reads them.
            fill_.text += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (u < 0x20 ? (attribute || (c != '\t' && c != '\n'))
                            : (c == '<' || (c == ']' && raw.substr(i, 3) == "]]>"))) {
            return false;
        } else {
            fill_.text += c;
            ++i;
        }
    }
    return true;
}

// One whole child: tokenised into fill_, then delivered (or left there when recording). False
// (with nothing added) where Expat is needed.
bool TXmlReader::EmitChild(std::string_view xml) {
    if (!recording_) fill_.Clear();
    std::string& text = fill_.text;
    std::vector<Event>& events = fill_.events;
    std::vector<std::uint32_t>& attrs = fill_.attrs;
    const std::size_t textBefore = text.size(), eventsBefore = events.size(), attrsBefore = attrs.size();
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
    const auto tokenize = [&]() -> bool {
        Name stack[32], tagAttrs[32];
        int depth = 0;
        std::size_t i = 0;
        while (i < xml.size()) {
            if (depth == 0 && events.size() > eventsBefore) return false;
            if (xml[i] != '<') {
                const std::size_t lt = xml.find('<', i);
                if (lt == std::string_view::npos) return false;
                const auto at = static_cast<std::uint32_t>(text.size());
                if (!Decode(xml.substr(i, lt - i), false)) return false;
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
                if (!spaced || i == attrFrom || tagAttrCount == 32) return false;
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
                if (!Decode(xml.substr(i + 1, q - i - 1), true)) return false;
                text += '\0';
                attrs.push_back(attr);
                attrs.push_back(value);
                i = q + 1;
            }
            events.emplace_back('s', tag.copy, attrBegin, static_cast<std::uint32_t>(attrs.size()));
            if (empty) events.emplace_back('e', tag.copy);
            else if (depth == 32) return false;
            else stack[depth++] = tag;
        }
        return depth == 0;
    };
    if (!tokenize()) {
        text.resize(textBefore);
        events.resize(eventsBefore, Event('t', 0));
        attrs.resize(attrsBefore);
        return false;
    }
    if (!recording_) {
        Deliver(fill_);
        fill_.Clear();
    } else if (!PassOnIfFull()) {
        throw Exception(kCancelled);
    }
    return true;
}

}  // namespace mt
