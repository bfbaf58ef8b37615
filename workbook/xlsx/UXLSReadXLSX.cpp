#include "workbook/xlsx/UXLSReadXLSX.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UOPCContainer.h"
#include "workbook/xlsx/UXLSZipReader.h"
#include "workbook/xlsx/UXmlReader.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt {

namespace {

constexpr const char* kRelChartsheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The local name of a qualified XML name ("x:c" -> "c").
const char* Local(const char* name) {
    const char* local = name;
    for (const char* p = name; *p; ++p)
        if (*p == ':') local = p + 1;
    return local;
}

bool Is(const char* name, char c) { return name[0] == c && !name[1]; }

std::string Folder(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

std::string ResolveTarget(const std::string& source, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::filesystem::path p = std::filesystem::path(Folder(source)) / target;
    return p.lexically_normal().generic_string();
}

// Attributes of a root element beyond the default and r namespaces, written again on save.
std::string ExtraRootAttrs(TXmlAttrs attrs) {
    std::string extra;
    for (int i = 0; attrs[i]; i += 2) {
        const std::string n = attrs[i];
        if (n == "xmlns" || n == "xmlns:r") continue;
        extra += " " + n + "=\"";
        TXpgWriteXML::Escape(extra, attrs[i + 1]);
        extra += '"';
    }
    return extra;
}

// "AB12" -> column 27, row 11; false when it is no cell reference within the sheet limits.
bool ParseRef(const char* ref, int& col, int& row) {
    col = 0;
    row = 0;
    const char* p = ref;
    int letters = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        col = col * 26 + (*p - 'A' + 1);
        if (++letters > kMaxColLetters) return false;
    }
    if (letters == 0) return false;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        row = row * 10 + (*p - '0');
        if (++digits > kMaxRowDigits) return false;
    }
    if (*p || digits == 0 || row < 1 || row > kXlsxMaxRows || col > kXlsxMaxCols) return false;
    --col;
    --row;
    return true;
}

// Decodes the _xHHHH_ escapes of characters that XML cannot hold; other escapes stay as stored.
void DecodeControlEscapesInPlace(std::string& text) {
    std::size_t pos = 0;
    while ((pos = text.find("_x", pos)) != std::string::npos) {
        unsigned v = 0;
        if (pos + 7 <= text.size() && text[pos + 6] == '_') {
            const auto r = std::from_chars(text.data() + pos + 2, text.data() + pos + 6, v, 16);
            // "_x005F_" is an escaped underscore: what follows it is literal text.
            if (r.ptr == text.data() + pos + 6 && v == 0x5F) {
                text.replace(pos, 7, "_");
                pos += 1;
                continue;
            }
            if (r.ptr == text.data() + pos + 6 && ((v < 0x20 && v != 9 && v != 10) || v == 0xFFFE || v == 0xFFFF)) {
                std::string ch;
                AppendUtf8(ch, v);
                text.replace(pos, 7, ch);
                pos += ch.size();
                continue;
            }
        }
        pos += 2;
    }
}

// A longer text than a cell holds ends the read as soon as it passes that, so a small file cannot
// inflate into a text that fills the memory.
[[noreturn]] void TextTooLong(const std::string& where) {
    throw Exception("A text in " + where + " is longer than " + std::to_string(kMaxCellUnits) +
                    " characters, more than a workbook cell can hold");
}

// While a text is gathered: one of more bytes than the longest escaped form of a cell's text is too
// long whatever it holds.
void AppendCellText(std::string& to, std::string_view piece, const std::string& where) {
    to.append(piece);
    if (to.size() > kMaxEscapedCharBytes * kMaxCellUnits) TextTooLong(where);
}

// Once decoded: the exact count.
const std::string& CheckedCellText(const std::string& text, const std::string& where) {
    if (text.size() <= kMaxCellUnits) return text;
    std::size_t units = 0;
    for (unsigned char c : text)
        units += static_cast<std::size_t>((c & 0xC0) != 0x80) + static_cast<std::size_t>((c & 0xF8) == 0xF0);
    if (units > kMaxCellUnits) TextTooLong(where);
    return text;
}

