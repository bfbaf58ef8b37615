#include "workbook/UXmlReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/UErrors.h"
#include "app/UStrUtils.h"
#include "workbook/UXpgWriteXML.h"

namespace mt {

const char* XmlAttr(TXmlAttrs attrs, const char* name) {
    for (int i = 0; attrs && attrs[i]; i += 2)
        if (std::strcmp(attrs[i], name) == 0) return attrs[i + 1];
    return nullptr;
}

TXmlReader::TXmlReader() : parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_) throw Exception("Out of memory");
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TXmlReader::StartHandler, &TXmlReader::EndHandler);
    XML_SetCharacterDataHandler(parser_, &TXmlReader::TextHandler);
    XML_SetStartDoctypeDeclHandler(parser_, &TXmlReader::DoctypeHandler);
}

TXmlReader::~TXmlReader() { XML_ParserFree(parser_); }

long TXmlReader::Line() const { return static_cast<long>(XML_GetCurrentLineNumber(parser_)); }

void TXmlReader::Feed(std::string_view data, bool last) {
    if (quick_ == Quick::Off) return ExpatParse(data, last);
    pending_.append(data);
    if (quick_ == Quick::Before) FindQuickSection(last);
    if (quick_ == Quick::Inside) ReadQuickChildren(last);
}

void TXmlReader::ExpatParse(std::string_view data, bool last) {
    const XML_Status status = XML_Parse(parser_, data.data(), static_cast<int>(data.size()), last ? 1 : 0);
    if (!error_.empty()) throw Exception(error_);
    if (status != XML_STATUS_OK) {
        throw Exception(std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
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

void TXmlReader::BeginCapture(const char* name, TXmlAttrs attrs, bool passEvents) {
    passEvents_ = passEvents;
    capture_.clear();
    captureDepth_ = 1;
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

void TXmlReader::StartHandler(void* self, const char* name, const char** attrs) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    if (++r->depth_ > 256) {
        r->error_ = "XML nested too deeply";
        XML_StopParser(r->parser_, XML_FALSE);
        return;
    }
    if (r->quick_ == Quick::Before) r->lastStartWasQuick_ = r->quickElement_ == name;
    if (r->captureDepth_ > 0) {
        r->CloseStartTag();
        ++r->captureDepth_;
        r->capture_ += '<';
        r->capture_ += name;
        for (int i = 0; attrs[i]; i += 2) {
            r->capture_ += ' ';
            r->capture_ += attrs[i];
            r->capture_ += "=\"";
            TXpgWriteXML::Escape(r->capture_, attrs[i + 1]);
            r->capture_ += '"';
        }
        r->pendingStart_ = true;
        if (!r->passEvents_) return;
    }
    if (r->onStart) {
        try {
            r->onStart(name, attrs);
        } catch (const std::exception& e) {
            r->error_ = e.what();
            XML_StopParser(r->parser_, XML_FALSE);
        }
    }
}

void TXmlReader::EndHandler(void* self, const char* name) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    --r->depth_;
    if (r->captureDepth_ > 0) {
        if (r->pendingStart_) {
            r->capture_ += "/>";
            r->pendingStart_ = false;
        } else {
            r->capture_ += "</";
            r->capture_ += name;
            r->capture_ += '>';
        }
        if (--r->captureDepth_ > 0 && !r->passEvents_) return;
    }
    if (r->onEnd) {
        try {
            r->onEnd(name);
        } catch (const std::exception& e) {
            r->error_ = e.what();
            XML_StopParser(r->parser_, XML_FALSE);
        }
    }
}

void TXmlReader::TextHandler(void* self, const char* text, int len) {
    auto* r = static_cast<TXmlReader*>(self);
    if (!r->error_.empty()) return;
    if (r->captureDepth_ > 0) {
        r->CloseStartTag();
        std::string_view t(text, static_cast<std::size_t>(len));
        // Escape the text again; line breaks stay as they were read.
        std::size_t start = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char* rep = t[i] == '&' ? "&amp;" : t[i] == '<' ? "&lt;" : t[i] == '>' ? "&gt;" : t[i] == '\r' ? "&#13;" : nullptr;
            if (!rep) continue;
            r->capture_.append(t.data() + start, i - start);
            r->capture_ += rep;
            start = i + 1;
        }
        r->capture_.append(t.data() + start, t.size() - start);
        if (!r->passEvents_) return;
    }
    if (r->onText) r->onText(std::string_view(text, static_cast<std::size_t>(len)));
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
    const std::size_t bang = from == std::string::npos ? 0 : std::min(pending_.find("<!", from), pending_.find("<?", from));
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
    pendingPos_ = gt + 1;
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
    pending_.erase(0, pendingPos_);
    pendingPos_ = 0;
}

void TXmlReader::HandOver(std::size_t from, bool last) {
    std::string rest = pending_.substr(from);
    quick_ = Quick::Off;
    std::string().swap(pending_);
    pendingPos_ = 0;
    ExpatParse(rest, last);
}

// Text or an attribute value, its references replaced, onto scratch_; false where Expat would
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
            scratch_.append(raw.data() + i, plain - i);
            i = plain;
            continue;
        }
        const char c = raw[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 12) return false;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt") scratch_ += '<';
            else if (ref == "gt") scratch_ += '>';
            else if (ref == "amp") scratch_ += '&';
            else if (ref == "quot") scratch_ += '"';
            else if (ref == "apos") scratch_ += '\'';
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
                AppendUtf8(scratch_, static_cast<char32_t>(v));
            } else {
                return false;
            }
            i = semi + 1;
        } else if (u >= 0x80) {
            const std::size_t n = XmlCharLength(raw, i);
            if (!n) return false;
            scratch_.append(raw.substr(i, n));
            i += n;
        } else if (c == '\r' && !attribute) {
            // Line ends read as Expat reads them.
            scratch_ += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (u < 0x20 ? (attribute || (c != '\t' && c != '\n'))
                            : (c == '<' || (c == ']' && raw.substr(i, 3) == "]]>"))) {
            return false;
        } else {
            scratch_ += c;
            ++i;
        }
    }
    return true;
}

