#pragma once
// Streaming XML over Expat, with the re-serialisation of subtrees that are carried unread.
#include <cstdint>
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

    // Reads the children of the first element of this name with a tokenizer of its own, one
    // child at a time; a child it does not take (comments, CDATA, processing instructions, text
    // Expat would normalise, anything malformed) and all that follows go to Expat. The events are
    // the ones Expat would give, but for whitespace between those children. Set before feeding.
    void ReadChildrenQuickly(const std::string& element, const std::string& child);

private:
    static void StartHandler(void* self, const char* name, const char** attrs);
    static void EndHandler(void* self, const char* name);
    static void TextHandler(void* self, const char* text, int len);
    static void DoctypeHandler(void* self, const char*, const char*, const char*, int);
    void CloseStartTag();
    void ExpatParse(std::string_view data, bool last);
    void FindQuickSection(bool last);
    void ReadQuickChildren(bool last);
    void HandOver(std::size_t from, bool last);
    bool EmitChild(std::string_view xml);
    bool Decode(std::string_view raw, bool attribute);

    enum class Quick { Off, Before, Inside };
    Quick quick_ = Quick::Off;
    std::string quickElement_, quickChild_;
    bool lastStartWasQuick_ = false;
    std::string pending_;
    std::size_t pendingPos_ = 0;
    std::string scratch_;
    std::vector<std::uint32_t> attrOffsets_;
    struct QuickEvent {
        char kind;  // 's', 'e', 't'
        std::uint32_t name, attrBegin, attrEnd, text, length;
    };
    std::vector<QuickEvent> events_;
    std::vector<const char*> attrPointers_;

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
