/*
 * Turns a table description into SQL text and runs it, leaving what differs between databases to
 * virtual methods and a helper object. Build settles the final column names first, writes the
 * create statement under those names, then passes the key columns on to BuildIndexStatements. Both
 * leave their text in members that GetPreview and Execute read, so a preview needs a Build before
 * it, while Execute builds anew by itself. Cleaning and checking names is separate work: it
 * touches none of that state, and Build does not call it.
 */
#include "db/UTableCreator.h"

#include <algorithm>
#include <random>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/UDBHelper.h"
#include "db/UUniSqlExecutor.h"

namespace mt {

namespace {

const char* const kQuoteChars[] = {"\"", "[", "]"};
const char* const kForbiddenChars[] = {"(", ")", "'", "#", "$"};
const char* const kSeparators[] = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
const char* const kWideBrackets[] = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // （ ）
const char* const kCrLf = "\r\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string RemoveAll(std::string text, const std::string& part) { return ReplaceAll(std::move(text), part, ""); }

// Length and cut in characters, so that a UTF-8 name is never cut inside a character.
std::size_t CharCount(const std::string& s) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: "é" takes two bytes and counts once.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string CutChars(const std::string& s, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The cut falls on the first byte of the character after the limit: with limit 2, "abc"
        // stops at index 2 and gives "ab".
        if ((s[i] & 0xC0) != 0x80 && chars++ == limit) return s.substr(0, i);
    }
    return s;
}

bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    // The rest after the last separator is a part too, so the result has at least one element: ""
    // gives one empty part, "a,,b" gives three.
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

// Defined here because the header only declares TDBHelper, and the unique_ptr needs the complete
// type to delete it.
TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    // The order matters: the helper must exist before ClobTypeName is asked, and FillDataTypes
    // must set defaultType_ before typeChoices_ copies it.
    helper_ = CreateHelper();
    FillDataTypes();
    FillLargeObjectTypes();
    typeChoices_ = {LowerCase(defaultType_), LowerCase(helper_->ClobTypeName())};
    // The configured type replaces the default last, so typeChoices_ still offers the database's
    // own default type.
    if (!AppConfig().defaultFieldType.empty()) defaultType_ = AppConfig().defaultFieldType;
}

std::string TTableCreator::GetTableName() const { return helper_->QualifiedName(info_->schema, info_->tableName); }

// Quote and forbidden characters are deleted, while separators and wide brackets become
// underscores: "Unit Price(#)" gives "Unit_Price". The dotted step has to come before the
// separators are replaced, since it needs the dots.
std::string TTableCreator::CleanName(const std::string& text, int limit, bool dottedColumn) const {
    std::string name = Trim(text);
    for (const char* q : kQuoteChars) name = RemoveAll(name, q);
    for (const char* f : kForbiddenChars) name = RemoveAll(name, f);
    if (dottedColumn) {
        // "Customers.Customer" and "dbo.Customers.Customer" name the column "Customer".
        const std::vector<std::string> parts = SplitText(name, '.');
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const std::string& part = parts[i];
            const std::string& next = parts[i + 1];
            if (part == next + "s") {
                const std::size_t at = name.find(part + ".");
                if (at != std::string::npos) name = name.substr(at + part.size() + 1);
            } else if (const std::size_t dash = part.find('-'); dash != std::string::npos) {
                // A part whose text after the dash begins the next part loses that text:
                // "Order-Cust.Customer" becomes "Order.Customer", and later "Order_Customer".
                if (next.rfind(part.substr(dash + 1), 0) == 0) {
                    const std::size_t at = name.find(part);
                    if (at != std::string::npos) name.replace(at, part.size(), part.substr(0, dash));
                }
            }
        }
    }
    for (const char* s : kSeparators) name = ReplaceAll(name, s, "_");
    for (const char* w : kWideBrackets) name = ReplaceAll(name, w, "_");
    // The cut comes after the replacements, which change the length. FinishName runs after the
    // cut, so an override that lengthens the name must keep to the limit itself.
    return FinishName(CutChars(name, static_cast<std::size_t>(limit)));
}

std::string TTableCreator::CleanTableName(const std::string& text) const {
    return CleanName(text, MaxTableNameLength(), false);
}

std::string TTableCreator::CleanFieldName(const std::string& text) const {
    return CleanName(text, MaxFieldNameLength(), true);
}

