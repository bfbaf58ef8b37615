// The compound file: trees written and read back by us and by olefile, files of other programs,
// a version 4 file built by hand, and damaged files that must end in an error, not a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/UStrUtils.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"
#include "workbook/xls/UCompoundFile.h"

using namespace mt;
using test::ErrorOf;

namespace {

std::string Data(const std::string& name) { return std::string(MARROWTAB_TEST_DATA) + "/" + name; }

// Table-driven CRC-32 in the reflected form, meant to match zlib.crc32, so that Listing can be
// compared with the Python script's output as plain text. The table is built once, on the first
// call.
std::uint32_t Crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // One step per bit of the table index: the low bit shifted out decides whether the
            // polynomial is mixed in.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFF;
}

// Bytes that differ from stream to stream and from sector to sector.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    // i * 131 alone repeats every 256 bytes, which would make all 512-byte sectors alike. The i /
    // 512 term sets them apart, so swapped sectors show up: with seed 1, byte 0 is 7 and byte 512
    // is 8.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 512) & 0xFF);
    return s;
}

// What olefile lists: one line per storage or stream below the root, sorted: the path (UTF-8,
// in hex), then "storage" or the size and CRC-32 of the bytes.
constexpr const char* kOleListing = R"(import sys, zlib, olefile
o = olefile.OleFileIO(sys.argv[1])
lines = []
for e in o.listdir(streams=True, storages=True):
    path = '/'.join(e)
    if o.get_type(path) == olefile.STGTY_STORAGE:
        lines.append(path.encode('utf-8').hex().upper() + ' storage')
    else:
        d = o.openstream(path).read()
        lines.append('%s %d %d' % (path.encode('utf-8').hex().upper(), len(d), zlib.crc32(d)))
print('\n'.join(sorted(lines)))
)";

// For our own files, also: every storage's tree is a red-black search tree in directory order,
// and the entries no one uses are free ones.
constexpr const char* kTreeCheck = R"(
NONE = olefile.NOSTREAM
def key(n):
    return (len(n.encode('utf-16-le')), n.upper())
def check(sid, lo, hi):
    if sid == NONE:
        return 1
    e = o.direntries[sid]
    k = key(e.name)
    assert (lo is None or lo < k) and (hi is None or k < hi), 'out of order: %r' % e.name
    if e.color == 0:
        for c in (e.sid_left, e.sid_right):
            assert c == NONE or o.direntries[c].color == 1, 'red under red: %r' % e.name
    left, right = check(e.sid_left, lo, k), check(e.sid_right, k, hi)
    assert left == right, 'black heights differ under %r' % e.name
    if e.entry_type == olefile.STGTY_STORAGE:
        tree(e.sid_child)
    return left + e.color
def tree(top):
    assert top == NONE or o.direntries[top].color == 1, 'red tree root'
    check(top, None, None)
tree(o.root.sid_child)
o.directory_fp.seek(0)
raw = o.directory_fp.read()
entries = [raw[i:i + 128] for i in range(0, len(raw), 128)]
free = b'\0' * 68 + b'\xff' * 12 + b'\0' * 48
used = [x for x in entries if x[66] != 0]
assert all(x == free for x in entries if x[66] == 0), 'a free entry is not blank'
assert o.root.name == 'Root Entry'
print('trees ok', len(used))
)";

// Walks the tree depth first and adds one line per entry below e. The root itself gets no line,
// just as olefile's listdir leaves it out.
void ListInto(const TCFBEntry& e, const std::string& path, std::vector<std::string>& lines) {
    for (const TCFBEntry& c : e.children) {
        const std::string p = path.empty() ? c.name : path + "/" + c.name;
        // The path is in hex so that control characters and non-ASCII names compare byte for byte.
        // The script prints upper-case hex, so both sides must agree on that.
        lines.push_back(BytesToHex(p) +
                        (c.isStorage ? std::string(" storage")
                                     : " " + std::to_string(c.data.size()) + " " + std::to_string(Crc32(c.data))));
        if (c.isStorage) ListInto(c, p, lines);
    }
}

