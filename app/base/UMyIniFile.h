#pragma once
// INI files with the behaviour of the Windows profile functions: sections and keys matched without
// case, values one line each and stored as written, existing keys updated where they stand, new
// keys appended to their section, every other line kept. Each call reads the file and each write
// replaces it whole through a temporary file, except while a TIniFileBatch is open on the file:
// then reads and writes go to the batch's copy in memory, written once when it commits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mt {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile() = default;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    // Decimal, or hexadecimal with a leading "0x"; anything else gives the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident, std::int32_t def) const;
    // Any integer other than zero reads as true.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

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

public:
    struct Text {
        std::vector<std::string> lines;
        std::string lineBreak = "\n";
        bool exists = false;
    };

private:
    Text Load() const;
    Text LoadFile() const;
    void Save(const Text& text) const;

    std::string fileName_;
    friend class TIniFileBatch;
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