std::string TTableCreator::CheckName(const std::string& what, const std::string& name, int limit) const {
    if (CharCount(name) > static_cast<std::size_t>(limit))
        return what + " length can not > " + std::to_string(limit) + ".";
    // Collects each offending character or tag once, however often it occurs, so that one message
    // names them all.
    std::string found;
    for (const char* f : kForbiddenChars)
        if (Contains(name, f)) found += std::string(f) + " ";
    for (const char* s : kSeparators)
        if (Contains(name, s)) found += std::string(s) + " ";
    if (found.empty()) return {};
    return what + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName("Table Name", name, MaxTableNameLength());
}
std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName("Field Name", name, MaxFieldNameLength());
}
std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName("Index Name", name, MaxFieldNameLength());
}

void TTableCreator::Build() {
    if (!info_) throw Exception("TTableCreator.Build: no table info");
    const TTableInfo& info = *info_;
    // Keys are not null; so is the one column of a single-column unique index. The user's own
    // not-null choices stay.
    TNameValueList notNull = info.notNull;
    // "-1" stands for yes in these lists, but a key column is recognised by any non-empty value in
    // primaryKey.
    for (const auto& column : info.columnNames)
        if (!info.primaryKey.Value(column).empty()) notNull.SetValue(column, "-1");
    for (const auto& [index, columns] : info.indexColumns.Items()) {
        const std::vector<std::string> parts = SplitText(columns, ',');
        if (parts.size() == 1 && SameText(info.uniqueness.Value(index), "UNIQUE")) notNull.SetValue(parts[0], "-1");
    }

    // Unique column names, compared without case.
    const std::size_t limit = static_cast<std::size_t>(MaxFieldNameLength());
    columnNames_.clear();
    for (const auto& column : info.columnNames) {
        std::string name = CutChars(column, limit);
        if (ContainsNoCase(columnNames_, name)) {
            if (CharCount(name) == limit) name = CutChars(name, limit - 2);
            // The search starts at 2 and skips suffixed names already taken: "Name", "name",
            // "NAME" become "Name", "name_2", "NAME_3". A name that fills the limit has just lost
            // two characters to make room for a one-digit suffix.
            int k = 2;
            while (ContainsNoCase(columnNames_, name + "_" + std::to_string(k))) ++k;
            name += "_" + std::to_string(k);
        }
        columnNames_.push_back(name);
    }

    std::string sql = "create table " + GetTableName() + " (" + kCrLf;
    std::string keyList;
    std::vector<std::string> keyColumns;
    for (const auto& name : columnNames_) {
        // Types, defaults and marks are looked up under the final name. A renamed column therefore
        // takes the default type and no marks, unless the lists hold an entry for the new name.
        std::string type = info.columnTypes.Value(name);
        if (type.empty()) type = defaultType_;
        const std::string defaultText = Trim(info.defaults.Value(name));
        std::string line = helper_->QuoteName(name) + " " + MapType(type);
        if (!defaultText.empty()) line += GetDefaultClause(defaultText);
        if (notNull.Value(name) == "-1") line += " not null ";
        if (info.autoIncrement.Value(name) == "-1") line += GetAutoIncrementClause();
        sql += line + "," + kCrLf;
        if (!info.primaryKey.Value(name).empty()) {
            keyList += helper_->QuoteName(name) + ",";
            keyColumns.push_back(name);
        }
    }
    // An auto-increment clause may already declare the key, as the SQLite one does. SQLite refuses
    // a second primary key in one table, so the constraint is added only when the text has none
    // yet.
    if (!keyList.empty() && !Contains(UpperCase(sql), "PRIMARY KEY")) {
        keyList.pop_back();
        std::string table = RemoveAll(info.tableName, " ");
        table = ReplaceAll(table, "-", "_");
        // The comma after the last column stays, because the constraint follows it as one more
        // list entry. The table "Order Items-old" gives the name "pk_OrderItems_old".
        sql += "CONSTRAINT " + helper_->QuoteName(CutChars("pk_" + table, limit)) + " PRIMARY KEY(" + keyList + ")";
    } else {
        // Nothing follows the last column here, so its comma must go. Trim first removes the line
        // break that hides it.
        sql = Trim(sql);
        if (!sql.empty() && sql.back() == ',') sql.pop_back();
    }
    sql += std::string(kCrLf) + ")" + GetTableSuffix();
    createStatement_ = sql;
    BuildIndexStatements(keyColumns);
}

