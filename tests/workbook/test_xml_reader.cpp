#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "workbook/xlsx/UXmlReader.h"

using namespace mt;

namespace {

// The events of a document as one text; consecutive texts joined, whitespace-only texts left
// out (the quick reader skips those between children). "!" and the message when it raises, after
// the events before the error. Concurrently, the pieces are passed from the second thread.
std::string Trace(const std::string& doc, bool quick, std::size_t piece, bool concurrently = false) {
    TXmlReader x;
    std::string out, text;
    const auto flush = [&] {
        if (text.find_first_not_of(" \t\n") != std::string::npos) out.append("T[").append(text).append("]");
        text.clear();
    };
    x.onStart = [&](const char* name, TXmlAttrs a) {
        flush();
        out.append("S").append(std::to_string(x.Depth())).append("<").append(name);
        for (int i = 0; a[i]; i += 2) out.append(" ").append(a[i]).append("=").append(a[i + 1]);
        out += ">";
    };
    x.onEnd = [&](const char* name) {
        flush();
        out.append("E</").append(name).append(">");
    };
    x.onText = [&](std::string_view t) { text.append(t); };
    if (quick) x.ReadChildrenQuickly("sheetData", "row");
    try {
        if (concurrently) {
            x.ReadConcurrently([&](const TXmlReader::TSink& sink) {
                for (std::size_t p = 0; p < doc.size(); p += piece) sink(std::string_view(doc).substr(p, piece));
            });
        } else {
            for (std::size_t p = 0; p < doc.size(); p += piece) x.Feed(std::string_view(doc).substr(p, piece));
            x.Feed({}, true);
        }
    } catch (const std::exception& e) {
        flush();
        return out + "!" + e.what();
    }
    return out;
}

}  // namespace

