/*
 * Checks the INI classes on real files, from ordinary updates to refused input and a file of about
 * 200,000 lines. The central promise is that a value accepted by WriteString reads back unchanged
 * apart from blanks at its ends, and that input which would break this is refused with the file
 * left as it was. TMyIniFile does the long reads, since TIniFile cuts values short. While a
 * TIniFileBatch is open on a path, reads and writes there go to its pending content, and Commit()
 * puts that content in the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "base/UMyIniFile.h"
#include "support/TestEnv.h"

using namespace mt;

TEST(IniFileTest, LongValuesReadWholeUpToTheLimit) {
    test::TempDir dir;
    TIniFile writer(dir.File("s.uld"));
    const std::string v300k(300000, 'q');
    std::string v307201(307200, 'a');
    v307201 += 'Z';
    writer.WriteString("Unload", "SQL", v300k);
    writer.WriteString("Unload", "Huge", v307201);

    TMyIniFile reader(dir.File("s.uld"));
    // 300,000 characters stay below the limit of 307,200, so this value must come back whole; the
    // next one is a single character over and loses its last.
    EXPECT_EQ(reader.ReadString("Unload", "SQL", ""), v300k);
    EXPECT_EQ(reader.ReadString("Unload", "Huge", ""), v307201.substr(0, 307200));
    // The plain reader stops at 2,047 characters.
    EXPECT_EQ(writer.ReadString("Unload", "SQL", "").size(), 2047u);
}

TEST(IniFileTest, UpdatesInPlaceAppendsToSectionAndKeepsOtherLines) {
    test::TempDir dir;
    const std::string file = dir.File("a.ini");
    test::WriteText(file,
                    "; a comment\r\n"
                    "[Unload]\r\n"
                    "Source=old\r\n"
                    "junk line\r\n"
                    "Dest = keep \r\n"
                    "\r\n"
                    "[SourceDB]\r\n"
                    "Database=x.db\r\n");
    TIniFile ini(file);
    ini.WriteString("unload", "SOURCE", "new");
    // The place for a new key is found by skipping back over the blank line that ends the section,
    // so "Added" follows "Dest".
    ini.WriteString("Unload", "Added", "1");
    // An unknown section is appended at the end of the file, with no blank line put before it.
    ini.WriteString("Other", "K", "v");
    // Comparing the raw text shows what reading back would hide: the comment, the junk line and
    // the blanks around "keep" survive, and added lines take the file's CR LF.
    EXPECT_EQ(test::ReadText(file),
              "; a comment\r\n"
              "[Unload]\r\n"
              "SOURCE=new\r\n"
              "junk line\r\n"
              "Dest = keep \r\n"
              "Added=1\r\n"
              "\r\n"
              "[SourceDB]\r\n"
              "Database=x.db\r\n"
              "[Other]\r\n"
              "K=v\r\n");
    EXPECT_EQ(ini.ReadString("UNLOAD", "dest", "?"), "keep");
    EXPECT_EQ(ini.ReadString("Unload", "missing", "def"), "def");
    // A missing section gives the default, even though "Source" exists under another section.
    EXPECT_EQ(ini.ReadString("Missing", "Source", "def"), "def");
    EXPECT_EQ(ini.ReadSection("Unload"), (std::vector<std::string>{"SOURCE", "Dest", "Added"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Unload", "SourceDB", "Other"}));
    EXPECT_TRUE(ini.ValueExists("sourcedb", "DATABASE"));

    ini.DeleteKey("Unload", "Dest");
    EXPECT_FALSE(ini.ValueExists("Unload", "Dest"));
    ini.EraseSection("SourceDB");
    EXPECT_FALSE(ini.SectionExists("SourceDB"));
    EXPECT_TRUE(ini.SectionExists("Other"));
}

TEST(IniFileTest, NumbersAndBooleans) {
    test::TempDir dir;
    TIniFile ini(dir.File("n.ini"));
    ini.WriteInteger("S", "Dec", -12);
    ini.WriteString("S", "Hex", "0x1A");
    ini.WriteString("S", "Bad", "12abc");
    ini.WriteBool("S", "On", true);
    ini.WriteBool("S", "Off", false);
    ini.WriteString("S", "Two", "2");
    EXPECT_EQ(ini.ReadString("S", "On", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "Off", ""), "0");
    EXPECT_EQ(ini.ReadInteger("S", "Dec", 0), -12);
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 26);
    // Text with trailing letters counts as no number at all, so the default comes back instead of
    // a partial 12.
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "None", 9), 9);
    EXPECT_TRUE(ini.ReadBool("S", "On", false));
    EXPECT_FALSE(ini.ReadBool("S", "Off", true));
    // Any number other than 0 reads as true, not just the "1" that WriteBool stores.
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_TRUE(ini.ReadBool("S", "None", true));
}

TEST(IniFileTest, ReadsFilesWrittenInOtherEncodings) {
    test::TempDir dir;
    // UTF-16LE with byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // In UTF-16LE an ASCII character is its own byte followed by a zero byte.
    for (char c : std::string("[Unload]\r\nName=caf")) utf16 += std::string{c, '\0'};
    utf16 += std::string("\xE9\0\r\0\n\0", 6);
    test::WriteText(dir.File("u16.uld"), utf16);
    EXPECT_EQ(TMyIniFile(dir.File("u16.uld")).ReadString("Unload", "Name", ""), "café");

    // Windows ANSI code page, and UTF-8 with byte-order mark.
    test::WriteText(dir.File("ansi.uld"), "[Unload]\nName=caf\xE9\n");
    EXPECT_EQ(TMyIniFile(dir.File("ansi.uld")).ReadString("Unload", "Name", ""), "café");
    test::WriteText(dir.File("bom.uld"), "\xEF\xBB\xBF[Unload]\nName=x\n");
    EXPECT_EQ(TMyIniFile(dir.File("bom.uld")).ReadString("Unload", "Name", ""), "x");
}

TEST(IniFileTest, NewFilesArePrivateAndExistingModesKept) {
    test::TempDir dir;
    // Constructing the object does not need the file to exist; the write below creates it.
    TIniFile fresh(dir.File("new.uld"));
    fresh.WriteString("Unload", "Password", "ABCD");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.uld").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    test::WriteText(dir.File("shared.ini"), "[A]\n");
    ::chmod(dir.File("shared.ini").c_str(), 0644);
    TIniFile(dir.File("shared.ini")).WriteString("A", "k", "v");
    ASSERT_EQ(::stat(dir.File("shared.ini").c_str(), &st), 0);
    // If the file is replaced on writing, the new one must be given the old mode; 0600 here would
    // lock out other readers.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(test::ReadText(dir.File("shared.ini")), "[A]\nk=v\n");
}

TEST(IniFileTest, ABatchReplacesTheFileOnceWhenItCommits) {
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    test::WriteText(file, "; kept\n[Unload]\nOld=1\n");
    {
        TIniFileBatch batch(file);
        TIniFile(file).WriteString("Unload", "A", "1");
        TIniFile(file).WriteString("Unload", "B", "2");
        // The read uses yet another object, so pending writes are found by path, not through the
        // object that made them.
        EXPECT_EQ(TIniFile(file).ReadString("Unload", "A", ""), "1") << "reads see the batch";
        EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\n") << "nothing is written before the commit";
        batch.Commit();
    }
    EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\nA=1\nB=2\n");
    {
        // Leaving the scope without Commit() drops the pending write, so an exception halfway
        // through a save leaves the old file whole.
        TIniFileBatch abandoned(file);
        TIniFile(file).WriteString("Unload", "C", "3");
    }
    EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\nA=1\nB=2\n") << "a batch without commit writes nothing";
    TIniFileBatch fresh(file, true);
    TIniFile(file).WriteString("Unload", "D", "4");
    fresh.Commit();
    EXPECT_EQ(test::ReadText(file), "[Unload]\nD=4\n");
    // The committed batch is still in scope, yet this write reaches the file at once.
    TIniFile(file).WriteString("Unload", "E", "5");
    EXPECT_EQ(test::ReadText(file), "[Unload]\nD=4\nE=5\n") << "after the batch, writes go to the file again";
}

TEST(IniFileTest, WritesThatWouldNotReadBackAreRefusedAndLeaveTheFile) {
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    const std::string before = "[Unload]\nKeep=1\n";
    test::WriteText(file, before);
    struct Case {
        std::string section, key, value, reason;
    };
    // Each entry would read back as something else. A line break in a value would start a new
    // line, such as a second "Password=x" key; "]" would end the header early; "=" would split the
    // key too soon; a leading "[" would turn the key into a header; blanks at the ends of a name
    // would be trimmed away.
    const Case cases[] = {
        {"SourceDB", "Database", "/d/a\nDatabase=/d/real.db\nPassword=x", "line break"},
        {"SourceDB", "Database", "/d/a.db\r", "line break"},
        {"SourceDB", "Database", "/d/a\r\nPassword=x", "line break"},
        {"Source\nDB", "Database", "x", "line break"},
        {"SourceDB", "Data\rbase", "x", "line break"},
        {"Source]DB", "Database", "x", "\"]\""},
        {"SourceDB", "Data=base", "x", "\"=\""},
        {"SourceDB", "[Database]", "x", "\"[\""},
        {"SourceDB", " Database", "x", "blank"},
        {"SourceDB ", "Database", "x", "blank"},
        {"SourceDB", "", "x", "no name"},
        {"SourceDB", "Database", "caf\xE9.db", "UTF-8"},
    };
    for (const Case& c : cases) {
        const std::string error = test::ErrorOf([&] { TIniFile(file).WriteString(c.section, c.key, c.value); });
        // The message must give both the reason and the file, so the user can tell which save
        // failed and why.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        // Some of the refused names contain line breaks themselves, so they must not be copied raw
        // into the message.
        EXPECT_EQ(error.find("\n"), std::string::npos) << "the message stays on one line: " << error;
        EXPECT_EQ(test::ReadText(file), before);
    }
    // Under a batch nothing is kept of a refused write either.
    {
        TIniFileBatch batch(file);
        TIniFile(file).WriteString("Unload", "A", "1");
        // The refusal drops this write alone: the pending "A" stays in the batch and the commit
        // still succeeds.
        EXPECT_THROW(TIniFile(file).WriteString("Unload", "B", "2\n3"), std::exception);
        batch.Commit();
    }
    EXPECT_EQ(test::ReadText(file), "[Unload]\nKeep=1\nA=1\n");
}

TEST(IniFileTest, EveryWritableValueReadsBackAsWritten) {
    // The values look like INI syntax, but "=", ";", "[" and "#" have no special meaning after the
    // first "=" of a line. So "a=b==c" is stored as "Key 1=a=b==c" and splits at the first "="
    // alone.
    const std::string values[] = {"",
                                  "a=b==c",
                                  "=starts with an equals sign",
                                  "; not a comment",
                                  "[Unload]",
                                  "x]",
                                  "# hash",
                                  "\"double\" and 'single' quotes",
                                  "C:\\dir\\file.db",
                                  "/home/u/my exports/a b.xlsx",
                                  "caf\xC3\xA9 \xE2\x80\x93 Zo\xC3\xAB \xE2\x9C\x93",
                                  "tab\tinside",
                                  "select 1{<br>}from t",
                                  "0x1A",
                                  "ends in a backslash\\",
                                  std::string(300000, 'v')};
    // "[x" is allowed as a section name, because just the "]" would end the header early; a key
    // starting with "[" is refused.
    const std::string sections[] = {"Unload", "SourceDB", "with blank", "[x", "caf\xC3\xA9"};
    test::TempDir dir;
    const std::string file = dir.File("all.uld");
    {
        // One batch turns these 80 writes (5 sections of 16 values) into a single replacement of
        // the file.
        TIniFileBatch batch(file, true);
        for (const std::string& section : sections)
            for (std::size_t i = 0; i < std::size(values); ++i)
                TIniFile(file).WriteString(section, "Key " + std::to_string(i), values[i]);
        batch.Commit();
    }
    const std::string text = test::ReadText(file);
    // Each section takes one header and 16 value lines, so 5 * 17 = 85 line ends are expected,
    // with no blank lines between sections.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              std::size(sections) * (std::size(values) + 1))
        << "one line a value";
    // The plain TIniFile would cut the 300,000-character value at 2,047, so the long reader is
    // needed here.
    TMyIniFile ini(file);
    for (const std::string& section : sections)
        for (std::size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(ini.ReadString(section, "key " + std::to_string(i), "?"), values[i]) << section << " " << i;

    // By design a value loses the blanks at its ends, as the profile functions read it.
    TIniFile(file).WriteString("Unload", "Padded", "  a b \t");
    // "ini" was created before this write, so the read must pick up the change and not serve older
    // content. The blanks between "a" and "b" stay.
    EXPECT_EQ(ini.ReadString("Unload", "Padded", ""), "a b");
}

TEST(IniFileTest, LargeFilesKeepTheReadingRules) {
    // 200,000 lines: comments, a section with many keys, a key and a section written twice, all
    // with CR LF except one lone CR.
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "; comment line " + std::to_string(i) + "\r\n";
    text += "[Unload]\r\n";
    for (int i = 0; i < 100000; ++i) text += "Key" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
    // "KEY5" repeats "Key5" within the section in another case. The lone CR after "last=1" must
    // end the line by itself, or the "[unload]" header that follows would become part of the
    // value.
    text += "KEY5=second\r\nlast=1\r";
    // "extra" stands only in the repeated section, so finding it would mean that the two sections
    // had been merged.
    text += "[unload]\r\nextra=1\r\nKey6=other\r\n";
    for (int i = 0; i < 50000; ++i) text += "[S" + std::to_string(i) + "]\r\n";
    text += "[SourceDB]\r\nDatabase=shop.db\r\n";
    test::TempDir dir;
    const std::string file = dir.File("big.uld");
    test::WriteText(file, text);

    TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("UNLOAD", "key5", ""), "v5") << "the first key counts";
    EXPECT_EQ(ini.ReadString("Unload", "Key6", ""), "v6") << "the first section counts";
    EXPECT_EQ(ini.ReadString("Unload", "extra", "none"), "none");
    EXPECT_EQ(ini.ReadString("Unload", "Key99999", ""), "v99999");
    EXPECT_EQ(ini.ReadString("Unload", "last", ""), "1");
    EXPECT_EQ(ini.ReadString("sourcedb", "DATABASE", ""), "shop.db");
    // This section has a header but no keys: reading gives the default, while SectionExists is
    // true.
    EXPECT_EQ(ini.ReadString("S49999", "x", "none"), "none");
    EXPECT_TRUE(ini.SectionExists("s49999"));
    // The 100,000 numbered keys plus "KEY5" and "last": a repeated key is listed again, though
    // reading its value uses the first.
    EXPECT_EQ(ini.ReadSection("Unload").size(), 100002u);
    // Two spellings of Unload, 50,000 numbered sections and SourceDB make 50,003, so repeated
    // sections are listed as well.
    EXPECT_EQ(ini.ReadSections().size(), 50003u);

    // Writing keeps every other line and takes the file's line ends.
    TIniFile(file).WriteString("SourceDB", "Password", "");
    std::string expected = text;
    // Writing gives the one line with a lone CR the CR LF used by the rest of the file. The 7
    // characters replaced are "last=1" and its CR.
    expected.replace(expected.find("last=1\r"), 7, "last=1\r\n");
    // SourceDB is the last section, so the new key ends the file. An empty value is still written
    // as "Password=", not left out.
    EXPECT_EQ(test::ReadText(file), expected + "Password=\r\n");
}