// One whole child: tokenised first, then its events given. False (with nothing given) where
// Expat is needed.
bool TXmlReader::EmitChild(std::string_view xml) {
    scratch_.clear();
    events_.clear();
    attrOffsets_.clear();
    std::uint32_t stack[32];
    int depth = 0;
    const auto name = [&](std::size_t& i) -> bool {
        if (i >= xml.size() || !IsNameStart(xml[i])) return false;
        const std::size_t start = i;
        while (i < xml.size() && IsNameChar(xml[i])) ++i;
        scratch_.append(xml.substr(start, i - start));
        scratch_ += '\0';
        return true;
    };
    const auto skipSpace = [&](std::size_t& i) {
        const std::size_t start = i;
        while (i < xml.size() && IsSpace(xml[i])) ++i;
        return i > start;
    };
    std::size_t i = 0;
    while (i < xml.size()) {
        if (depth == 0 && !events_.empty()) return false;
        if (xml[i] != '<') {
            const std::size_t lt = xml.find('<', i);
            if (lt == std::string_view::npos) return false;
            const auto at = static_cast<std::uint32_t>(scratch_.size());
            if (!Decode(xml.substr(i, lt - i), false)) return false;
            events_.push_back({'t', 0, 0, 0, at, static_cast<std::uint32_t>(scratch_.size() - at)});
            i = lt;
            continue;
        }
        if (++i >= xml.size()) return false;
        if (xml[i] == '/') {
            ++i;
            const auto at = static_cast<std::uint32_t>(scratch_.size());
            if (!name(i) || depth == 0 || std::strcmp(scratch_.c_str() + at, scratch_.c_str() + stack[depth - 1]) != 0) return false;
            skipSpace(i);
            if (i >= xml.size() || xml[i] != '>') return false;
            ++i;
            events_.push_back({'e', stack[--depth], 0, 0, 0, 0});
            continue;
        }
        const auto at = static_cast<std::uint32_t>(scratch_.size());
        if (!name(i)) return false;
        const auto attrBegin = static_cast<std::uint32_t>(attrOffsets_.size());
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
            const auto attr = static_cast<std::uint32_t>(scratch_.size());
            if (!spaced || !name(i)) return false;
            for (std::uint32_t k = attrBegin; k < attrOffsets_.size(); k += 2)
                if (std::strcmp(scratch_.c_str() + attrOffsets_[k], scratch_.c_str() + attr) == 0) return false;
            skipSpace(i);
            if (i >= xml.size() || xml[i] != '=') return false;
            ++i;
            skipSpace(i);
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return false;
            const std::size_t q = xml.find(xml[i], i + 1);
            if (q == std::string_view::npos) return false;
            const auto value = static_cast<std::uint32_t>(scratch_.size());
            if (!Decode(xml.substr(i + 1, q - i - 1), true)) return false;
            scratch_ += '\0';
            attrOffsets_.push_back(attr);
            attrOffsets_.push_back(value);
            i = q + 1;
        }
        events_.push_back({'s', at, attrBegin, static_cast<std::uint32_t>(attrOffsets_.size()), 0, 0});
        if (empty) events_.push_back({'e', at, 0, 0, 0, 0});
        else if (depth == 32) return false;
        else stack[depth++] = at;
    }
    if (depth != 0) return false;
    for (const QuickEvent& e : events_) {
        const char* base = scratch_.data();
        if (e.kind == 's') {
            attrPointers_.clear();
            for (std::uint32_t k = e.attrBegin; k < e.attrEnd; ++k) attrPointers_.push_back(base + attrOffsets_[k]);
            attrPointers_.push_back(nullptr);
            StartHandler(this, base + e.name, attrPointers_.data());
        } else if (e.kind == 'e') {
            EndHandler(this, base + e.name);
        } else if (e.length) {
            TextHandler(this, base + e.text, static_cast<int>(e.length));
        }
        if (!error_.empty()) throw Exception(error_);
    }
    return true;
}

}  // namespace mt