// The quick reading of rows gives what Expat gives, whatever a row holds, and hands over to
// Expat wherever it has to; malformed rows still raise.
TEST(XmlReaderTest, QuickChildrenReadAsExpatReadsThem) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<worksheet xmlns=\"urn:x\"><dimension ref=\"A1\"/>";
    const struct {
        const char* data;  // inside <sheetData>…</sheetData>
        bool raises;
    } cases[] = {
        {"\r\n<row r=\"1\">\r\n<c r=\"A1\" t=\"s\"><v>0</v></c>\r\n<c r='B1'><v>1.5</v></c></row>\r\n<row r=\"2\"/>",
         false},
        {"<row r=\"1\"><c t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&amp;b &lt;&gt;&quot;&apos; "
         "&#65;&#x42;&#13;\r\nline\rend </t></is></c></row>",
         false},
        {"<row><c t=\"str\"><f>A1&amp;\"x\"</f><v>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</v></c></row>", false},
        {"<row  r = \"1\"  spans=\"1:2\" ><c r=\"A1\" ><v >2</v ></c ></row >", false},
        {"<x:row xmlns:x=\"urn:y\"><x:c><x:v>1</x:v></x:c></x:row>", false},
        {"<row r=\"1\"><!-- a comment with </row> inside --><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>",
         false},
        {"<row r=\"1\"><c><v><![CDATA[1<2]]></v></c></row><row r=\"2\"/>", false},
        {"<row r=\"1\"><c><v>1</v></c></row><?pi data?><row r=\"2\"/>", false},
        {"<row r=\"1\" a=\"line\nbreak\"/><row r=\"2\" b=\"tab\there\"/>", false},
        // A text directly inside the section keeps the whitespace it begins with.
        {"<row r=\"1\"/>  text\r\n<row r=\"2\"/>", false},
        // Lines end in CR alone (as the parts written here), CR LF or LF: the line of an error
        // after rows read quickly is the one Expat counts.
        {"\r<row r=\"1\">\r<c><v>1</v></c>\r</row>\r<row r=\"2\" a=\"x\ry\"/>\r<row><c><v>1</c></v></row>", true},
        {"\r\n<row r=\"1\">\r\n<c><v>1\r\n2</v></c>\n</row>\r\n\r<row r=\"2\"/>\n\r\n<row><bad></row>", true},
        {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>&unknown;</v></c></row>", true},
        {"<row r=\"1\"><c><v>1</c></v></row>", true},
        {"<row r=\"1\" r=\"2\"/>", true},
        {"<row r=\"1\"><c><v>bad \xC3\x28 byte</v></c></row>", true},
        {"<row r=\"1\"><c><v>\xED\xA0\x80</v></c></row>", true},
        {"<row r=\"1\"><c><v>a]]>b</v></c></row>", true},
        {"<row r=\"1\"><c><v>\x01</v></c></row>", true},
        {"<row r=\"1\"><c><v>&#0;</v></c></row>", true},
        {"<row r=\"1\"><c><v>1</v></c>", true},
        {"<row r=\"1\" a=\"<\"/>", true},
    };
    for (const auto& c : cases) {
        const std::string doc = head + "<sheetData>" + c.data + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
        const std::string expat = Trace(doc, false, doc.size());
        EXPECT_EQ(expat.find('!') != std::string::npos, c.raises) << c.data << "\n" << expat;
        for (std::size_t piece : {doc.size(), std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            EXPECT_EQ(Trace(doc, true, piece), expat) << c.data << " in pieces of " << piece;
            EXPECT_EQ(Trace(doc, true, piece, true), expat) << c.data << " concurrently in pieces of " << piece;
            // Expat itself may give a text before an error sooner when fed in small pieces.
            EXPECT_EQ(Trace(doc, false, piece, true), Trace(doc, false, piece))
                << c.data << " by Expat concurrently in pieces of " << piece;
        }
    }
    // Where the section is hidden, empty or missing, Expat reads all of it.
    for (const std::string& doc : std::vector<std::string>{
             head + "<!-- <sheetData> --><sheetData><row r=\"1\"/></sheetData></worksheet>",
             head + "<sheetData/></worksheet>", head + "<sheetDataX/></worksheet>",
             std::string("\xEF\xBB\xBF") + head + "<sheetData><row r=\"1\"/></sheetData></worksheet>"}) {
        const std::string expat = Trace(doc, false, doc.size());
        EXPECT_EQ(expat.find('!'), std::string::npos) << doc;
        EXPECT_EQ(Trace(doc, true, 5), expat) << doc;
        EXPECT_EQ(Trace(doc, true, 5, true), expat) << doc;
    }
}

// Documents of many batches: read concurrently they give what feeding gives, through hand-overs
// to Expat and errors; a callback's error stops the reading and is the one raised.
TEST(XmlReaderTest, LargeDocumentsReadConcurrentlyAsWhenFed) {
    std::string rows;
    for (int r = 1; r <= 80000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + n +
                "</v></c><c t=\"inlineStr\"><is><t>note &amp; " + n + "</t></is></c></row>\n";
    }
    const std::string head = "<?xml version=\"1.0\"?>\n<worksheet><sheetData>";
    const std::size_t middle = rows.find("<row r=\"40000\"");
    const std::string docs[] = {
        head + rows + "</sheetData></worksheet>",
        head + rows.substr(0, middle) + "<!-- from here Expat -->" + rows.substr(middle) + "</sheetData></worksheet>",
        head + rows.substr(0, middle) + "<row><c><v>1</c></v></row>" + rows.substr(middle) + "</sheetData></worksheet>",
        head + rows,
    };
    for (const std::string& doc : docs) {
        const std::string fed = Trace(doc, true, 65536);
        EXPECT_GT(fed.size(), doc.size() / 2);
        EXPECT_EQ(Trace(doc, true, 65536, true), fed);
    }
    for (const std::string& doc : {docs[0], docs[2]})
        EXPECT_EQ(Trace(doc, false, 65536, true), Trace(doc, false, 65536));
    // The line of an error counts the lines read before Expat took over.
    const auto error = [](const std::string& trace) { return trace.substr(trace.rfind('!')); };
    EXPECT_EQ(error(Trace(docs[2], true, 65536)), "!XML error at line 40001: mismatched tag");
    EXPECT_EQ(error(Trace(docs[2], false, docs[2].size())), "!XML error at line 40001: mismatched tag");
    for (bool quick : {true, false}) {
        TXmlReader x;
        long starts = 0;
        x.onStart = [&](const char*, TXmlAttrs) {
            if (++starts == 200000) throw std::runtime_error("stop at 200000");
        };
        if (quick) x.ReadChildrenQuickly("sheetData", "row");
        long pieces = 0;
        try {
            x.ReadConcurrently([&](const TXmlReader::TSink& sink) {
                for (std::size_t p = 0; p < docs[0].size(); p += 4096, ++pieces)
                    sink(std::string_view(docs[0]).substr(p, 4096));
            });
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "stop at 200000");
        }
        EXPECT_EQ(starts, 200000);
        // The parsing side stopped within a few batches of the error instead of reading on.
        EXPECT_LT(pieces, static_cast<long>(docs[0].size() / 4096));
    }
}