// Our tree in the form of kOleListing.
std::string Listing(const TCompoundFile& file) {
    std::vector<std::string> lines;
    ListInto(file.Root(), "", lines);
    // The script sorts its lines too, so the order of children does not matter here;
    // InDirectoryOrder and the name lists check the order.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    // Python's print ends the text with one newline, even when there are no entries, so an empty
    // tree must give "\n" and not "".
    return text + "\n";
}

// Counts e itself as well as everything below it. The script's count of used directory entries
// includes the root, so a file without streams gives 1.
std::size_t CountEntries(const TCFBEntry& e) {
    std::size_t n = 1;
    for (const TCFBEntry& c : e.children) n += CountEntries(c);
    return n;
}

// Everything an entry holds, data as size and CRC-32. Children are sorted: a file read back has
// them in directory order, not in the order they were added.
std::string DumpOf(const TCFBEntry& e, const std::string& indent) {
    std::string out = indent + BytesToHex(e.name) + (e.isStorage ? " storage " : " stream ") +
                      BytesToHex(std::string(e.clsid.begin(), e.clsid.end())) + " " + std::to_string(e.stateBits) +
                      " " + std::to_string(e.created) + " " + std::to_string(e.modified) + " " +
                      std::to_string(e.data.size()) + " " + std::to_string(Crc32(e.data)) + "\n";
    std::vector<std::string> children;
    // Each string holds a child's whole subtree, so sorting moves a storage together with its
    // contents and never mixes entries of different storages.
    for (const TCFBEntry& c : e.children) children.push_back(DumpOf(c, indent + "  "));
    std::sort(children.begin(), children.end());
    for (const auto& c : children) out += c;
    return out;
}

std::string Dump(const TCompoundFile& file) { return DumpOf(file.Root(), ""); }

// Whether every storage's children come shortest name first, then by name in upper case (the
// test's names differ in ASCII letters only where their lengths are equal).
bool InDirectoryOrder(const TCFBEntry& e) {
    // Length is counted in code points here, while the directory order goes by UTF-16 units. The
    // two agree as long as no name needs a surrogate pair, which holds for the names in these
    // tests.
    const auto key = [](const std::string& name) {
        std::u32string k = Utf8ToCodePoints(name);
        for (char32_t& c : k)
            if (c >= U'a' && c <= U'z') c -= 0x20;
        // The pair compares length before text, so "Z" comes before "AA".
        return std::make_pair(k.size(), k);
    };
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        // The comparison is strict, so two siblings whose names differ only in ASCII case fail as
        // well.
        if (i > 0 && !(key(e.children[i - 1].name) < key(e.children[i].name))) return false;
        if (!InDirectoryOrder(e.children[i])) return false;
    }
    return true;
}

