#pragma once
// Streaming XML over Expat, with the re-serialisation of subtrees that are carried unread.
//
// Fed piece by piece, the callbacks run as the pieces are parsed. Read concurrently, a second
// thread parses and records the events in batches while this thread runs the callbacks on them,
// in the same order and with the same errors at the same point as when fed.
//
// Four pieces, each with one job: TExpat feeds Expat and passes its events on; TQuickChildren
// tokenises the children of one element itself and hands the rest to TExpat; TEventPipe carries
// batches of recorded events from the parsing thread to the reading one; TCapture writes an
// element and everything inside it back as XML. The reader joins them: the parsing side (TExpat,
// TQuickChildren, the batch being filled) produces events, the reading side (depth, TCapture,
// the callbacks) consumes them.
//
// Invariants:
// - Threads. Fed, both sides run on the caller's thread. Read concurrently, the parsing side runs
//   on the second thread and owns expat_, quick_ and fill_; the reading side stays on the calling
//   thread and owns depth_, capture_, attrPointers_ and the callbacks. They share only the pipe,
//   whose queue, spare batches, end and error are guarded by its mutex (cancelled is atomic). A
//   batch belongs to the parsing side while it is fill_, to the pipe while queued or spare, and to
//   the reading side from Take to Recycle; it changes hands under the mutex. recording_ and pipe_
//   are set before the second thread starts and reset after it is joined.
// - Hand-over. Before the quick element, Expat sees nothing until that element's start tag has
//   arrived; it then parses everything up to and including that tag and must report it as its
//   last start. (When that fails, the tag is not found in the first MiB, or markup before it
//   could hide it, Expat reads everything.) Inside, whole children and the whitespace before each
//   are tokenised here; Expat sees none of their bytes, so its line numbers and positions lack
//   them. The line breaks read quickly, counted as Expat counts them (CR, LF, CR LF), are added
//   to Expat's line in messages; positions are not corrected and never reported. At a hand-over
//   Expat, still inside the quick element, gets the rest from the first byte not read quickly
//   (whitespace before something other than a child included, as it may begin a text); this is
//   consistent because what it missed is complete elements and whitespace. After a hand-over
//   Expat reads all that follows.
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
    bool Capturing() const { return capture_.Active(); }
    // A capture larger than this many bytes raises: kept elements are held in memory.
    static std::size_t& CaptureLimit();
    const std::string& Captured() const { return capture_.Text(); }

    // Reads the children of the first element of this name with a tokenizer of its own, one
    // child at a time; a child it does not take (comments, CDATA, processing instructions, text
    // Expat would normalise, anything malformed) and all that follows go to Expat. The events are
    // the ones Expat would give, but for whitespace between those children. Set before feeding.
    void ReadChildrenQuickly(const std::string& element, const std::string& child);

