#pragma once
// The on-disk layout of a compound file ([MS-CFB]): header fields, directory entry fields and
// the reserved sector numbers. Private to the UCompoundFile sources.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/common/UByteOrder.h"

namespace mt::cfb {

inline constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector numbers with a meaning of their own; anything above kMaxRegSect is not a sector.
inline constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kHeaderDifatEntries = 109;
inline constexpr std::size_t kDirEntrySize = 128;
inline constexpr std::size_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::uint16_t kByteOrder = 0xFFFE;
inline constexpr std::uint16_t kMinorVersion = 0x003E;
inline constexpr std::size_t kMaxNameUnits = 31;  // 32 with the terminating zero
// Storages deeper than this are refused, read or written: the tree is walked and freed recursively.
inline constexpr int kMaxNesting = 128;

// Header field offsets.
namespace hdr {
inline constexpr std::size_t kClsid = 8;
inline constexpr std::size_t kMinorVersion = 24;
inline constexpr std::size_t kMajorVersion = 26;
inline constexpr std::size_t kByteOrder = 28;
inline constexpr std::size_t kSectorShift = 30;
inline constexpr std::size_t kMiniSectorShift = 32;
inline constexpr std::size_t kDirSectorCount = 40;
inline constexpr std::size_t kFatSectorCount = 44;
inline constexpr std::size_t kFirstDirSector = 48;
inline constexpr std::size_t kTransaction = 52;
inline constexpr std::size_t kMiniStreamCutoff = 56;
inline constexpr std::size_t kFirstMiniFatSector = 60;
inline constexpr std::size_t kMiniFatSectorCount = 64;
inline constexpr std::size_t kFirstDifatSector = 68;
inline constexpr std::size_t kDifatSectorCount = 72;
inline constexpr std::size_t kDifat = 76;
}  // namespace hdr

// Directory entry field offsets.
namespace dir {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameLength = 64;  // bytes, the terminating zero included
inline constexpr std::size_t kType = 66;
inline constexpr std::size_t kColor = 67;
inline constexpr std::size_t kLeft = 68;
inline constexpr std::size_t kRight = 72;
inline constexpr std::size_t kChild = 76;
inline constexpr std::size_t kClsid = 80;
inline constexpr std::size_t kStateBits = 96;
inline constexpr std::size_t kCreated = 100;
inline constexpr std::size_t kModified = 108;
inline constexpr std::size_t kStart = 116;
inline constexpr std::size_t kSize = 120;
}  // namespace dir

enum TEntryType : std::uint8_t { etUnused = 0, etStorage = 1, etStream = 2, etRoot = 5 };
enum TEntryColor : std::uint8_t { ecRed = 0, ecBlack = 1 };

// A name's UTF-16 code units; raises on a name a directory cannot hold, or on text that is not UTF-8.
std::u16string NameUnits(std::string_view utf8);
// Code units as directories order and match them: upper case for the common alphabets.
char16_t UpperUnit(char16_t u);
// The directory order of two names: shorter first, then unit by unit in upper case.
int CompareNames(std::u16string_view a, std::u16string_view b);

}  // namespace mt::cfb