void TTableCreator::BuildIndexStatements(const std::vector<std::string>& keyColumns) {
    const TTableInfo& info = *info_;
    const std::size_t limit = static_cast<std::size_t>(MaxFieldNameLength());
    indexStatements_.clear();
    std::vector<std::string> used;
    static std::mt19937 random(std::random_device{}());
    for (const auto& [index, columns] : info.indexColumns.Items()) {
        // The parts are not trimmed, so the list must come without blanks around its names, as
        // NormalizeColumnList leaves it.
        const std::vector<std::string> parts = SplitText(columns, ',');
        // An index that shares even one column with the primary key is left out.
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const std::string& c) { return ContainsNoCase(keyColumns, c); }))
            continue;
        std::string name = index;
        const std::string& table = info.tableName;
        const bool endsWithTable =
            name.size() >= table.size() && SameText(name.substr(name.size() - table.size()), table);
        // Where index names are shared by the whole database, as in SQLite, the table name keeps
        // them apart: "idx" on "Orders" becomes "idx_Orders", while "idx_orders" stays as it is.
        if (!IndexNamesPerTable() && !endsWithTable) name += "_" + table;
        name = CutChars(RemoveAll(name, " "), limit);
        name = ReplaceAll(name, ".", "_");
        // A name already used in this build trades its last three bytes for an underscore and a
        // random number below 100, for example "idx_name" for "idx_n_42", so it never grows past
        // the limit. The new name is tested again.
        while (name.size() > 3 && ContainsNoCase(used, name))
            name = name.substr(0, name.size() - 3) + "_" + std::to_string(random() % 100);
        used.push_back(name);
        std::vector<std::string> quoted;
        for (const auto& c : parts) quoted.push_back(helper_->QuoteName(c));
        const bool unique = SameText(info.uniqueness.Value(index), "UNIQUE");
        indexStatements_.push_back("create " + std::string(unique ? "unique " : "") + "index " +
                                   helper_->QuoteName(name) + " on " + GetTableName() + " (" + JoinText(quoted, ",") +
                                   ")");
    }
}

bool TTableCreator::Execute() {
    Build();
    // The hook runs after Build, so it can already read the finished statements.
    BeforeExecute();
    if (!executor_) throw Exception("TTableCreator.Execute: no SQL executor");
    bool ok = executor_->Execute(createStatement_);
    if (!ok) return false;
    // The indexes come after the table they refer to. AfterExecute is reached only when every
    // statement has succeeded.
    for (const auto& statement : indexStatements_) {
        ok = executor_->Execute(statement);
        if (!ok) return false;
    }
    AfterExecute();
    return ok;
}

// Shows what the last Build left. The create statement ends with a line break, and further breaks
// stand only between index statements.
std::string TTableCreator::GetPreview() const {
    std::string text = createStatement_ + kCrLf;
    for (std::size_t i = 0; i < indexStatements_.size(); ++i) {
        if (i) text += kCrLf;
        text += indexStatements_[i];
    }
    return text;
}

TSqliteTableCreator::TSqliteTableCreator() { Initialize(); }

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateHelper() { return std::make_unique<TSqliteDBHelper>(); }

// Every default is written as quoted text, numbers included: 0 gives DEFAULT '0' and O'Brien gives
// DEFAULT 'O''Brien'.
std::string TSqliteTableCreator::GetDefaultClause(const std::string& defaultText) const {
    // The text is a string literal: a quote in it must not end the literal.
    return " DEFAULT '" + ReplaceAll(defaultText, "'", "''") + "' ";
}

void TSqliteTableCreator::FillDataTypes() {
    dataTypes_ = {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE",  "DATETIME", "NUMERIC",
                  "INTEGER",       "BOOLEAN",      "REAL",       "TEXT",      "NTEXT", "BLOB",     "CLOB"};
    defaultType_ = "NVARCHAR(255)";
}

// TTableDesign::Check refuses a primary key on these types, comparing the whole type text without
// case.
void TSqliteTableCreator::FillLargeObjectTypes() { largeObjectTypes_ = {"BLOB", "CLOB", "TEXT", "NTEXT"}; }

}  // namespace mt