std::string DecodeControlEscapes(std::string text) {
    DecodeControlEscapesInPlace(text);
    return text;
}

// The lists of the styles part, by the name of their element.
enum class TStyleList {
    slOther,
    slNumFmts,
    slFonts,
    slFills,
    slBorders,
    slCellStyleXfs,
    slCellXfs,
    slCellStyles,
    slDxfs,
    slTableStyles,
    slColors,
    slExtLst
};

TStyleList StyleListOf(const char* name) {
    static const struct {
        const char* name;
        TStyleList list;
    } lists[] = {{"numFmts", TStyleList::slNumFmts},
                 {"fonts", TStyleList::slFonts},
                 {"fills", TStyleList::slFills},
                 {"borders", TStyleList::slBorders},
                 {"cellStyleXfs", TStyleList::slCellStyleXfs},
                 {"cellXfs", TStyleList::slCellXfs},
                 {"cellStyles", TStyleList::slCellStyles},
                 {"dxfs", TStyleList::slDxfs},
                 {"tableStyles", TStyleList::slTableStyles},
                 {"colors", TStyleList::slColors},
                 {"extLst", TStyleList::slExtLst}};
    for (const auto& l : lists)
        if (std::strcmp(name, l.name) == 0) return l.list;
    return TStyleList::slOther;
}

}  // namespace

std::uint64_t& TXLSReadXLSX::ConcurrentFrom() {
    static std::uint64_t size = kDefaultConcurrentFrom;
    return size;
}

const TXLSZipReader::Entry& TXLSReadXLSX::PartEntry(const std::string& name) const {
    const TXLSZipReader::Entry* e = zip_->Find(name);
    if (!e) throw Exception("Can not find \"" + name + "\" in OPC");
    return *e;
}

void TXLSReadXLSX::Parse(TXmlReader& x, const std::string& part) {
    if (!zip_) return ParseText(x, partXml_, partPiece_);
    const TXLSZipReader::Entry& e = PartEntry(part);
    // A large part is inflated and tokenised on the second core while this one builds the model.
    if (e.uncompressed >= ConcurrentFrom())
        return x.ReadConcurrently([&](const TXmlReader::TSink& sink) { zip_->Read(e, sink); });
    zip_->Read(e, [&](std::string_view piece) { x.Feed(piece); });
    x.Feed({}, true);
}

void TXLSReadXLSX::ParseText(TXmlReader& x, std::string_view xml, std::size_t piece) {
    const auto feed = [&](const TXmlReader::TSink& sink) {
        for (std::size_t p = 0; p < xml.size(); p += piece) sink(xml.substr(p, piece));
    };
    if (xml.size() >= ConcurrentFrom()) return x.ReadConcurrently(feed);
    feed([&](std::string_view data) { x.Feed(data); });
    x.Feed({}, true);
}

std::string TXLSReadXLSX::PartText(const std::string& name) {
    if (!zip_) return std::string(partXml_);
    return zip_->ReadAll(PartEntry(name), kMaxKeptPart);
}

void TXLSReadXLSX::ReadPart(TPartKind kind, std::string_view xml, std::size_t piece) {
    zip_ = nullptr;
    partXml_ = xml;
    partPiece_ = std::max<std::size_t>(piece, 1);
    switch (kind) {
        case TPartKind::pkStyles: ReadStyles("xl/styles.xml"); break;
        case TPartKind::pkSharedStrings: ReadSharedStrings("xl/sharedStrings.xml"); break;
        case TPartKind::pkWorkbook: ReadWorkbook("xl/workbook.xml"); break;
        case TPartKind::pkWorksheet: {
            book_.AddSheet();
            ReadWorksheet("xl/worksheets/sheet.xml", book_.SheetCount() - 1);
            break;
        }
    }
}

std::string TXLSReadXLSX::ContentTypeOf(const std::string& part) const {
    if (const auto it = overrides_.find(LowerCase(part)); it != overrides_.end()) return it->second;
    const std::string ext = LowerCase(std::filesystem::path(part).extension().string());
    const auto it = defaults_.find(ext.empty() ? ext : ext.substr(1));
    return it == defaults_.end() ? std::string() : it->second;
}