// Reads four bytes, lowest first. The casts to unsigned char keep bytes of 0x80 and above from
// spreading their sign bit over the result, and the last byte is widened before the shift by 24 so
// that it does not overflow an int. The caller must make sure that at + 3 lies inside the string.
std::uint32_t Get32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                                      static_cast<unsigned char>(b[at + 2]) << 16 |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
// Stores the low byte first, over bytes that are already there. The string does not grow, so it
// must be long enough beforehand; Put32 and Put64 build on this and share the rule.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
void Put64(std::string& b, std::size_t at, std::uint64_t v) {
    Put32(b, at, static_cast<std::uint32_t>(v));
    Put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// Correct for ASCII only, where a UTF-16LE unit is the character and a zero byte: "Big" becomes
// six bytes. The braces matter, since std::string(c, '\0') would mean c copies of a zero byte.
std::string Utf16(const std::string& ascii) {
    std::string r;
    for (char c : ascii) r += std::string{c, '\0'};
    return r;
}

// Writes the file to disk, and checks what olefile reads there against the tree.
void ExpectOlefileReads(const TCompoundFile& file, const std::string& path) {
    file.SaveToFile(path);
    // SaveToFile and ToBytes must give the same bytes, so what olefile finds on disk also holds
    // for the in-memory form.
    EXPECT_EQ(test::ReadText(path), file.ToBytes());
    // The tree check is appended to the listing script because it uses the variable o opened
    // there. Its "trees ok" line is printed only after all its assertions have held.
    EXPECT_EQ(test::RunPython(std::string(kOleListing) + kTreeCheck, path),
              Listing(file) + "trees ok " + std::to_string(CountEntries(file.Root())) + "\n");
}

// A tree meant to reach many paths of the writer at once: streams on both sides of the 4096-byte
// limit, an empty stream, a storage without children, names outside ASCII and one storage with 37
// streams. Those 37 have sizes of i * 37, from 0 to 1332 bytes, and names such as "A0" and "bb1".
TCompoundFile NestedTree() {
    TCompoundFile f;
    f.Root().clsid = {0x10, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    f.Root().modified = 0x01D9'1234'5678'9ABCULL;
    f.SetStream("Workbook", Pattern(5000, 1));
    f.SetStream("\x05SummaryInformation", Pattern(300, 2));
    // The storages along a path are created as needed, and later paths with the same beginning go
    // into the same ones.
    f.SetStream("_VBA_PROJECT_CUR/VBA/dir", Pattern(1000, 3));
    f.SetStream("_VBA_PROJECT_CUR/VBA/Module1", Pattern(9000, 4));
    f.SetStream("_VBA_PROJECT_CUR/PROJECT", Pattern(200, 5));
    f.SetStream("Deep/a/b/c/d/e", "deep");
    f.SetStream("Übersicht", Pattern(70, 6));
    f.SetStream("Σύνολο", Pattern(64, 7));
    f.SetStream("Empty", "");
    // SetStream makes storages only on the way to a stream, so an empty one is added by hand. The
    // reference is used up before the loop below adds more children to the root, which could move
    // the existing ones.
    TCFBEntry& storage = f.Root().children.emplace_back();
    storage.name = "NoChildren";
    storage.isStorage = true;
    storage.clsid[15] = 0x42;
    storage.stateBits = 7;
    storage.created = 123456789;
    storage.modified = 987654321;
    // Enough siblings, of mixed length and case, to need red entries and a deep tree.
    for (int i = 0; i < 37; ++i)
        f.SetStream("Many/" + std::string(1 + i % 5, static_cast<char>(i % 2 ? 'a' + i % 26 : 'A' + (i * 7) % 26)) +
                        std::to_string(i),
                    Pattern(static_cast<std::size_t>(i * 37), static_cast<unsigned>(i)));
    return f;
}

TEST(CompoundFileTest, RoundTripsThroughOurReaderAndOlefile) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<TCompoundFile()> make;
    };
    const std::vector<Case> cases = {
        {"nested storages", NestedTree},
        {"no entries", [] { return TCompoundFile(); }},
        {"one empty stream",
         [] {
             TCompoundFile f;
             f.SetStream("Nothing", "");
             return f;
         }},
        {"the mini stream limit",
         [] {
             // Sizes around each boundary: 4095 is the last size for the mini stream and 4096 the
             // first for regular sectors, 64 and 65 lie around one mini sector, and 511 to 513
             // around one sector.
             TCompoundFile f;
             for (std::size_t size : {4095, 4096, 64, 65, 511, 512, 513})
                 f.SetStream("S" + std::to_string(size), Pattern(size, static_cast<unsigned>(size)));
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCompoundFile file = c.make();
        const std::string bytes = file.ToBytes();
        // The header takes 512 bytes and every sector another 512, so a file always ends on a
        // sector boundary.
        EXPECT_EQ(bytes.size() % 512, 0u);
        const TCompoundFile back = TCompoundFile::FromBytes(bytes);
        EXPECT_EQ(Dump(back), Dump(file));
        EXPECT_TRUE(InDirectoryOrder(back.Root()));
        // A copy of the tree must give the same bytes, so the output depends on the contents alone
        // and not on the object or on an earlier ToBytes call.
        EXPECT_EQ(TCompoundFile(file).ToBytes(), bytes);
        ExpectOlefileReads(file, dir.File("rt.cfb"));
    }
    // Streams under 4096 bytes share the mini stream; olefile tells its size by the root entry.
    TCompoundFile boundary;
    // 4095 bytes fill 64 mini sectors, or 4096 bytes, and the single byte of "S1" takes one more
    // of 64. "S4096" is stored elsewhere and adds nothing, hence the expected 4096 + 64.
    boundary.SetStream("S4095", Pattern(4095, 1));
    boundary.SetStream("S4096", Pattern(4096, 2));
    boundary.SetStream("S1", "x");
    boundary.SaveToFile(dir.File("boundary.cfb"));
    EXPECT_EQ(test::RunPython("import sys, olefile; print(olefile.OleFileIO(sys.argv[1]).root.size)",
                              dir.File("boundary.cfb")),
              std::to_string(4096 + 64) + "\n");
}

TEST(CompoundFileTest, ALargeFileListsFatSectorsInDifatSectors) {
    test::TempDir dir;
    TCompoundFile file;
    file.SetStream("First", Pattern(5000, 1));
    // The header has room for 109 FAT sector numbers, and a FAT sector describes 128 sectors, so
    // 109 cover 13,952. This stream alone takes 14,649 sectors, which forces the rest of the list
    // into DIFAT sectors.
    file.SetStream("Big", Pattern(7'500'000, 2));
    file.SetStream("Small", Pattern(100, 3));
    file.SetStream("Last", Pattern(10'000, 4));
    const std::string bytes = file.ToBytes();
    EXPECT_GT(Get32(bytes, 44), 109u);  // FAT sectors
    EXPECT_GT(Get32(bytes, 72), 0u);    // DIFAT sectors
    // The stream added last takes the last sectors.
    EXPECT_EQ(bytes.substr(bytes.size() - 10'240, 10'000), *file.Stream("Last"));
    EXPECT_EQ(Dump(TCompoundFile::FromBytes(bytes)), Dump(file));
    ExpectOlefileReads(file, dir.File("large.cfb"));
}

TEST(CompoundFileTest, ReadsFilesOfOtherPrograms) {
    test::TempDir dir;
    struct Case {
        const char* file;
        std::vector<std::string> names;  // in the order of the file's trees
    };
    // Some names are split after \x01 or \x05 because the next letter, C or D, would otherwise be
    // read as another hex digit of the escape.
    const std::vector<Case> cases = {
        {"xlwt-basic.xls", {"Workbook"}},
        {"libreoffice-features.xls",
         {"\x01Ole",
          "\x01"
          "CompObj",
          "Workbook", "\x05SummaryInformation",
          "\x05"
          "DocumentSummaryInformation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = test::ReadText(Data(c.file));
        EXPECT_TRUE(TCompoundFile::HasSignature(bytes));
        const TCompoundFile file = TCompoundFile::FromFile(Data(c.file));
        std::vector<std::string> names;
        // Not sorted before the comparison: the reader must keep the order that the file's sibling
        // trees give.
        for (const TCFBEntry& e : file.Root().children) names.push_back(e.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(test::RunPython(kOleListing, Data(c.file)), Listing(file));
        // An assertion that stops the test, since the next line dereferences the pointer. Both
        // lookups use a case other than the file's own "Workbook".
        ASSERT_NE(file.Stream("WORKBOOK"), nullptr);
        EXPECT_GT(file.Stream("workbook")->size(), 4096u);
        // Written again, the same tree with its class ids.
        EXPECT_EQ(Dump(TCompoundFile::FromBytes(file.ToBytes())), Dump(file));
        ExpectOlefileReads(file, dir.File(c.file));
    }
    EXPECT_FALSE(TCompoundFile::HasSignature(test::ReadText(Data("openpyxl-a-b-c.xlsx"))));
    EXPECT_EQ(TCompoundFile::FromFile(Data("libreoffice-features.xls")).Root().clsid[0], 0x10);
    // ErrorOf returns the message of the exception, or an empty string when none is thrown, so a
    // call that wrongly succeeds fails here too.
    EXPECT_NE(ErrorOf([&] { TCompoundFile::FromFile(dir.File("missing.xls")); }).find("cannot read"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { TCompoundFile().SaveToFile(dir.File("no/such/folder.xls")); }).find("cannot write"),
              std::string::npos);
}

// A version 4 file (4096-byte sectors): FAT, directory, mini FAT, mini stream, then "Big".
std::string Version4File() {
    constexpr std::size_t ss = 4096;
    // The header, padded to a full sector, and six sectors after it: one each for the FAT,
    // directory, mini FAT and mini stream, and two for "Big".
    std::string b(7 * ss, '\0');
    // Sector numbers do not count the header, so sector 0 starts at byte 4096.
    const auto sector = [&](std::size_t s) { return (s + 1) * ss; };
    b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    Put16(b, 24, 0x3E);
    Put16(b, 26, 4);
    Put16(b, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 12 gives the 4096 of ss, and the 6 below gives
    // mini sectors of 64 bytes.
    Put16(b, 30, 12);
    Put16(b, 32, 6);
    Put32(b, 40, 1);  // directory sectors
    Put32(b, 44, 1);  // FAT sectors
    Put32(b, 48, 1);
    Put32(b, 56, 4096);
    Put32(b, 60, 2);
    Put32(b, 64, 1);
    Put32(b, 68, 0xFFFFFFFE);
    // The header's own list of FAT sectors: the only one is sector 0, and the other 108 places are
    // marked free.
    for (std::size_t i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    // Indexed by sector: 0 is marked as the FAT itself, 1 to 3 are chains of one sector, and 4
    // leads to 5, where "Big" ends, as its 5000 bytes need two sectors.
    const std::uint32_t fat[] = {0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 5, 0xFFFFFFFE};
    for (std::size_t i = 0; i < ss / 4; ++i) Put32(b, sector(0) + 4 * i, i < 6 ? fat[i] : 0xFFFFFFFF);
    struct Entry {
        const char* name;
        std::uint8_t type;
        std::uint32_t left, right, child, start;
        std::uint64_t size;
    };
    // Links are indexes into the entries below. Start numbers are sectors for the root (its mini
    // stream) and "Big", but mini sectors for "Small" and "Inner". The root's size of 192 is three
    // mini sectors: two for "Small", one for "Inner".
    const std::uint32_t none = 0xFFFFFFFF;
    // The tree of the root: "Small" on top, "Sub" to its left, "Big" to the left of that.
    const Entry entries[] = {{"Root Entry", 5, none, none, 3, 3, 192},
                             {"Big", 2, none, none, none, 4, 5000},
                             {"Sub", 1, 1, none, 4, 0, 0},
                             {"Small", 2, 2, none, none, 0, 100},
                             {"Inner", 2, none, none, none, 2, 10}};
    for (std::size_t i = 0; i < ss / 128; ++i) {
        const std::size_t at = sector(1) + 128 * i;
        // Set for unused slots as well: a zero would be a link to entry 0, the root, and not the
        // absence of a link.
        Put32(b, at + 68, none);
        Put32(b, at + 72, none);
        Put32(b, at + 76, none);
        if (i >= std::size(entries)) continue;
        const Entry& e = entries[i];
        b.replace(at, 2 * std::string(e.name).size(), Utf16(e.name));
        // The length is in bytes and includes the two-byte terminator, so "Big" gives 8.
        Put16(b, at + 64, static_cast<std::uint16_t>(2 * std::string(e.name).size() + 2));
        b[at + 66] = static_cast<char>(e.type);
        // Every node is black, so this lopsided tree does not satisfy the red-black rules. That is
        // why ReadsVersion4 runs the listing script without kTreeCheck.
        b[at + 67] = 1;
        Put32(b, at + 68, e.left);
        Put32(b, at + 72, e.right);
        Put32(b, at + 76, e.child);
        Put32(b, at + 116, e.start);
        Put64(b, at + 120, e.size);
    }
    // "Small" has 100 bytes and so runs from mini sector 0 to 1; "Inner" fits in mini sector 2,
    // which is why its data is written at 2 * 64 = 128 below.
    const std::uint32_t miniFat[] = {1, 0xFFFFFFFE, 0xFFFFFFFE};
    for (std::size_t i = 0; i < ss / 4; ++i) Put32(b, sector(2) + 4 * i, i < 3 ? miniFat[i] : 0xFFFFFFFF);
    b.replace(sector(3), 100, Pattern(100, 1));
    b.replace(sector(3) + 128, 10, Pattern(10, 2));
    // Sectors 4 and 5 are adjacent, so one write covers both: 4096 bytes in the first and 904 in
    // the second.
    b.replace(sector(4), 5000, Pattern(5000, 3));
    return b.substr(0, sector(4) + 5000);  // the last sector cut short, as some writers leave it
}

TEST(CompoundFileTest, ReadsVersion4) {
    test::TempDir dir;
    const std::string path = dir.File("v4.cfb");
    test::WriteText(path, Version4File());
    const TCompoundFile file = TCompoundFile::FromFile(path);
    std::vector<std::string> names;
    for (const TCFBEntry& e : file.Root().children) names.push_back(e.name);
    // Reading left subtree, node, right subtree from "Small" gives this order, which differs from
    // that of the directory slots only by "Inner", a child of "Sub".
    EXPECT_EQ(names, (std::vector<std::string>{"Big", "Sub", "Small"}));
    ASSERT_NE(file.Stream("Sub/Inner"), nullptr);
    EXPECT_EQ(*file.Stream("Sub/Inner"), Pattern(10, 2));
    EXPECT_EQ(*file.Stream("Small"), Pattern(100, 1));
    EXPECT_EQ(*file.Stream("Big"), Pattern(5000, 3));
    EXPECT_EQ(test::RunPython(kOleListing, path), Listing(file));
    // Written as version 3.
    const std::string v3 = file.ToBytes();
    EXPECT_EQ(v3[26], 3);
    EXPECT_EQ(Dump(TCompoundFile::FromBytes(v3)), Dump(file));
}

// The offset of the directory entry with this name (ASCII) in a file we wrote.
std::size_t EntryAt(const std::string& b, const std::string& name) {
    // With the terminator included, "A" cannot match a longer name that starts with A.
    const std::string raw = Utf16(name) + std::string(2, '\0');
    // Entries are 128 bytes long and sectors start at multiples of 512, so stepping by 128 from
    // the end of the header meets each entry. Stream data is scanned too; comparing the length
    // field as well makes a chance match there unlikely.
    for (std::size_t at = 512; at + 128 <= b.size(); at += 128)
        if (b.compare(at, raw.size(), raw) == 0 && b[at + 64] == static_cast<char>(raw.size())) return at;
    throw std::runtime_error("no entry " + name);
}

// A small file of ours to damage: "A" in regular sectors, "B" and "S/C" in the mini stream.
std::string SmallFile() {
    TCompoundFile f;
    f.SetStream("A", Pattern(5000, 1));
    f.SetStream("B", Pattern(200, 2));
    f.SetStream("S/C", Pattern(100, 3));
    return f.ToBytes();
}

TEST(CompoundFileTest, DamagedFilesRaiseErrors) {
    const std::string good = SmallFile();
    // Finds the FAT entry of a sector through the first FAT sector number in the header. That one
    // sector describes 128 sectors, more than SmallFile uses.
    const auto fatEntry = [&](std::uint32_t s) { return 512 * (1 + Get32(good, 76)) + 4 * s; };
    const auto miniFatEntry = [&](std::uint32_t s) { return 512 * (1 + Get32(good, 60)) + 4 * s; };
    // Turns an entry's file offset into its index in the directory, which is what sibling links
    // hold. It counts from the first directory sector and so relies on the directory sectors lying
    // in a row.
    const auto id = [&](const char* name) { return (EntryAt(good, name) - 512 * (1 + Get32(good, 48))) / 128; };
    const std::size_t a = EntryAt(good, "A"), b = EntryAt(good, "B"), c = EntryAt(good, "C");
    // aStart is a sector number, but bStart is a mini sector number, because "B" has only 200
    // bytes. They therefore go with fatEntry and miniFatEntry respectively.
    const std::uint32_t aStart = Get32(good, a + 116), bStart = Get32(good, b + 116);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* message;  // "" when the file is still to be read
    };
    // Cases that patch aStart + n or bStart + n rely on our writer laying a stream out in
    // consecutive sectors. "A" takes ten sectors, 5120 bytes, so a claimed 6000 outruns its chain.
    // "B" takes four mini sectors, so starting "C" at bStart + 1 puts it on top of "B".
    const std::vector<Case> cases = {
        {"truncated header", [](std::string& f) { f.resize(300); },
         "Damaged compound file: the file has 300 bytes, too few for the 512-byte header"},
        {"bad signature", [](std::string& f) { f[3] = 'X'; }, "Not a compound file: the signature is missing"},
        {"unknown version", [](std::string& f) { Put16(f, 26, 5); }, "unknown major version 5"},
        {"huge sector shift", [](std::string& f) { Put16(f, 30, 40); }, "sector shift 40 does not fit version 3"},
        {"absurd FAT count", [](std::string& f) { Put32(f, 44, 0xFFFFFFFF); },
         "the header counts 4294967295 FAT sectors in a file of"},
        {"absurd directory count", [](std::string& f) { Put32(f, 40, 0x40000000); },
         "the header counts 1073741824 directory sectors"},
        {"FAT chain loop", [&](std::string& f) { Put32(f, fatEntry(aStart + 3), aStart + 1); },
         "stream \"A\" loops back to sector"},
        {"chain past the end", [&](std::string& f) { Put32(f, fatEntry(aStart + 2), 100000); },
         "stream \"A\" points to sector 100000, past the end of the file"},
        {"chain into a free sector", [&](std::string& f) { Put32(f, fatEntry(aStart + 2), 0xFFFFFFFF); },
         "runs into the reserved sector number 0xFFFFFFFF"},
        {"stream size beyond the file", [&](std::string& f) { Put32(f, a + 120, 50'000'000); },
         "stream \"A\" claims 50000000 bytes in a file of"},
        {"stream longer than its chain", [&](std::string& f) { Put32(f, a + 120, 6000); },
         "stream \"A\" ends after 5120 of its 6000 bytes"},
        {"streams overlapping", [&](std::string& f) { Put32(f, c + 116, bStart + 1); },
         "stream \"C\" overlaps another chain at mini sector"},
        {"directory sibling loop", [&](std::string& f) { Put32(f, a + 72, static_cast<std::uint32_t>(id("A"))); },
         "is linked twice (the directory loops)"},
        {"link to a missing entry", [&](std::string& f) { Put32(f, b + 68, 1000); },
         "a directory link points to entry 1000 of"},
        {"mini stream chain loop", [&](std::string& f) { Put32(f, miniFatEntry(bStart + 2), bStart); },
         "stream \"B\" loops back to mini sector"},
        {"root not first", [](std::string& f) { f[512 * (1 + Get32(f, 48)) + 66] = 1; },
         "the first directory entry is not the root"},
        {"high size bits in version 3", [&](std::string& f) { Put32(f, a + 124, 0xDEADBEEF); }, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a fresh copy, because the offsets were worked out on the undamaged
        // file.
        std::string bytes = good;
        k.damage(bytes);
        // Without this, a patch that changed nothing would let the case with an empty message pass
        // without testing anything.
        ASSERT_NE(bytes, good);
        TCompoundFile read;
        const std::string error = ErrorOf([&] { read = TCompoundFile::FromBytes(bytes); });
        if (*k.message == '\0') {
            EXPECT_EQ(error, "");
            // The upper half of the size field does not count in version 3, so "A" must still come
            // back with 5000 bytes and not merely without an error.
            EXPECT_EQ(Dump(read), Dump(TCompoundFile::FromBytes(good)));
        } else {
            EXPECT_NE(error.find(k.message), std::string::npos) << error;
        }
    }
    // Version 4 sizes use all 64 bits.
    std::string v4 = Version4File();
    // The directory is sector 1, at 2 * 4096; "Big" is its second entry, at + 128; the upper half
    // of the size is at + 124. Setting it to 1 adds 4,294,967,296 to the 5000 bytes.
    Put32(v4, 2 * 4096 + 128 + 124, 1);
    EXPECT_NE(ErrorOf([&] { TCompoundFile::FromBytes(v4); }).find("stream \"Big\" claims 4294972296 bytes"),
              std::string::npos);
}

TEST(CompoundFileTest, PathsFindCreateAndRemoveEntries) {
    TCompoundFile f;
    f.SetStream("Workbook", "one");
    f.SetStream("Sub/Inner", "two");
    f.SetStream("Last", "three");
    f.SetStream("WORKBOOK", "replaced");  // in place: names match ignoring case
    std::vector<std::string> names;
    for (const TCFBEntry& e : f.Root().children) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Workbook", "Sub", "Last"}));
    EXPECT_EQ(*f.Stream("workbook"), "replaced");
    EXPECT_EQ(*f.Stream("sUB/inNER"), "two");
    // Case is ignored beyond ASCII too: the lookup below swaps the case of the umlaut as well.
    f.SetStream("Ärger", "umlaut");
    EXPECT_NE(f.Stream("äRGER"), nullptr);
    // Looking up a storage, a missing name, a path through a stream or an empty name gives null
    // and does not throw, unlike SetStream with the bad paths below.
    for (const char* missing : {"Sub", "Nope", "Sub/Nope", "Workbook/x", "", "Sub/"})
        EXPECT_EQ(f.Stream(missing), nullptr) << missing;

    struct Bad {
        const char* path;
        const char* message;
    };
    const std::vector<Bad> bad = {
        {"Workbook/x", "\"Workbook\" is a stream, not a storage"},
        {"Sub", "\"Sub\" is a storage, not a stream"},
        {"a:b", "contains '/', '\\', ':' or '!'"},
        {"a!b", "contains '/', '\\', ':' or '!'"},
        {"0123456789012345678901234567890123", "longer than 31 characters"},
        {"Sub//x", "name is empty"},
        {"\xFF", "not UTF-8 text"},
    };
    for (const Bad& k : bad)
        EXPECT_NE(ErrorOf([&] { f.SetStream(k.path, "x"); }).find(k.message), std::string::npos) << k.path;
    EXPECT_EQ(f.Stream("a"), nullptr);  // nothing created on the way by a refused path

    EXPECT_FALSE(f.Remove("Nope"));
    EXPECT_FALSE(f.Remove("Workbook/x"));
    // Removing a storage takes everything in it along, and the name matches in any case.
    EXPECT_TRUE(f.Remove("sub"));
    EXPECT_EQ(f.Stream("Sub/Inner"), nullptr);
    EXPECT_TRUE(f.Remove("Last"));
    EXPECT_EQ(f.Root().children.size(), 2u);

    // Storages nest as deep as a reader will follow them.
    std::string deep;
    // 127 storages and the stream make 128 levels below the root, the deepest tree that can be
    // written. One more "d/" makes 129: SetStream still accepts it, and only ToBytes refuses.
    for (int i = 0; i < 127; ++i) deep += "d/";
    TCompoundFile nested;
    nested.SetStream(deep + "s", "x");
    EXPECT_EQ(*TCompoundFile::FromBytes(nested.ToBytes()).Stream(deep + "s"), "x");
    nested.SetStream("d/" + deep + "s", "x");
    EXPECT_NE(ErrorOf([&] { nested.ToBytes(); }).find("nested more than 128 deep"), std::string::npos);

    // Names that only the tree can hold twice are refused when written.
    f.Root().children.push_back(f.Root().children.front());
    f.Root().children.back().name = "WorkBook";
    EXPECT_NE(ErrorOf([&] { f.ToBytes(); }).find("holds two entries named \"WorkBook\""), std::string::npos);
}

}  // namespace
