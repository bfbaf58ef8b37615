#pragma once
// The limits of the workbook formats, and the bounds the reader keeps hostile files within.
#include <cstddef>
#include <cstdint>

namespace mt {

// Sheet size: Excel 2007 and later (.xlsx), Excel 97-2003 (.xls).
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxCols = 16384;
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxCols = 256;
// A cell reference of the largest sheet: "XFD1048576".
inline constexpr int kMaxColLetters = 3;
inline constexpr int kMaxRowDigits = 7;

// Sheet names; an exporter that numbers overflow sheets ("Name_2") cuts the base name to leave
// room for the number.
inline constexpr std::size_t kMaxSheetNameLength = 31;
inline constexpr std::size_t kOverflowBaseNameLength = 28;
// Automatic names tried before giving up ("Sheet4", "Sheet5", …).
inline constexpr int kMaxSheetNameTries = 1000;

// The longest text of a cell, in UTF-16 units.
inline constexpr std::size_t kMaxCellUnits = 32767;
// The longest escaped form of one character of a cell's text ("_x000D_").
inline constexpr std::size_t kMaxEscapedCharBytes = 7;

// Row heights are kept in twips, at most what 16 bits hold.
inline constexpr int kTwipsPerPoint = 20;
inline constexpr double kMaxRowHeightTwips = 65535.0;

// Number formats: ids below this are built in; the workbook's own start at kFirstCustomNumFmtId.
inline constexpr int kBuiltInNumFmtCount = 50;
inline constexpr int kFirstCustomNumFmtId = 164;
// Error cell codes run from 1 ("#NULL!") to this ("#N/A").
inline constexpr int kErrorCodeCount = 7;

// The attributes of one element written by the XML writer.
inline constexpr std::size_t kMaxWrittenAttrBytes = 32767;

// Reading: parts kept whole in memory (carried unread, or small parts read at once).
inline constexpr std::uint64_t kMaxKeptPart = 256ull << 20;
// Defaults of the adjustable reading limits: parts read on two threads from this size, the
// largest element kept unread, the most one ZIP entry may inflate to.
inline constexpr std::uint64_t kDefaultConcurrentFrom = 1u << 20;
inline constexpr std::size_t kDefaultCaptureLimit = 64u << 20;
inline constexpr std::uint64_t kDefaultMaxEntrySize = 16ull << 30;
// XML elements nested deeper than this end the read.
inline constexpr int kMaxXmlDepth = 256;

// ZIP fields of all ones: the value is in the ZIP64 records. Sizes, offsets and entry counts that
// reach them need those records.
inline constexpr std::uint32_t kZipMarker32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t kZipMarker16 = 0xFFFF;

}  // namespace mt