std::vector<TXLSReadXLSX::Rel> TXLSReadXLSX::ReadRels(const std::string& partName) {
    const std::string relsName = partName.empty()
                                     ? "_rels/.rels"
                                     : (Folder(partName).empty() ? "" : Folder(partName) + "/") + "_rels/" +
                                           std::filesystem::path(partName).filename().string() + ".rels";
    std::vector<Rel> rels;
    const TXLSZipReader::Entry* e = zip_->Find(relsName);
    if (!e) return rels;
    read_[LowerCase(relsName)] = true;
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        if (std::strcmp(Local(name), "Relationship") != 0) return;
        Rel r;
        r.id = XmlAttr(a, "Id") ? XmlAttr(a, "Id") : "";
        r.type = XmlAttr(a, "Type") ? XmlAttr(a, "Type") : "";
        const char* target = XmlAttr(a, "Target");
        const char* mode = XmlAttr(a, "TargetMode");
        r.external = mode && SameText(mode, "External");
        r.target = target ? (r.external ? std::string(target) : ResolveTarget(partName, target)) : std::string();
        rels.push_back(std::move(r));
    };
    zip_->Read(*e, [&](std::string_view piece) { x.Feed(piece); });
    x.Feed({}, true);
    return rels;
}

void TXLSReadXLSX::Read(const std::string& fileName) {
    TXLSZipReader zip(fileName);
    zip_ = &zip;
    // Content types.
    {
        TXmlReader x;
        x.onStart = [&](const char* name, TXmlAttrs a) {
            const char* local = Local(name);
            const char* type = XmlAttr(a, "ContentType");
            if (!type) return;
            if (std::strcmp(local, "Default") == 0 && XmlAttr(a, "Extension"))
                defaults_[LowerCase(XmlAttr(a, "Extension"))] = type;
            else if (std::strcmp(local, "Override") == 0 && XmlAttr(a, "PartName"))
                overrides_[LowerCase(
                    std::string(XmlAttr(a, "PartName")).substr(XmlAttr(a, "PartName")[0] == '/' ? 1 : 0))] = type;
        };
        x.Feed(PartText("[Content_Types].xml"), true);
        read_["[content_types].xml"] = true;
    }
    const auto rootRels = ReadRels("");
    std::string workbookPart;
    for (const auto& r : rootRels) {
        if (r.external) continue;
        if (r.type == opc::kRelCoreProperties && zip.Find(r.target)) {
            book_.keptCoreXml = PartText(r.target);
            read_[LowerCase(r.target)] = true;
        } else if (r.type == opc::kRelOfficeDocument) {
            workbookPart = r.target;
        } else if (r.type == opc::kRelExtendedProperties) {
            read_[LowerCase(r.target)] = true;  // written anew
        }
    }
    if (workbookPart.empty() || !zip.Find(workbookPart)) throw Exception("The file is not an Excel workbook");
    const auto wbRels = ReadRels(workbookPart);
    for (const auto& r : wbRels) {
        if (r.external || !zip.Find(r.target)) continue;
        if (r.type == opc::kRelStyles) ReadStyles(r.target);
        else if (r.type == opc::kRelSharedStrings) ReadSharedStrings(r.target);
        else if (EndsWith(r.target, "calcChain.xml")) read_[LowerCase(r.target)] = true;
    }
    ReadWorkbook(workbookPart);
    read_[LowerCase(workbookPart)] = true;

    // Sheets in the order of the workbook's list; of two relationships with one id, the last.
    std::unordered_map<std::string, const Rel*> relById;
    for (const auto& r : wbRels) relById[r.id] = &r;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const SheetRef& ref = sheets_[i];
        TXLSWorksheet& sheet = book_.AddSheet();
        sheet.SetName(ref.name);
        sheet.state = ref.state;
        const auto found = relById.find(ref.relId);
        const Rel* rel = found == relById.end() ? nullptr : found->second;
        if (!rel || rel->external || !zip.Find(rel->target))
            throw Exception("Unknown OPC sheet id \"" + ref.relId + "\"");
        if (rel->type == kRelChartsheet) {
            sheet.chartsheetXml = PartText(rel->target);
        } else {
            ReadWorksheet(rel->target, static_cast<int>(i));
        }
        read_[LowerCase(rel->target)] = true;
        Carry(rel->target, TCarriedGroup::cgSheet, static_cast<int>(i));
    }
    Carry(workbookPart, TCarriedGroup::cgWorkbook, -1);
    Carry("", TCarriedGroup::cgPackage, -1);
    book_.SST().ReleaseReadReferences(readStrings_);
    zip_ = nullptr;
}

