#include "workbook/xls/UXLSTemplate.h"

#include "workbook/common/UByteOrder.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UBIFF5.h"
#include "workbook/xls/UXLSWriteStyles.h"

namespace mt {

namespace {

// The currency formats, with the currency symbol after the amount.
const std::pair<std::uint16_t, const char*> kCurrencyFormats[] = {
    {5, "#,##0\\ \"kr\";\\-#,##0\\ \"kr\""},
    {6, "#,##0\\ \"kr\";[Red]\\-#,##0\\ \"kr\""},
    {7, "#,##0.00\\ \"kr\";\\-#,##0.00\\ \"kr\""},
    {8, "#,##0.00\\ \"kr\";[Red]\\-#,##0.00\\ \"kr\""},
    {41, "_-* #,##0\\ _k_r_-;\\-* #,##0\\ _k_r_-;_-* \"-\"\\ _k_r_-;_-@_-"},
    {42, "_-* #,##0\\ \"kr\"_-;\\-* #,##0\\ \"kr\"_-;_-* \"-\"\\ \"kr\"_-;_-@_-"},
    {43, "_-* #,##0.00\\ _k_r_-;\\-* #,##0.00\\ _k_r_-;_-* \"-\"??\\ _k_r_-;_-@_-"},
    {44, "_-* #,##0.00\\ \"kr\"_-;\\-* #,##0.00\\ \"kr\"_-;_-* \"-\"??\\ \"kr\"_-;_-@_-"},
};

std::vector<TBIFFRecord> StyleRecords() {
    std::vector<TBIFFRecord> out;
    for (int i = 0; i < 4; ++i) out.push_back(TXLSWriteStyles::Font("Arial", 200, 400));
    for (const auto& [id, code] : kCurrencyFormats) out.push_back(TXLSWriteStyles::Format(id, code));
    // Style XFs 0-14 (Normal, then the outline levels), the default cell XF 15, then the styles
    // Comma, Comma [0], Currency, Currency [0] and Percent.
    out.push_back(TXLSWriteStyles::XF({0, 0, true, 0x00}));
    for (int i = 1; i <= 14; ++i)
        out.push_back(TXLSWriteStyles::XF({static_cast<std::uint16_t>(i <= 2 ? 1 : i <= 4 ? 2 : 0), 0, true, 0xF4}));
    out.push_back(TXLSWriteStyles::XF({0, 0, false, 0x00}));
    for (std::uint16_t format : {43, 41, 44, 42, 9}) out.push_back(TXLSWriteStyles::XF({1, format, true, 0xF8}));
    // Built-in styles: Comma 3, Comma [0] 6, Currency 4, Currency [0] 7, Normal 0, Percent 5.
    const std::pair<std::uint16_t, std::uint8_t> styles[] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    for (const auto& [xf, id] : styles) out.push_back(TXLSWriteStyles::BuiltInStyle(xf, id));
    return out;
}

// A property set stream ([MS-OLEPS]) of one section holding the given properties: a code page
// (VT_I2) and, when appName is set, the application name (VT_LPSTR, property 0x12).
std::string PropertySet(const unsigned char (&formatId)[16], const char* appName) {
    std::string section;
    TBIFFRecordWriter s(section);
    const std::uint32_t count = appName ? 2 : 1;
    const std::uint32_t headerSize = 8 + 8 * count;
    s.U32(0);  // size, patched below
    s.U32(count);
    s.U32(1);  // code page
    s.U32(headerSize);
    std::string values;
    TBIFFRecordWriter v(values);
    v.U16(2);  // VT_I2
    v.U16(0);
    v.U16(1252);
    v.U16(0);
    if (appName) {
        s.U32(0x12);
        s.U32(static_cast<std::uint32_t>(headerSize + values.size()));
        const std::string text = std::string(appName) + '\0';
        v.U16(0x1E);  // VT_LPSTR
        v.U16(0);
        v.U32(static_cast<std::uint32_t>(text.size()));
        v.Bytes(text);
        v.Fill((4 - text.size() % 4) % 4, 0);
    }
    section += values;
    s.PatchU32(0, static_cast<std::uint32_t>(section.size()));

    std::string out;
    TBIFFRecordWriter w(out);
    w.U16(0xFFFE);      // byte order
    w.U16(0);           // version
    w.U32(0x00020006);  // Windows, version 6
    w.Fill(16, 0);      // class id
    w.U32(1);           // one section
    w.Bytes(std::string_view(reinterpret_cast<const char*>(formatId), 16));
    w.U32(48);  // the section follows this header
    return out + section;
}

// FMTID_SummaryInformation and FMTID_DocSummaryInformation, in their stored byte order.
const unsigned char kSummaryId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                      0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const unsigned char kDocSummaryId[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                         0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

}  // namespace

void TXLSTemplate::Apply(TXLSReadWriteII5& book) {
    TBIFF5& biff = *book.BIFF();
    // The template's globals in file order, placed against the default list as a read places them.
    TBIFFListBuilder list(TBIFF5::DefaultGlobals());
    list.Known(TBIFF5::DefaultGlobals().front());
    list.Unknown({bidINTERFACEHDR, U16Fields({1200})});
    list.Unknown({bidMMS, U16Fields({0})});
    list.Unknown({bidINTERFACEEND, {}});
    for (std::uint16_t id : {bidWRITEACCESS, bidCODEPAGE, bidDSF, bidTABID, bidFNGROUPCOUNT, bidWINDOWPROTECT,
                             bidPROTECT, bidPASSWORD, bidPROT4REV})
        list.CallIn(id);
    list.Unknown({bidPROT4REVPASS, U16Fields({0})});
    list.Known({bidWINDOW1, U16Fields({360, 135, 27795, 12840, 0x0038, 0, 0, 1, 600})});
    list.CallIn(bidBOOKBOOL);
    list.CallIn(bidPhStyles);
    list.Unknown({bidUSESELFS, U16Fields({1})});
    list.CallIn(bidPhSheets);
    biff.globals = list.Finish();
    biff.styles = StyleRecords();
    biff.version = TBIFFVersion::bv80;
    biff.compound = true;
    biff.carried = TCompoundFile();
    biff.carried.SetStream("\005SummaryInformation", PropertySet(kSummaryId, "Microsoft Excel"));
    biff.carried.SetStream("\005DocumentSummaryInformation", PropertySet(kDocSummaryId, nullptr));

    // The number formats the style records define, for anyone who reads formats from the model.
    book.Styles().numFmts.clear();
    for (const auto& [id, code] : kCurrencyFormats) book.Styles().numFmts.push_back({id, code});
}

}  // namespace mt
