#include "ui/main/USqlHighlighter.h"

#include <QSet>
#include <QTextBlock>
#include <QTextLayout>

namespace mt::ui {

namespace {

// SQLite's keywords (as sqlite3_keyword_name lists them) and the common type names.
const QSet<QString>& Keywords() {
    // The words are upper case because the lookup upper-cases its text. Each piece of the list but
    // the last ends in a space; without it BY and CASCADE would merge into one word.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        const char* list =
            "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN BETWEEN BY "
            "CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS CURRENT CURRENT_DATE "
            "CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP "
            "EACH ELSE END ESCAPE EXCEPT EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN "
            "FROM FULL GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER "
            "INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH MATERIALIZED NATURAL NO "
            "NOT NOTHING NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER PARTITION PLAN PRAGMA PRECEDING "
            "PRIMARY QUERY RAISE RANGE RECURSIVE REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT "
            "RETURNING RIGHT ROLLBACK ROW ROWS SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION "
            "TRIGGER UNBOUNDED UNION UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH WITHOUT "
            "INTEGER INT REAL TEXT BLOB NUMERIC VARCHAR CHAR DATE DATETIME BOOLEAN DOUBLE FLOAT DEFINE";
        for (const QString& w : QString(list).split(' ')) set.insert(w);
        return set;
    }();
    return words;
}

// Qt highlights the next block again when this value changes, so opening a comment recolours the
// lines below it.
enum TState { stNormal = 0, stComment = 1 };

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    keyword_.setForeground(QColor(0, 0, 160));
    keyword_.setFontWeight(QFont::Bold);
    string_.setForeground(QColor(163, 21, 21));
    number_.setForeground(QColor(9, 134, 88));
    comment_.setForeground(QColor(0, 128, 0));
    comment_.setFontItalic(true);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    if (previousBlockState() == stComment) {
        const int end = text.indexOf("*/");
        const int stop = end < 0 ? n : end + 2;
        setFormat(0, stop, comment_);
        if (end < 0) {
            setCurrentBlockState(stComment);
            return;
        }
        i = stop;
    }
    // Set before the scan, so the early return for a -- comment leaves the next line normal.
    setCurrentBlockState(stNormal);
    while (i < n) {
        const QChar c = text[i];
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            setFormat(i, n - i, comment_);
            return;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const int end = text.indexOf("*/", i + 2);
            if (end < 0) {
                setFormat(i, n - i, comment_);
                setCurrentBlockState(stComment);
                return;
            }
            setFormat(i, end + 2 - i, comment_);
            i = end + 2;
        } else if (c == '\'') {
            // A doubled quote stays inside the text.
            int j = i + 1;
            while (j < n && !(text[j] == '\'' && (j + 1 >= n || text[j + 1] != '\''))) j += text[j] == '\'' ? 2 : 1;
            // For 'a''b' j steps from 2 to 4 over the doubled quote and stops at 5, so six
            // characters are coloured. In an unclosed text j reaches n, and min keeps the length
            // inside the line.
            setFormat(i, std::min(j + 1, n) - i, string_);
            i = j + 1;
        } else if (c == '"' || c == '[' || c == '`') {
            // Quoted names are names, never keywords.
            const QChar close = c == '[' ? QChar(']') : c;
            const int end = text.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            // A sign belongs to the number only right after e or E: 1e-3 is one number, while 1-3
            // ends at the minus.
            while (j < n && (text[j].isLetterOrNumber() || text[j] == '.' ||
                             ((text[j] == '+' || text[j] == '-') && (text[j - 1] == 'e' || text[j - 1] == 'E'))))
                ++j;
            setFormat(i, j - i, number_);
            i = j;
        } else if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == '_' || text[j] == '$')) ++j;
            if (Keywords().contains(text.mid(i, j - i).toUpper())) setFormat(i, j - i, keyword_);
            i = j;
        } else {
            ++i;
        }
    }
}

// Tells the kinds apart by the looks set in the constructor, so a format changed there must be
// changed here too. Ranges are half open: start 0 and length 6 cover positions 0 to 5.
TSqlHighlighter::TKind TSqlHighlighter::KindAt(const QTextBlock& block, int position) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (position < r.start || position >= r.start + r.length) continue;
        if (r.format.fontItalic()) return skComment;
        if (r.format.fontWeight() == QFont::Bold) return skKeyword;
        if (r.format.foreground().color() == QColor(163, 21, 21)) return skString;
        if (r.format.foreground().color() == QColor(9, 134, 88)) return skNumber;
    }
    return skNone;
}

}  // namespace mt::ui