// Every part related from source that no reader took, with the parts below it.
void TXLSReadXLSX::Carry(const std::string& source, TCarriedGroup group, int sheetIndex) {
    const auto rels = ReadRels(source);
    for (const auto& r : rels) {
        TCarriedPart c;
        c.relType = r.type;
        c.relId = r.id;
        c.group = group;
        c.sheetIndex = sheetIndex;
        if (r.external) {
            if (group == TCarriedGroup::cgNested) continue;  // kept inside the carried relationship part
            c.name = r.target;
            c.external = true;
            book_.CarriedParts().push_back(std::move(c));
            continue;
        }
        const std::string key = LowerCase(r.target);
        if (read_[key]) continue;
        const std::string file = std::filesystem::path(r.target).filename().string();
        if (SameText(file, "calcChain.xml") || SameText(file, "app.xml")) continue;
        const TXLSZipReader::Entry* e = zip_->Find(r.target);
        if (!e) continue;
        read_[key] = true;
        c.name = r.target;
        c.contentType = ContentTypeOf(r.target);
        c.bytes = zip_->ReadAll(*e, kMaxKeptPart);
        book_.CarriedParts().push_back(std::move(c));
        // The carried part's own relationships travel with it, and so do their parts.
        const std::string relsName =
            (Folder(r.target).empty() ? "" : Folder(r.target) + "/") + "_rels/" + file + ".rels";
        if (const TXLSZipReader::Entry* re = zip_->Find(relsName)) {
            TCarriedPart rc;
            rc.name = relsName;
            rc.group = TCarriedGroup::cgRels;
            rc.bytes = zip_->ReadAll(*re, kMaxKeptPart);
            book_.CarriedParts().push_back(std::move(rc));
            Carry(r.target, TCarriedGroup::cgNested, -1);
        }
    }
}

