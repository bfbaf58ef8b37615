// xl/sharedStrings.xml.
#include <cstring>
#include <string>

#include "base/UStrUtils.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

// Fills the workbook's string table from the shared strings part, in file order, because cells
// name their texts by index. The start event of an entry resets the shared flags, the text events
// gather its plain text, and its end event stores it. An entry without runs is stored as text
// alone, one with runs also as XML, stripped of its phonetic parts.
void TXLSReadXLSX::ReadSharedStrings(const std::string& part) {
    read_[LowerCase(part)] = true;
    TXc12DataSST& sst = book_.SST();
    std::string text;
    bool inT = false, inPhonetic = false, runs = false;
    TXmlReader x;
    // Each <si> is captured (its XML is kept when it has runs) while its text is gathered from the
    // events inside it.
    x.onStart = [&](const char* name, TXmlAttrs a) {
        const char* n = Local(name);
        const int depth = x.Depth();
        if (depth == 2 && std::strcmp(n, "si") == 0) {
            text.clear();
            runs = inT = inPhonetic = false;
            x.BeginCapture(name, a, true);
        } else if (depth > 2) {
            // Text inside rPh never sets inT, so a reading aid does not mix with the text itself.
            if (std::strcmp(n, "r") == 0) runs = true;
            else if (std::strcmp(n, "rPh") == 0) inPhonetic = true;
            else if (std::strcmp(n, "t") == 0 && !inPhonetic) inT = true;
        }
    };
    x.onText = [&](std::string_view t) {
        // The texts of several runs join here: "ab" and "cd" give "abcd".
        if (inT) AppendCellText(text, t, "the shared strings");
    };
    x.onEnd = [&](const char* name) {
        const char* n = Local(name);
        // At an end event the depth no longer counts the element left, so the end of an si gives
        // 1.
        if (x.Depth() > 1) {
            if (std::strcmp(n, "rPh") == 0) inPhonetic = false;
            else if (std::strcmp(n, "t") == 0) inT = false;
            return;
        }
        if (std::strcmp(n, "si") != 0) return;
        // Decoded only when complete, so that an escape split between two pieces is seen whole.
        DecodeControlEscapesInPlace(text);
        CheckedCellText(text, "the shared strings");
        if (!runs) {
            sst.AppendString(text);
            return;
        }
        // Phonetic runs are not kept.
        std::string kept = x.Captured();
        for (std::size_t p; (p = kept.find("<rPh")) != std::string::npos;) {
            const std::size_t end = kept.find("</rPh>", p);
            const std::size_t selfClose = kept.find("/>", p);
            // The 6 is the length of the end tag, the 2 that of a self-closing end. With neither,
            // the rest is dropped, so each pass shortens the string and the loop ends.
            const std::size_t stop = end != std::string::npos         ? end + 6
                                     : selfClose != std::string::npos ? selfClose + 2
                                                                      : kept.size();
            kept.erase(p, stop - p);
        }
        sst.AddRichString(text, kept);
    };
    x.ReadChildrenQuickly("sst", "si");
    Parse(x, part);
    readStrings_ = sst.Count();
}

}  // namespace mt
