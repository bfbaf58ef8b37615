#pragma once
// The SQL window: an editor with SQL colouring, the rows of the last run in an editable grid (or
// the rows it changed in a message area), and a status line. A run happens on a thread of its
// own, so the window stays responsive and Stop interrupts it; rows are read in blocks as the grid
// scrolls, never all at once.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/UDefinedValuesParser.h"
#include "ui/main/USqlRunner.h"

class QAction;
class QPlainTextEdit;
class QToolBar;

namespace Ui {
class SqlForm;
}

namespace mt {
class TDBObjectFactory;
}

namespace mt::ui {

class TPanDBGrid;
class TQueryResultModel;
class TSqlHighlighter;
class TSqlMruList;
class TTextViewForm;

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
    // Puts the file's text into the editor; raises when it cannot be read.
    void LoadSqlFile(const std::string& fileName);
    void SetSqlText(const std::string& sql);
    std::string SqlText() const;
    // Saves the editor's text (nothing when it is empty) and says so.
    void SaveSqlFile(const std::string& fileName);

    // Starts a run of the selection, or of the whole text; runFinished follows.
    void Run();
    bool IsRunning() const;
    // Interrupts the running statement; with wait, returns once it has ended.
    void StopExecute(bool wait = false);
    // The navigator's Post: writes the grid's cached changes.
    void Post();

    const std::string& FileName() const { return fileName_; }
    // The editor holds text typed since it was loaded, saved or set.
    bool IsModified() const;
    // Asks Save / Discard / Cancel when the text is unsaved; false when the window must stay.
    bool CanClose();
    // The message area's lines, or empty while the grid shows the result.
    QString MessageText() const;
    QString StatusText() const;
    TQueryResultModel& Result() const { return *model_; }
    TPanDBGrid& Grid() const;
    QPlainTextEdit& Editor() const;

signals:
    void runFinished();
    // The status line changed (rows counted or read, a run ended).
    void statusChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    QToolBar* CreateNavigator();
    void AddMessage(const QString& text, bool error);
    void ShowMessages();
    void Finish(TSqlRunOutcome outcome);
    void ShowStatus();
    static QString StatementLine(std::size_t number, const TSqlStatementOutcome& statement);
    void SetRunning(bool running);
    void UpdateNavigator();
    void ShowLargeValue(const QModelIndex& index);
    void HighlightBrackets();
    QString ChooseSqlFile(bool save);

    std::unique_ptr<::Ui::SqlForm> ui_;
    TDBObjectFactory* factory_ = nullptr;
    std::string fileName_;
    TSqlHighlighter* highlighter_;
    TQueryResultModel* model_;
    QString elapsed_;  // seconds the last run took
    QToolBar* navigator_;
    QAction* actRun_ = nullptr;
    QAction* actStop_ = nullptr;
    std::unique_ptr<TSqlMruList> mruList_;
    std::unique_ptr<TTextViewForm> textView_;
    TDefinedValuesParser parser_;
    TSqlRunner runner_;
    bool running_ = false;
    bool countRecords_ = false;
    std::vector<std::pair<QString, bool>> messages_;  // line, in red
    QElapsedTimer started_;
};

// The value typed into "Set Value" for a macro of the SQL text; empty when cancelled.
std::string AskValue(const std::string& name);

}  // namespace mt::ui
