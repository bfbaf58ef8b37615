#pragma once
// INI files with the behaviour of the Windows profile functions: sections and keys matched without
// case, the first of a repeated section or key counting, values one line each and stored as
// written, existing keys updated where they stand, new keys appended to their section, every other
// line kept. A write that could not read back as written (a line break anywhere, "]" in a section
// name, "=" in a key...) is refused with an exception, and nothing is written.
//
// Each call sees the file as it is: an object keeps the parsed file between calls only while the
// file on disk is unchanged, and each write replaces the file whole through a temporary file,
// except while a TIniFileBatch is open on it: then reads and writes go to the batch's copy in
// memory, written once when it commits. Reading is linear in the file's size: lines are scanned
// once per section asked for, and a section's keys are looked up through an index.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mt {

struct TIniText;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile();
    TIniFile(const TIniFile& other);
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    // Decimal, or hexadecimal with a leading "0x"; anything else gives the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident, std::int32_t def) const;
    // Any integer other than zero reads as true.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

    // Raises when the value holds a line break or is not UTF-8 text, or when the section or key
    // name could not be found again as written; the file is then left as it was.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);  // "1" / "0"

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names in file order
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

protected:
    // Longest value a read returns; longer values are cut.
    std::size_t readLimit_ = 2047;

private:
    // The text to read: the open batch's, else the file's, parsed again only when it changed.
    TIniText& Load() const;
    // Stores a changed text: into the open batch, else into the file.
    void Save(TIniText& text);

    std::string fileName_;
    // The file as last read; a copy of the object starts without it.
    mutable std::unique_ptr<TIniText> cache_;
};

// Gathers every write to one INI file into a single save: many objects writing their keys in
// turn still replace the file once, whole. Without Commit nothing is written.
class TIniFileBatch {
public:
    // fresh: start from an empty file instead of the existing content.
    explicit TIniFileBatch(const std::string& fileName, bool fresh = false);
    ~TIniFileBatch();
    TIniFileBatch(const TIniFileBatch&) = delete;
    TIniFileBatch& operator=(const TIniFileBatch&) = delete;
    void Commit();

private:
    std::string key_;
    std::string fileName_;
};

// The reader of session files and connection settings: reads values of up to 307,200 characters.
class TMyIniFile : public TIniFile {
public:
    explicit TMyIniFile(std::string fileName) : TIniFile(std::move(fileName)) { readLimit_ = 307200; }
};

}  // namespace mt
