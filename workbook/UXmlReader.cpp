#include "workbook/UXmlReader.h"

#include <expat.h>

#include <cstring>

#include "app/UErrors.h"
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

}  // namespace mt