private:
    // Events as the parsing side records them: names, attribute texts and texts in one buffer.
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
        void AddStart(const char* name, const char** attrs);
        void AddEnd(const char* name);
        // Joined to the text just before it.
        void AddText(const char* text, std::size_t len);
    };

    // Expat: the parser, its handlers, and the error a handler met (Expat cannot unwind).
    class TExpat {
    public:
        explicit TExpat(TXmlReader& owner);
        ~TExpat();
        TExpat(const TExpat&) = delete;
        TExpat& operator=(const TExpat&) = delete;
        void Parse(std::string_view data, bool last);
        // Lines the document has that Expat was not given, for the line of an error.
        void SkipLines(unsigned long lines) { skippedLines_ += lines; }

    private:
        static void StartHandler(void* self, const char* name, const char** attrs);
        static void EndHandler(void* self, const char* name);
        static void TextHandler(void* self, const char* text, int len);
        static void DoctypeHandler(void* self, const char*, const char*, const char*, int);
        void Stop(const char* error);

        TXmlReader& owner_;
        XML_ParserStruct* parser_;
        std::string error_;
        unsigned long skippedLines_ = 0;
    };

    // The quick tokenizer of one element's children; what it cannot take goes to Expat.
    class TQuickChildren {
    public:
        TQuickChildren(TXmlReader& owner, TExpat& expat) : owner_(owner), expat_(expat) {}
        void Set(const std::string& element, const std::string& child);
        // Until the section is done with, the pieces go through here.
        bool Active() const { return state_ != TState::qsOff; }
        void Feed(std::string_view data, bool last);
        // A start event of Expat's, seen while it reads up to the section.
        void SeenByExpat(const char* name) {
            if (state_ == TState::qsBefore) lastStartWasElement_ = element_ == name;
        }

    private:
        enum class TState { qsOff, qsBefore, qsInside };
        void FindSection(bool last);
        void ReadChildren(bool last);
        void HandOver(std::size_t from, bool last);
        void CountLines(std::size_t to);
        // One whole child: its events, delivered or recorded; false (with nothing added) where
        // Expat is needed.
        bool EmitChild(std::string_view xml);
        static bool Tokenize(std::string_view xml, Batch& batch);
        static bool AddEvents(std::string_view xml, Batch& batch);

        TXmlReader& owner_;
        TExpat& expat_;
        TState state_ = TState::qsOff;
        std::string element_, child_;
        std::string openTag_, closeTag_;  // "<element", "</child>"
        std::size_t searchFrom_ = 0;      // no start tag of the element begins before this
        bool lastStartWasElement_ = false;
        std::string pending_;  // text not yet read
        std::size_t pendingPos_ = 0;
        std::size_t quickFrom_ = 0;  // where the text read quickly begins in pending_
        // Of the child begun at pendingPos_, so many bytes are known to hold no '>' or no end tag.
        std::size_t gtSearched_ = 0, closeSearched_ = 0;
        bool afterCR_ = false;  // the text read quickly so far ends in CR
    };

    // Batches from the parsing side to the reading side, at most a few waiting.
    class TEventPipe;

    // An element and everything inside it, written back as XML as its events arrive.
    class TCapture {
    public:
        void Begin(const char* name, TXmlAttrs attrs, bool passEvents);
        bool Active() const { return depth_ > 0; }
        const std::string& Text() const { return text_; }
        // Each takes an event while active and says whether the callbacks see it too.
        bool Start(const char* name, TXmlAttrs attrs);
        bool End(const char* name);
        bool Characters(std::string_view text);

    private:
        // The start tag is closed by what follows: "/>" when nothing does.
        void StartTag(const char* name, TXmlAttrs attrs);
        void CloseStartTag();
        void CheckSize() const;

        std::string text_;
        std::string name_;
        int depth_ = 0;
        bool pendingStart_ = false;
        bool passEvents_ = false;
    };

    // The parsing side's events: recorded when reading concurrently, else handled at once.
    void ParsedStart(const char* name, const char** attrs);
    void ParsedEnd(const char* name);
    void ParsedText(const char* text, std::size_t len);
    // A child read quickly: its events go into the batch given, then on.
    Batch& BeginChild();
    void EndChild();
    // Passes fill_ on when it is large; raises once the reading side has stopped.
    void PassOnIfFull();

    // The reading side: depth, capture, the callbacks.
    void Deliver(const Batch& batch);
    void OnStart(const char* name, const char** attrs);
    void OnEnd(const char* name);
    void OnText(const char* text, std::size_t len);

    bool recording_ = false;
    std::unique_ptr<TEventPipe> pipe_;

    // The parsing side (the second thread when reading concurrently), on cache lines of its own.
    alignas(64) TExpat expat_;
    TQuickChildren quick_;
    Batch fill_;

    // The reading side.
    alignas(64) std::vector<const char*> attrPointers_;
    int depth_ = 0;
    TCapture capture_;
};

}  // namespace mt
