#pragma once
// Streaming XML over Expat, with the re-serialisation of subtrees that are carried unread.
//
// Fed piece by piece, the callbacks run as the pieces are parsed. Read concurrently, a second
// thread parses and records the events in batches while this thread runs the callbacks on them,
// in the same order and with the same errors at the same point as when fed.
#include <cstdint>
#include <functional>
#include <memory>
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
    // Reads the whole document that produce passes to its sink in pieces: produce and the parsing
    // run on a second thread, the callbacks on this one. An error of either side is raised here
    // after the events before it; a callback's error stops the other thread.
    using TSink = std::function<void(std::string_view)>;
    void ReadConcurrently(const std::function<void(const TSink& sink)>& produce);
    int Depth() const { return depth_; }

    // Starts copying the current element (whose start event is being handled) and everything
    // inside it; Captured() gives the text once its end event has been handled.
    // With passEvents the callbacks still see what is inside.
    void BeginCapture(const char* name, TXmlAttrs attrs, bool passEvents = false);
    bool Capturing() const { return captureDepth_ > 0; }
    // A capture larger than this many bytes raises: kept elements are held in memory.
    static std::size_t& CaptureLimit();
    const std::string& Captured() const { return capture_; }

    // Reads the children of the first element of this name with a tokenizer of its own, one
    // child at a time; a child it does not take (comments, CDATA, processing instructions, text
    // Expat would normalise, anything malformed) and all that follows go to Expat. The events are
    // the ones Expat would give, but for whitespace between those children. Set before feeding.
    void ReadChildrenQuickly(const std::string& element, const std::string& child);

private:
    // Events with their names, attribute texts and texts in one buffer.
    // 's': a is the name, b and c the range of attrs; 'e': a is the name; 't': a and b are the
    // text's offset and length.
    struct Event {
        char kind;
        std::uint32_t a, b, c;
        Event(char k, std::uint32_t a_, std::uint32_t b_ = 0, std::uint32_t c_ = 0) : kind(k), a(a_), b(b_), c(c_) {}
    };
    struct Batch {
        std::string text;
        std::vector<Event> events;
        std::vector<std::uint32_t> attrs;  // offsets of name, value, name, value, …
        void Clear();
    };
    struct Pipe;

    static void StartHandler(void* self, const char* name, const char** attrs);
    static void EndHandler(void* self, const char* name);
    static void TextHandler(void* self, const char* text, int len);
    static void DoctypeHandler(void* self, const char*, const char*, const char*, int);
    // What an event does on the reading side: depth, capture, the callbacks.
    void OnStart(const char* name, const char** attrs);
    void OnEnd(const char* name);
    void OnText(const char* text, std::size_t len);
    void Deliver(const Batch& batch);
    // Recording: events go into fill_, which is passed on when large.
    void Record(char kind, const char* name, const char** attrs, const char* text, std::size_t len);
    bool PassOnIfFull();
    void PassOn();
    void CloseStartTag();
    void CaptureStartTag(const char* name, TXmlAttrs attrs);
    void CheckCaptureSize() const;
    void ExpatParse(std::string_view data, bool last);
    void FindQuickSection(bool last);
    void ReadQuickChildren(bool last);
    void HandOver(std::size_t from, bool last);
    void CountQuickLines(std::size_t to);
    bool EmitChild(std::string_view xml);
    bool Decode(std::string_view raw, bool attribute);

    enum class Quick { Off, Before, Inside };
    bool recording_ = false;
    std::unique_ptr<Pipe> pipe_;

    // The parsing side (the second thread when reading concurrently), on cache lines of its own.
    alignas(64) XML_ParserStruct* parser_;
    Quick quick_ = Quick::Off;
    std::string quickElement_, quickChild_;
    bool lastStartWasQuick_ = false;
    std::string pending_;
    std::size_t pendingPos_ = 0;
    std::size_t quickFrom_ = 0;     // where the text read quickly begins in pending_
    unsigned long quickLines_ = 0;  // line breaks read quickly
    Batch fill_;
    std::string error_;

    // The reading side.
    alignas(64) std::vector<const char*> attrPointers_;
    int depth_ = 0;
    int captureDepth_ = 0;
    bool pendingStart_ = false;
    bool passEvents_ = false;
    std::string capture_;
    std::string captureName_;
};

}  // namespace mt
