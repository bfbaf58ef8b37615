// xl/workbook.xml: the workbook's settings, carried as XML, and its sheet list.
#include <cstring>
#include <string>

#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

// Splits the workbook part in two: the sheet entries go to sheets_ in file order, and the other
// children of the root are captured as XML under their local names, repeated ones joined.
void TXLSReadXLSX::ReadWorkbook(const std::string& part) {
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        const std::string n = Local(name);
        if (x.Depth() == 1) {
            book_.workbookRootAttrs = ExtraRootAttrs(a);
            return;
        }
        if (x.Depth() == 2) {
            if (n != "sheets") x.BeginCapture(name, a);
            return;
        }
        if (x.Depth() == 3 && n == "sheet") {
            SheetRef s;
            s.name = XmlAttr(a, "name") ? XmlAttr(a, "name") : "";
            s.state = XmlAttr(a, "state") ? XmlAttr(a, "state") : "";
            s.relId = XmlAttr(a, "r:id") ? XmlAttr(a, "r:id") : "";
            // The relationships namespace may have a prefix other than r, so a prefixed attribute
            // whose local name is id is accepted too, and replaces the value found above. A
            // namespace declaration such as xmlns:id is passed over, and sheetId has another local
            // name.
            for (int i = 0; a[i]; i += 2)
                if (std::strcmp(Local(a[i]), "id") == 0 && std::strncmp(a[i], "xmlns", 5) != 0 &&
                    std::strchr(a[i], ':'))
                    s.relId = a[i + 1];
            sheets_.push_back(std::move(s));
        }
    };
    x.onEnd = [&](const char* name) {
        if (x.Depth() == 1 && std::strcmp(Local(name), "sheets") != 0)
            book_.WorkbookCarried()[Local(name)] += x.Captured();
    };
    x.Feed(PartText(part), true);
}

}  // namespace mt
