#pragma once
// Colours SQL in the editor: keywords, quoted texts, numbers and comments (a comment may span
// lines).
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace mt::ui {

class TSqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TSqlHighlighter(QTextDocument* document);

    // The kinds the highlighter gives a format, for tests: the format at a position of a block.
    enum TKind { skNone, skKeyword, skString, skNumber, skComment };
    static TKind KindAt(const QTextBlock& block, int position);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat keyword_, string_, number_, comment_;
};

}  // namespace mt::ui
