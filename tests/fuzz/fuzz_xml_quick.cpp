// libFuzzer target: the reader's quick tokenizer of an element's children against plain Expat on
// the same XML. Aborts when one fails and the other does not, when both fail with different
// messages (the line of an error included), or when the events differ: starts with their attributes, ends, and texts
// with adjacent texts joined (whitespace-only texts directly inside the quick element, which the quick reader skips,
// are left out of both). The input's size picks the element, the pieces the quick reader is fed in, and whether it
// reads on two threads (one input in four).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/UXmlReader.h"

namespace {

struct TTrace {
    std::string events;
    bool failed = false;
    std::string error;
};

void AppendField(std::string& out, char kind, std::string_view text) {
    out += kind;
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

TTrace Read(std::string_view xml, const char* element, const char* child, bool quick, std::size_t piece,
            bool concurrently) {
    mt::TXmlReader x;
    TTrace t;
    std::string text;
    std::vector<std::string> open;
    const auto flush = [&] {
        if (text.empty()) return;
        const bool between =
            !open.empty() && open.back() == element && text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!between) AppendField(t.events, 'T', text);
        text.clear();
    };
    x.onStart = [&](const char* name, mt::TXmlAttrs a) {
        flush();
        AppendField(t.events, 'S', name);
        for (int i = 0; a[i]; i += 2) {
            AppendField(t.events, 'A', a[i]);
            AppendField(t.events, 'V', a[i + 1]);
        }
        open.emplace_back(name);
    };
    x.onEnd = [&](const char* name) {
        flush();
        AppendField(t.events, 'E', name);
        open.pop_back();
    };
    x.onText = [&](std::string_view s) { text.append(s); };
    if (quick) x.ReadChildrenQuickly(element, child);
    const auto feed = [&](const mt::TXmlReader::TSink& sink) {
        for (std::size_t p = 0; p < xml.size(); p += piece) sink(xml.substr(p, piece));
    };
    try {
        if (concurrently) {
            x.ReadConcurrently(feed);
        } else {
            feed([&](std::string_view s) { x.Feed(s); });
            x.Feed({}, true);
        }
        flush();
    } catch (const std::exception& e) {
        t.failed = true;
        t.error = e.what();
    }
    return t;
}

[[noreturn]] void Differ(const char* what, const TTrace& quick, const TTrace& expat) {
    std::fprintf(stderr, "%s\nquick: %s\n%s\nexpat: %s\n%s\n", what, quick.error.c_str(), quick.events.c_str(),
                 expat.error.c_str(), expat.events.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Pieces of one byte would make every run slow; three still split every token somewhere.
    static const std::size_t pieces[] = {SIZE_MAX, 3, 7, 64, 4096};
    const bool sheet = size % 2 == 0;
    const std::size_t piece = pieces[size / 2 % 5];
    const bool concurrently = size / 10 % 4 == 1;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const char* element = sheet ? "sheetData" : "sst";
    const char* child = sheet ? "row" : "si";
    const TTrace quick = Read(xml, element, child, true, piece, concurrently);
    const TTrace expat = Read(xml, element, child, false, SIZE_MAX, false);
    if (quick.failed != expat.failed) Differ("one fails, the other does not", quick, expat);
    // Expat's own message for some errors depends on how its input is cut ("junk after document
    // element" or "not well-formed"): a message Expat gives when fed the same pieces is no fault.
    if (quick.failed && quick.error != expat.error &&
        quick.error != Read(xml, element, child, false, piece, false).error)
        Differ("different errors", quick, expat);
    if (!quick.failed && quick.events != expat.events) Differ("different events", quick, expat);
    return 0;
}
