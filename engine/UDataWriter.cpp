/*
 * Writes rows to text files and keeps failed source rows in a file of their own. SetFileName fixes
 * the target path; OpenFile then creates the folders, moves an old file aside and picks the
 * encoding that WriteText uses for all text after it. TTxtWriter gathers one row in line_ between
 * NewRecord and Write, and SetValue simply appends, so columns must arrive in ascending order.
 * TBadFileCreator drives a TTxtWriter of its own, opens it at the first failed row, and logs write
 * and close errors instead of passing them on.
 */
#include "engine/UDataWriter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "engine/UDataReader.h"
#include "engine/UValueRules.h"

namespace mt {

namespace fs = std::filesystem;

void TFileWriter::InitBySourceTableStruct(const TTableStruct& s) {
    tableName_ = s.table;
    // The columns being converted, in their order: the selected ones.
    const std::vector<std::string>& names = s.selectedFields.empty() ? s.fieldNames : s.selectedFields;
    // Columns set earlier through SetColumns stay, so the target may use other names than the
    // source. Both lists are indexed by the same column number.
    if (columns_.empty()) columns_ = names;
    sourceColumns_ = names;
    sourceTypes_ = s.fieldTypes;
}

void TFileWriter::SetFileName(const std::string& name) {
    fileName_ = name;
    // Expanded once here, so the folder check, the opening and the error messages all use one name
    // even if the clock moves on.
    actualFileName_ = ExpandDatePlaceholders(name);
}

void TFileWriter::EnsureFolder() const {
    const fs::path folder = fs::path(actualFileName_).parent_path();
    if (folder.empty()) return;
    fs::path current;
    // create_directory makes a single level, so "a/b/c.txt" needs "a" first and then "a/b". If the
    // folder appears between the two calls, create_directory returns false without an error code
    // and the loop goes on.
    for (const auto& part : folder) {
        current /= part;
        std::error_code ec;
        if (!fs::exists(current, ec) && !fs::create_directory(current, ec) && ec)
            throw Exception("Cannot create \"" + current.string() + "\"");
    }
}

// Goes from position to name to type, because sourceTypes_ lists the table's fields while
// sourceColumns_ may be only a selection of them. A bad index or an unlisted name gives ftUnknown,
// which TTxtWriter::SetValue quotes like text.
TFieldType TFileWriter::SourceColumnType(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= sourceColumns_.size()) return TFieldType::ftUnknown;
    for (const auto& [n, t] : sourceTypes_)
        if (SameText(n, sourceColumns_[static_cast<std::size_t>(i)])) return t;
    return TFieldType::ftUnknown;
}

TFlatFileWriter::~TFlatFileWriter() {
    if (file_) std::fclose(file_);
}

void TFlatFileWriter::OpenFile() {
    EnsureFolder();
    const std::string& name = actualFileName_;
    std::error_code ec;
    if (fs::exists(name, ec)) {
        const std::string bak = name + ".bak";
        fs::remove(bak, ec);
        // This call overwrites ec, so only a failed rename stops the opening. One earlier version
        // is kept.
        fs::rename(name, bak, ec);
        if (ec) throw EInOutError(ec.value(), name);
    }
    file_ = std::fopen(name.c_str(), "wb");
    if (!file_) throw EInOutError(errno, name);
    const std::string& e = encoding_;
    if (e == "UTF-8 + BOM") {
        enc_ = Enc::Utf8;
        std::fwrite("\xEF\xBB\xBF", 1, 3, file_);
    } else if (e == "Unicode") {
        enc_ = Enc::Utf16LE;
        std::fwrite("\xFF\xFE", 1, 2, file_);
    } else if (e == "Unicode Big Endian") {
        enc_ = Enc::Utf16BE;
        std::fwrite("\xFE\xFF", 1, 2, file_);
    } else if (e == "ANSI" || e.find("UTF-8") != std::string::npos) {
        enc_ = Enc::Utf8;  // the system code page here is UTF-8
    } else {
        // Unlike "Unicode", this fallback writes no byte order mark.
        enc_ = Enc::Utf16LE;
    }
}

void TFlatFileWriter::CloseFile() {
    if (!file_) return;
    const int rc = std::fclose(file_);
    // Cleared before the check, so the destructor does not close the same handle again after the
    // throw. Buffered data is flushed by fclose, so a full disk may show up only here.
    file_ = nullptr;
    if (rc != 0) throw EInOutError(errno, actualFileName_);
}

