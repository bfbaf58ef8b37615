// The package: content types and relationships first, then styles, shared strings, the workbook
// and its sheets, each part read in its own source (UXLSXRead*.cpp), and last what no reader took.
#include "workbook/xlsx/UXLSReadXLSX.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xlsx/UOPCContainer.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXLSZipReader.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

namespace {

// Read compares a sheet's relationship type with this to decide whether the sheet is kept as XML
// text or parsed into cells.
constexpr const char* kRelChartsheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";

// The length test comes first because s.size() - n would wrap round for a string shorter than the
// suffix. For "xl/calcChain.xml" (16 characters) and "calcChain.xml" (13) the comparison starts at
// 3. Case matters here.
bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// One value for the whole process, handed out by reference, so an assignment through it changes
// the limit for later reads by every reader.
std::uint64_t& TXLSReadXLSX::ConcurrentFrom() {
    static std::uint64_t size = kDefaultConcurrentFrom;
    return size;
}

// For parts that must exist: a missing name raises here, so callers need no null check. Needs zip_
// to be set; Parse and PartText test that before they call it.
const TXLSZipReader::Entry& TXLSReadXLSX::PartEntry(const std::string& name) const {
    const TXLSZipReader::Entry* e = zip_->Find(name);
    if (!e) throw Exception("Can not find \"" + name + "\" in OPC");
    return *e;
}

// The one way from a part's name to parser events. With a package open the name picks the entry;
// without one the name is ignored and the text given to ReadPart is parsed.
void TXLSReadXLSX::Parse(TXmlReader& x, const std::string& part) {
    if (!zip_) return ParseText(x, partXml_, partPiece_);
    const TXLSZipReader::Entry& e = PartEntry(part);
    // A large part is inflated and tokenised on the second core while this one builds the model.
    if (e.uncompressed >= ConcurrentFrom())
        return x.ReadConcurrently([&](const TXmlReader::TSink& sink) { zip_->Read(e, sink); });
    zip_->Read(e, [&](std::string_view piece) { x.Feed(piece); });
    // The pieces carry no end mark, so an empty last feed tells the parser that the document is
    // complete.
    x.Feed({}, true);
}

// Cuts the text into pieces so that tokens can fall across a boundary, as they can when a part is
// inflated: 10 characters with a piece of 4 arrive as 4, 4 and 2. The piece must not be 0, or the
// loop would never advance. Empty text gives no piece at all, only the closing feed.
void TXLSReadXLSX::ParseText(TXmlReader& x, std::string_view xml, std::size_t piece) {
    const auto feed = [&](const TXmlReader::TSink& sink) {
        for (std::size_t p = 0; p < xml.size(); p += piece) sink(xml.substr(p, piece));
    };
    if (xml.size() >= ConcurrentFrom()) return x.ReadConcurrently(feed);
    feed([&](std::string_view data) { x.Feed(data); });
    x.Feed({}, true);
}

// The whole part as one string, for XML that is kept rather than parsed. kMaxKeptPart is passed as
// the limit for what is read from the package.
std::string TXLSReadXLSX::PartText(const std::string& name) {
    if (!zip_) return std::string(partXml_);
    return zip_->ReadAll(PartEntry(name), kMaxKeptPart);
}

void TXLSReadXLSX::ReadPart(TPartKind kind, std::string_view xml, std::size_t piece) {
    // A null zip_ is what switches Parse and PartText over to partXml_. That is only a view, so
    // the caller's text must stay alive until the call returns.
    zip_ = nullptr;
    partXml_ = xml;
    // Raises a piece of 0 to 1, which the loop in ParseText relies on.
    partPiece_ = std::max<std::size_t>(piece, 1);
    switch (kind) {
        case TPartKind::pkStyles: ReadStyles("xl/styles.xml"); break;
        case TPartKind::pkSharedStrings: ReadSharedStrings("xl/sharedStrings.xml"); break;
        case TPartKind::pkWorkbook: ReadWorkbook("xl/workbook.xml"); break;
        case TPartKind::pkWorksheet: {
            // The sheet has to exist before its cells are read; being the newest, its index is the
            // count less one.
            book_.AddSheet();
            ReadWorksheet("xl/worksheets/sheet.xml", book_.SheetCount() - 1);
            break;
        }
    }
}

void TXLSReadXLSX::Read(const std::string& fileName) {
    TXLSZipReader zip(fileName);
    zip_ = &zip;
    // Comes before anything is carried, since Carry asks ContentTypeOf for the type of each part
    // it keeps.
    ReadContentTypes();
    const auto rootRels = ReadRels("");
    std::string workbookPart;
    for (const auto& r : rootRels) {
        if (r.external) continue;
        if (r.type == opc::kRelCoreProperties && zip.Find(r.target)) {
            book_.keptCoreXml = PartText(r.target);
            // Names marked in read_ are passed over by Carry. Without this mark the last pass over
            // the package's relationships would carry the core properties as well, beside the ones
            // the writer makes.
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
        // A relationship that points outside the package or to an entry that is not there is
        // passed over, so optional parts may be missing without ending the read.
        if (r.external || !zip.Find(r.target)) continue;
        if (r.type == opc::kRelStyles) ReadStyles(r.target);
        else if (r.type == opc::kRelSharedStrings) ReadSharedStrings(r.target);
        else if (EndsWith(r.target, "calcChain.xml")) read_[LowerCase(r.target)] = true;
    }
    ReadWorkbook(workbookPart);
    read_[LowerCase(workbookPart)] = true;

    // Sheets in the order of the workbook's list; of two relationships with one id, the last.
    std::unordered_map<std::string, const Rel*> relById;
    // The map points into wbRels, which must stay unchanged while the sheets are read. Assigning
    // through the key is what lets a later duplicate id win.
    for (const auto& r : wbRels) relById[r.id] = &r;
    // The index i also serves as the index of the sheet added in this round, which holds for a
    // book that had no sheets when the read began.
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
            // A chartsheet gets no cell model. Its text is written back as it stands, and the
            // writer knows a chartsheet by this string not being empty.
            sheet.chartsheetXml = PartText(rel->target);
        } else {
            ReadWorksheet(rel->target, static_cast<int>(i));
        }
        read_[LowerCase(rel->target)] = true;
        // Sheets carry their parts before the workbook and the package do. A part related from
        // several places is taken once, by the first source that reaches it, so one shared by a
        // sheet and the workbook stays with the sheet.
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
        // The lookup adds an unknown name as false; it turns true below only once the entry has
        // been found.
        if (read_[key]) continue;
        const std::string file = std::filesystem::path(r.target).filename().string();
        // Left out wherever they lie, as only the file name is compared: the writer makes its own
        // app.xml, and no calculation chain is kept.
        if (SameText(file, "calcChain.xml") || SameText(file, "app.xml")) continue;
        const TXLSZipReader::Entry* e = zip_->Find(r.target);
        if (!e) continue;
        // Marked before the recursion below, so parts that refer to each other in a circle are
        // each taken once and the recursion ends.
        read_[key] = true;
        c.name = r.target;
        c.contentType = ContentTypeOf(r.target);
        c.bytes = zip_->ReadAll(*e, kMaxKeptPart);
        book_.CarriedParts().push_back(std::move(c));
        // The carried part's own relationships travel with it, and so do their parts.
        const std::string relsName =
            (Folder(r.target).empty() ? "" : Folder(r.target) + "/") + "_rels/" + file + ".rels";
        // The name follows the package convention: "xl/drawings/drawing1.xml" has
        // "xl/drawings/_rels/drawing1.xml.rels", and a part at the root, "a.xml", has
        // "_rels/a.xml.rels". The bytes are kept unchanged, so the ids that the carried XML uses
        // still match.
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

}  // namespace mt
