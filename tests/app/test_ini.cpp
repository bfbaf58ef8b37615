/*
 * Exercises INI reading and writing on real files in temporary directories, comparing either
 * values read back or the exact bytes on disk. TIniFile does the basic reads and writes,
 * TMyIniFile reads much longer values, and TIniFileBatch holds back the writes made to one path
 * until Commit(). Separate TIniFile objects on the same path see the same state, whether that is
 * the file or an open batch. Section and key names match in any case throughout.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/base/UMyIniFile.h"
#include "support/TestEnv.h"

using namespace mt;

TEST(IniFileTest, LongValuesReadWholeUpToTheLimit) {
    test::TempDir dir;
    TIniFile writer(dir.File("s.uld"));
    const std::string v300k(300000, 'q');
    // The "Z" sits just past the limit of 307,200 characters (300 * 1024), so a cut made one
    // character late would show it.
    std::string v307201(307200, 'a');
    v307201 += 'Z';
    writer.WriteString("Unload", "SQL", v300k);
    writer.WriteString("Unload", "Huge", v307201);

    TMyIniFile reader(dir.File("s.uld"));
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
    // The line is replaced where it stands and takes the caller's spelling of the key, while the
    // header keeps its own "[Unload]".
    ini.WriteString("unload", "SOURCE", "new");
    // A new key goes after the section's last non-blank line, so the blank line before
    // "[SourceDB]" still separates the two sections.
    ini.WriteString("Unload", "Added", "1");
    ini.WriteString("Other", "K", "v");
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
    // The file still holds "Dest = keep " with its blanks; they are trimmed on reading, not on
    // disk.
    EXPECT_EQ(ini.ReadString("UNLOAD", "dest", "?"), "keep");
    EXPECT_EQ(ini.ReadString("Unload", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Missing", "Source", "def"), "def");
    // "junk line" has no "=", so it is kept in the file but not listed as a key.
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
    // A number must parse as a whole: "12abc" gives the default 7, not 12. Hex is accepted, so
    // "0x1A" is 16 + 10 = 26.
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "None", 9), 9);
    EXPECT_TRUE(ini.ReadBool("S", "On", false));
    EXPECT_FALSE(ini.ReadBool("S", "Off", true));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_TRUE(ini.ReadBool("S", "None", true));
}

TEST(IniFileTest, ReadsFilesWrittenInOtherEncodings) {
    test::TempDir dir;
    // UTF-16LE with byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[Unload]\r\nName=caf")) utf16 += std::string{c, '\0'};
    // The explicit length of 6 keeps the zero bytes; without it the literal would end right after
    // 0xE9.
    utf16 += std::string("\xE9\0\r\0\n\0", 6);
    test::WriteText(dir.File("u16.uld"), utf16);
    EXPECT_EQ(TMyIniFile(dir.File("u16.uld")).ReadString("Unload", "Name", ""), "café");

    // Windows ANSI code page, and UTF-8 with byte-order mark.
    test::WriteText(dir.File("ansi.uld"), "[Unload]\nName=caf\xE9\n");
    // A lone 0xE9 before a line end is not valid UTF-8, so with no byte-order mark the text is
    // read in the ANSI code page, where it is "é".
    EXPECT_EQ(TMyIniFile(dir.File("ansi.uld")).ReadString("Unload", "Name", ""), "café");
    test::WriteText(dir.File("bom.uld"), "\xEF\xBB\xBF[Unload]\nName=x\n");
    // The mark stands directly before "[", so unless it is skipped the first line would not be
    // recognised as a section header.
    EXPECT_EQ(TMyIniFile(dir.File("bom.uld")).ReadString("Unload", "Name", ""), "x");
}

TEST(IniFileTest, NewFilesArePrivateAndExistingModesKept) {
    test::TempDir dir;
    TIniFile fresh(dir.File("new.uld"));
    fresh.WriteString("Unload", "Password", "ABCD");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.uld").c_str(), &st), 0);
    // A settings file can hold a password, so a new one is readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    test::WriteText(dir.File("shared.ini"), "[A]\n");
    ::chmod(dir.File("shared.ini").c_str(), 0644);
    TIniFile(dir.File("shared.ini")).WriteString("A", "k", "v");
    ASSERT_EQ(::stat(dir.File("shared.ini").c_str(), &st), 0);
    // A write must carry the mode of an existing file over, or a shared file would become
    // unreadable to others.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(test::ReadText(dir.File("shared.ini")), "[A]\nk=v\n");
}

TEST(IniFileTest, ABatchReplacesTheFileOnceWhenItCommits) {
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    test::WriteText(file, "; kept\n[Unload]\nOld=1\n");
    {
        TIniFileBatch batch(file);
        // This separate object joins the batch through the path alone; it is not handed the batch.
        TIniFile(file).WriteString("Unload", "A", "1");
        TIniFile(file).WriteString("Unload", "B", "2");
        EXPECT_EQ(TIniFile(file).ReadString("Unload", "A", ""), "1") << "reads see the batch";
        EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\n") << "nothing is written before the commit";
        batch.Commit();
    }
    EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\nA=1\nB=2\n");
    {
        TIniFileBatch abandoned(file);
        TIniFile(file).WriteString("Unload", "C", "3");
    }
    EXPECT_EQ(test::ReadText(file), "; kept\n[Unload]\nOld=1\nA=1\nB=2\n") << "a batch without commit writes nothing";
    // With true the batch starts from empty content, so the comment and the old keys are gone
    // after its commit.
    TIniFileBatch fresh(file, true);
    TIniFile(file).WriteString("Unload", "D", "4");
    fresh.Commit();
    EXPECT_EQ(test::ReadText(file), "[Unload]\nD=4\n");
    // The batch object is still alive here: Commit() itself ends the redirection, not the
    // destructor.
    TIniFile(file).WriteString("Unload", "E", "5");
    EXPECT_EQ(test::ReadText(file), "[Unload]\nD=4\nE=5\n") << "after the batch, writes go to the file again";
}