void TFlatFileWriter::WriteText(const std::string& utf8) {
    if (!file_) throw Exception("File is not open: " + actualFileName_);
    std::string out;
    if (enc_ == Enc::Utf8) {
        out = utf8;
    } else {
        out.reserve(utf8.size() * 2);
        auto unit = [&](char16_t u) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            if (enc_ == Enc::Utf16LE) {
                out += lo;
                out += hi;
            } else {
                out += hi;
                out += lo;
            }
        };
        for (char32_t cp : Utf8ToCodePoints(utf8)) {
            if (cp >= 0x10000) {
                // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which
                // gives 0xD83D and 0xDE00.
                cp -= 0x10000;
                unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
                unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                unit(static_cast<char16_t>(cp));
            }
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) throw EInOutError(errno, actualFileName_);
}

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!header) return;
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        line += quote + columns_[i] + quote;
        if (i + 1 < columns_.size() || trailingSeparator) line += separator;
    }
    WriteText(line + "\r\n");
}

void TTxtWriter::SetValue(int i, const std::string& text) {
    using enum TFieldType;
    const TFieldType t = SourceColumnType(i);
    const bool numeric = t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftWord || t == ftShortint ||
                         t == ftByte || t == ftAutoInc || t == ftFloat || t == ftCurrency || t == ftBCD;
    if (!quoteAll && numeric) {
        line_ += text;
    } else {
        // A double quote inside the value is doubled so that it does not end the field: 5" pipe
        // becomes 5"" pipe.
        std::string v = quote == '"' ? ReplaceAll(text, "\"", "\"\"") : text;
        if (flattenLineBreaks) {
            // CR turns into a space and LF is dropped, so a CR LF pair leaves exactly one space
            // and the record stays on one line.
            for (char& c : v)
                if (c == '\r') c = ' ';
            v.erase(std::remove(v.begin(), v.end(), '\n'), v.end());
        }
        line_ += quote;
        line_ += v;
        line_ += quote;
    }
    if (static_cast<std::size_t>(i) + 1 < columns_.size() || trailingSeparator) line_ += separator;
}

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) { writer_->SetEncoding("UTF-8 + BOM"); }
TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::Init(TDataReader* reader) {
    reader_ = reader;
    fileName_ = reader->BadFileName();
    writer_->separator = ",";
    writer_->quote = '"';
    writer_->header = reader->HasHeader();
    columnCount_ = reader->ColumnCount();
    std::vector<std::string> names;
    for (int i = 0; i < columnCount_; ++i) names.push_back(reader->ColumnName(i));
    // The same names serve as target and source columns. No types are passed, and quoteAll keeps
    // its default, so every value is quoted.
    writer_->SetColumns(names);
    writer_->SetSourceColumns(names);
}

void TBadFileCreator::WriteBadRecord() {
    if (!open_) {
        try {
            written_ = false;
            // Append mode tests whether the path can be written without emptying a file that is
            // already there.
            std::FILE* probe = std::fopen(fileName_.c_str(), "ab");
            if (probe) {
                std::fclose(probe);
            } else {
                const fs::path dir = fs::path(GetMyDocumentsDir()) / kProductName;
                fs::create_directories(dir);
                // The new path replaces the old one, so FileName and Finish refer to the file
                // really written.
                fileName_ = (dir / fs::path(fileName_).filename()).string();
            }
            writer_->SetFileName(fileName_);
            writer_->BeforeWork();
            open_ = true;
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("Create bad file error: ") + e.what());
            // open_ is still false, so the next failed row tries to open the file again.
            return;
        }
    }
    try {
        writer_->NewRecord();
        for (int i = 0; i < columnCount_; ++i) writer_->SetValue(i, reader_->Value(i));
        writer_->Write();
        written_ = true;
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("Write bad file error: ") + e.what());
    }
}

void TBadFileCreator::Finish() {
    if (open_) {
        try {
            writer_->AfterWork();
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("Close bad file error: ") + e.what());
        }
        open_ = false;
    }
    // Runs after the close above and removes a file that received no row.
    if (!written_ && !fileName_.empty()) {
        std::error_code ec;
        fs::remove(fileName_, ec);
    }
}

}  // namespace mt