void TXLSReadXLSX::ReadStyles(const std::string& part) {
    read_[LowerCase(part)] = true;
    TXc12DataStyleSheet& s = book_.Styles();
    std::vector<TXc12Font> fonts;
    std::vector<TXc12Fill> fills;
    std::vector<TXc12Border> borders;
    std::vector<TXc12XF> styleXfs, cellXfs;
    std::vector<TXc12CellStyle> cellStyles;
    TStyleList list = TStyleList::slOther;  // the list element being read
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        if (x.Depth() == 1) {
            book_.stylesRootAttrs = ExtraRootAttrs(a);
            return;
        }
        if (x.Depth() == 2) {
            list = StyleListOf(Local(name));
            if (list == TStyleList::slDxfs || list == TStyleList::slTableStyles || list == TStyleList::slColors ||
                list == TStyleList::slExtLst)
                x.BeginCapture(name, a);
            return;
        }
        if (x.Depth() != 3) return;
        switch (list) {
            case TStyleList::slNumFmts:
                if (std::strcmp(Local(name), "numFmt") == 0) {
                    const char* id = XmlAttr(a, "numFmtId");
                    const char* code = XmlAttr(a, "formatCode");
                    if (id && code) s.numFmts.push_back({std::atoi(id), code});
                }
                break;
            case TStyleList::slCellStyleXfs:
            case TStyleList::slCellXfs: {
                x.BeginCapture(name, a);
                TXc12XF xf;
                if (const char* v = XmlAttr(a, "numFmtId")) xf.numFmtId = std::atoi(v);
                if (const char* v = XmlAttr(a, "fontId")) xf.fontId = std::atoi(v);
                if (const char* v = XmlAttr(a, "fillId")) xf.fillId = std::atoi(v);
                if (const char* v = XmlAttr(a, "borderId")) xf.borderId = std::atoi(v);
                (list == TStyleList::slCellXfs ? cellXfs : styleXfs).push_back(xf);
                break;
            }
            case TStyleList::slFonts:
            case TStyleList::slFills:
            case TStyleList::slBorders:
            case TStyleList::slCellStyles: x.BeginCapture(name, a); break;
            default: break;
        }
    };
    x.onEnd = [&](const char*) {
        // Depth 1: the end of the list element itself, which set list.
        if (x.Depth() == 1) {
            switch (list) {
                case TStyleList::slDxfs: s.dxfsXml = x.Captured(); break;
                case TStyleList::slTableStyles: s.tableStylesXml = x.Captured(); break;
                case TStyleList::slColors: s.colorsXml = x.Captured(); break;
                case TStyleList::slExtLst: s.extLstXml = x.Captured(); break;
                default: break;
            }
            return;
        }
        if (x.Depth() != 2) return;
        const std::string& raw = x.Captured();
        switch (list) {
            case TStyleList::slFonts: fonts.push_back({.raw = raw}); break;
            case TStyleList::slFills: fills.push_back({"", raw}); break;
            case TStyleList::slBorders: borders.push_back({raw}); break;
            case TStyleList::slCellStyleXfs: styleXfs.back().raw = raw; break;
            case TStyleList::slCellXfs: cellXfs.back().raw = raw; break;
            case TStyleList::slCellStyles: cellStyles.push_back({.raw = raw}); break;
            default: break;
        }
    };
    Parse(x, part);
    // The defaults are overwritten in order by the file's first entries, the rest appended.
    auto merge = [](auto& target, auto& read) {
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (i < target.size()) target[i] = read[i];
            else target.push_back(read[i]);
        }
    };
    merge(s.fonts, fonts);
    merge(s.fills, fills);
    merge(s.borders, borders);
    if (!styleXfs.empty()) s.cellStyleXfs = styleXfs;
    if (!cellXfs.empty()) s.cellXfs = cellXfs;
    if (!cellStyles.empty()) s.cellStyles = cellStyles;
}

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
            if (std::strcmp(n, "r") == 0) runs = true;
            else if (std::strcmp(n, "rPh") == 0) inPhonetic = true;
            else if (std::strcmp(n, "t") == 0 && !inPhonetic) inT = true;
        }
    };
    x.onText = [&](std::string_view t) {
        if (inT) AppendCellText(text, t, "the shared strings");
    };
    x.onEnd = [&](const char* name) {
        const char* n = Local(name);
        if (x.Depth() > 1) {
            if (std::strcmp(n, "rPh") == 0) inPhonetic = false;
            else if (std::strcmp(n, "t") == 0) inT = false;
            return;
        }
        if (std::strcmp(n, "si") != 0) return;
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

namespace {

// The type attribute of a cell, converted once at the start of the cell.
enum class TCellKind { ckNumber, ckShared, ckInline, ckString, ckBoolean, ckError, ckDate, ckOther };

TCellKind CellKindOf(const char* t) {
    if (!t || !*t) return TCellKind::ckNumber;
    if (t[1] == 0) {
        switch (t[0]) {
            case 'n': return TCellKind::ckNumber;
            case 's': return TCellKind::ckShared;
            case 'b': return TCellKind::ckBoolean;
            case 'e': return TCellKind::ckError;
            case 'd': return TCellKind::ckDate;
            default: return TCellKind::ckOther;
        }
    }
    if (std::strcmp(t, "str") == 0) return TCellKind::ckString;
    if (std::strcmp(t, "inlineStr") == 0) return TCellKind::ckInline;
    return TCellKind::ckOther;
}

bool IsTrueText(const std::string& lower) { return lower == "true" || lower == "1" || lower == "t"; }

// The cell being read: its place, type and the texts of its value, formula and inline string.
struct TCellRead {
    int col = 0, row = -1, nextCol = 0;
    std::uint16_t format = 0;
    TCellKind kind = TCellKind::ckNumber;
    std::string value, inlineText, formulaText;
    bool hasValue = false, hasFormula = false, inV = false, inF = false, inIsT = false;
    TXLSFormula formula;
};

// Reads the events of a worksheet part into its sheet: cells and row attributes from <sheetData>,
// columns from <cols>, the other elements carried as XML.
class TWorksheetReader {
public:
    TWorksheetReader(TXLSWorksheet& sheet, TXc12DataSST& sst, TXmlReader& x)
        : sheet_(sheet), cells_(sheet.Cells()), sst_(sst), x_(x), where_("sheet \"" + sheet.Name() + "\"") {}

    void OnStart(const char* name, TXmlAttrs a);
    void OnText(std::string_view t);
    void OnEnd(const char* name);

private:
    void StartSheetElement(const char* name, TXmlAttrs a);
    void EndSheetElement();
    void ReadColumn(TXmlAttrs a);
    void StartRow(TXmlAttrs a);
    void StartCell(TXmlAttrs a);
    void StartFormula(TXmlAttrs a);
    void StoreCell();
    void StoreFormulaCell();
    void StoreValueCell();

    TXLSWorksheet& sheet_;
    TXLSCellMMU& cells_;
    TXc12DataSST& sst_;
    TXmlReader& x_;
    const std::string where_;  // for messages
    TCellRead cell_;
    // The depth-2 element being read, and whether it is carried.
    std::string element_;
    bool carrying_ = false, inSheetData_ = false, inCols_ = false;
};

void TWorksheetReader::OnStart(const char* name, TXmlAttrs a) {
    const char* n = Local(name);
    const int depth = x_.Depth();
    if (inSheetData_ && depth >= 4) {
        // Cells first: they are nearly all a sheet holds.
        if (depth == 4 && Is(n, 'c')) {
            StartCell(a);
        } else if (depth == 5 && Is(n, 'v')) {
            cell_.inV = true;
            cell_.hasValue = true;
        } else if (depth == 5 && Is(n, 'f')) {
            StartFormula(a);
        } else if (depth >= 6 && Is(n, 't')) {
            cell_.inIsT = true;
        }
        return;
    }
    if (depth == 1) {
        sheet_.rootAttrs = ExtraRootAttrs(a);
        return;
    }
    if (depth == 2) return StartSheetElement(name, a);
    if (inCols_ && depth == 3 && std::strcmp(n, "col") == 0) return ReadColumn(a);
    if (inSheetData_ && depth == 3 && std::strcmp(n, "row") == 0) return StartRow(a);
}

void TWorksheetReader::OnText(std::string_view t) {
    if (cell_.inV) AppendCellText(cell_.value, t, where_);
    else if (cell_.inF) AppendCellText(cell_.formulaText, t, where_);
    else if (cell_.inIsT) AppendCellText(cell_.inlineText, t, where_);
}

void TWorksheetReader::OnEnd(const char* name) {
    const char* n = Local(name);
    const int depth = x_.Depth();  // depth after leaving the element
    if (depth == 1) return EndSheetElement();
    if (Is(n, 'v')) cell_.inV = false;
    else if (Is(n, 'f')) cell_.inF = false;
    else if (Is(n, 't')) cell_.inIsT = false;
    if (depth == 3 && Is(n, 'c') && inSheetData_) StoreCell();
}

// <sheetData> and <cols> are read, <dimension> is made anew on write, the rest is carried.
void TWorksheetReader::StartSheetElement(const char* name, TXmlAttrs a) {
    const char* n = Local(name);
    inSheetData_ = std::strcmp(n, "sheetData") == 0;
    inCols_ = std::strcmp(n, "cols") == 0;
    carrying_ = !inSheetData_ && !inCols_ && std::strcmp(n, "dimension") != 0;
    if (!carrying_) return;
    element_ = n;
    x_.BeginCapture(name, a);
}

void TWorksheetReader::EndSheetElement() {
    if (carrying_) sheet_.carried[element_] += x_.Captured();
}

void TWorksheetReader::ReadColumn(TXmlAttrs a) {
    TXLSColumn c;
    if (const char* v = XmlAttr(a, "min")) c.first = std::atoi(v) - 1;
    if (const char* v = XmlAttr(a, "max")) c.last = std::atoi(v) - 1;
    if (c.first < 0 || c.last < c.first || c.last >= kXlsxMaxCols) throw Exception("Invalid column range");
    if (const char* v = XmlAttr(a, "width")) std::from_chars(v, v + std::strlen(v), c.width);
    if (const char* v = XmlAttr(a, "style")) c.style = std::atoi(v);
    c.hidden = XmlAttr(a, "hidden") && std::atoi(XmlAttr(a, "hidden"));
    c.customWidth = XmlAttr(a, "customWidth") && std::atoi(XmlAttr(a, "customWidth"));
    c.bestFit = XmlAttr(a, "bestFit") && std::atoi(XmlAttr(a, "bestFit"));
    if (const char* v = XmlAttr(a, "outlineLevel")) c.outlineLevel = std::atoi(v);
    c.collapsed = XmlAttr(a, "collapsed") && std::atoi(XmlAttr(a, "collapsed"));
    sheet_.columns.push_back(c);
}

// The row's number (the next one when it has none) and its attributes, kept only when set.
void TWorksheetReader::StartRow(TXmlAttrs a) {
    const char* r = XmlAttr(a, "r");
    int& row = cell_.row;
    row = r ? std::atoi(r) - 1 : row + 1;
    if (row < 0 || row >= kXlsxMaxRows) throw Exception("Invalid row number");
    cell_.nextCol = 0;
    const char* ht = XmlAttr(a, "ht");
    const char* s = XmlAttr(a, "s");
    const bool hidden = XmlAttr(a, "hidden") && std::atoi(XmlAttr(a, "hidden"));
    const char* level = XmlAttr(a, "outlineLevel");
    const bool collapsed = XmlAttr(a, "collapsed") && std::atoi(XmlAttr(a, "collapsed"));
    const bool customFormat = XmlAttr(a, "customFormat") && std::atoi(XmlAttr(a, "customFormat"));
    if (!ht && !(s && customFormat) && !hidden && !level && !collapsed) return;
    TXLSRowRecord& rec = cells_.EnsureRowRecord(row);
    if (ht) {
        double h = 0;
        std::from_chars(ht, ht + std::strlen(ht), h);
        rec.height = static_cast<std::uint16_t>(std::min(h * kTwipsPerPoint, kMaxRowHeightTwips));
        rec.customHeight = XmlAttr(a, "customHeight") && std::atoi(XmlAttr(a, "customHeight"));
    }
    if (s && customFormat) {
        rec.formatIndex = static_cast<std::uint16_t>(std::atoi(s));
        rec.customFormat = true;
    }
    rec.hidden = hidden;
    rec.outlineLevel = static_cast<std::uint8_t>(level ? std::atoi(level) : 0);
    rec.collapsed = collapsed;
}

void TWorksheetReader::StartCell(TXmlAttrs a) {
    TCellRead& c = cell_;
    const char *r = nullptr, *s = nullptr, *t = nullptr;
    for (int i = 0; a[i]; i += 2) {
        if (a[i][0] && !a[i][1]) {
            if (a[i][0] == 'r') r = a[i + 1];
            else if (a[i][0] == 's') s = a[i + 1];
            else if (a[i][0] == 't') t = a[i + 1];
        }
    }
    if (r) {
        if (!ParseRef(r, c.col, c.row)) throw Exception(std::string("Invalid cell reference \"") + r + "\"");
    } else {
        c.col = c.nextCol;
    }
    if (c.col >= kXlsxMaxCols || c.row < 0) throw Exception("Invalid cell position");
    c.nextCol = c.col + 1;
    c.format = static_cast<std::uint16_t>(s ? std::atoi(s) : 0);
    c.kind = CellKindOf(t);
    c.value.clear();
    c.inlineText.clear();
    c.formulaText.clear();
    if (c.hasFormula) c.formula = {};
    c.hasValue = c.hasFormula = false;
}

void TWorksheetReader::StartFormula(TXmlAttrs a) {
    cell_.inF = true;
    cell_.hasFormula = true;
    if (const char* t = XmlAttr(a, "t")) cell_.formula.type = t;
    if (const char* ref = XmlAttr(a, "ref")) cell_.formula.sharedRef = ref;
    if (const char* si = XmlAttr(a, "si")) cell_.formula.sharedIndex = std::atoi(si);
}

void TWorksheetReader::StoreCell() {
    if (cell_.hasFormula) return StoreFormulaCell();
    if (cell_.hasValue) return StoreValueCell();
    TCellRead& c = cell_;
    if (c.kind == TCellKind::ckInline)
        cells_.SetStringIndex(
            c.col, c.row, sst_.AddString(CheckedCellText(DecodeControlEscapes(c.inlineText), where_), false), c.format);
    else cells_.SetBlank(c.col, c.row, c.format);
}

void TWorksheetReader::StoreFormulaCell() {
    TCellRead& c = cell_;
    c.formula.formula = c.formulaText;
    TXLSCellValue result;
    switch (c.kind) {
        case TCellKind::ckString:
            result.type = TXLSCellType::xctStringFormula;
            c.formula.stringResult = CheckedCellText(DecodeControlEscapes(c.value), where_);
            break;
        case TCellKind::ckBoolean:
            result.type = TXLSCellType::xctBooleanFormula;
            result.boolean = IsTrueText(LowerCase(c.value));
            break;
        case TCellKind::ckError:
            result.type = TXLSCellType::xctErrorFormula;
            result.errorCode = static_cast<std::uint8_t>(ErrorCodeOf(c.value));
            if (!result.errorCode && c.hasValue) throw Exception("Invalid error value");
            break;
        case TCellKind::ckDate: throw Exception("Date cells not supported");
        case TCellKind::ckNumber:
            result.type = TXLSCellType::xctFloatFormula;
            std::from_chars(c.value.data(), c.value.data() + c.value.size(), result.number);
            break;
        default:
            throw Exception("Unsupported type of formula cell: " + std::to_string(c.kind == TCellKind::ckShared   ? 4
                                                                                  : c.kind == TCellKind::ckInline ? 5
                                                                                                                  : 9));
    }
    cells_.SetFormula(c.col, c.row, std::move(c.formula), result, c.format);
}

void TWorksheetReader::StoreValueCell() {
    TCellRead& c = cell_;
    switch (c.kind) {
        case TCellKind::ckNumber: {
            double d = 0;
            std::from_chars(c.value.data(), c.value.data() + c.value.size(), d);
            cells_.SetNumber(c.col, c.row, d, c.format);
            break;
        }
        case TCellKind::ckBoolean:
            cells_.SetBoolean(c.col, c.row, IsTrueText(LowerCase(Trim(c.value))), c.format);
            break;
        case TCellKind::ckError:
            cells_.SetError(c.col, c.row, static_cast<std::uint8_t>(ErrorCodeOf(c.value)), c.format);
            break;
        case TCellKind::ckShared: {
            long long idx = 0;
            const std::string t = Trim(c.value);
            std::from_chars(t.data(), t.data() + t.size(), idx);
            if (idx < 0 || idx >= static_cast<long long>(sst_.Count()) ||
                sst_.RefCount(static_cast<std::uint32_t>(idx)) == 0) {
                // A reference to no entry reads as an empty text.
                cells_.SetStringIndex(c.col, c.row, sst_.AddString("", false), c.format);
            } else {
                // The reference is counted once more for this cell; the table's own count from
                // reading goes when the load is complete.
                cells_.SetStringIndex(c.col, c.row, sst_.AddRef(static_cast<std::uint32_t>(idx)), c.format);
            }
            break;
        }
        case TCellKind::ckString:
            cells_.SetStringIndex(
                c.col, c.row, sst_.AddString(CheckedCellText(DecodeControlEscapes(c.value), where_), false), c.format);
            break;
        default: break;  // "d" and unknown types: nothing is stored
    }
}

}  // namespace

void TXLSReadXLSX::ReadWorksheet(const std::string& part, int sheetIndex) {
    TXLSWorksheet& sheet = book_.Sheet(sheetIndex);
    TXmlReader x;
    TWorksheetReader reader(sheet, book_.SST(), x);
    x.onStart = [&reader](const char* name, TXmlAttrs a) { reader.OnStart(name, a); };
    x.onText = [&reader](std::string_view t) { reader.OnText(t); };
    x.onEnd = [&reader](const char* name) { reader.OnEnd(name); };
    read_[LowerCase(part)] = true;
    x.ReadChildrenQuickly("sheetData", "row");
    Parse(x, part);
}

}  // namespace mt
