#pragma once
// Streaming XML over Expat, with the re-serialisation of subtrees that are carried unread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct XML_ParserStruct;

namespace mt {

using TXmlAttrs = const char**;  // name, value, name, value, …, null

// The value of an attribute, or null.
const char* XmlAttr(TXmlAttrs attrs, const char* name);

class TXmlReader {
public:
    std::function<void(const char* name, TXmlAttrs attrs)> onStart;
    std::function<void(const char* name)> onEnd;
    std::function<void(std::string_view text)> onText;

    TXmlReader();
    ~TXmlReader();
    TXmlReader(const TXmlReader&) = delete;
    TXmlReader& operator=(const TXmlReader&) = delete;

    // Raises on malformed XML, a document type declaration, or nesting deeper than 256 levels.
    void Feed(std::string_view data, bool last = false);
    int Depth() const { return depth_; }
    long Line() const;

    // Starts copying the current element (whose start event is being handled) and everything
    // inside it; Captured() gives the text once its end event has been handled.
    // With passEvents the callbacks still see what is inside.
    void BeginCapture(const char* name, TXmlAttrs attrs, bool passEvents = false);
    bool Capturing() const { return captureDepth_ > 0; }
    const std::string& Captured() const { return capture_; }

private:
    static void StartHandler(void* self, const char* name, const char** attrs);
    static void EndHandler(void* self, const char* name);
    static void TextHandler(void* self, const char* text, int len);
    static void DoctypeHandler(void* self, const char*, const char*, const char*, int);
    void CloseStartTag();

    XML_ParserStruct* parser_;
    int depth_ = 0;
    int captureDepth_ = 0;
    bool pendingStart_ = false;
    bool passEvents_ = false;
    bool doctype_ = false;
    std::string capture_;
    std::string error_;
};

}  // namespace mt
