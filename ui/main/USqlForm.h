#pragma once
// The SQL window: an editor, the rows of the last statement and a message area. Rows are read
// from the open statement in blocks as the grid scrolls, never all at once.
#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace mt {
class TDBObjectFactory;
class TSqliteQuery;
}  // namespace mt

namespace mt::ui {

// Rows of an open query, read kBlockSize at a time on demand.
class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 256;

    explicit TQueryResultModel(QObject* parent = nullptr);
    ~TQueryResultModel() override;

    // Takes an opened query (positioned on its first row) and reads the first block.
    void SetQuery(std::unique_ptr<TSqliteQuery> query);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // Reading a row failed; no more rows are read.
    void fetchFailed(const QString& message);

private:
    std::unique_ptr<TSqliteQuery> query_;
    QStringList headers_;
    std::vector<std::vector<QString>> rows_;
};

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
    // Puts the file's text into the editor; raises when it cannot be read.
    void LoadFromFile(const std::string& fileName);
    void SetStatement(const std::string& sql);
    std::string Statement() const;
    // Runs the editor's statement; rows go to the grid, errors to the message area.
    void Run();

    const std::string& FileName() const { return fileName_; }
    QString MessageText() const;
    TQueryResultModel& Result() const { return *model_; }

private:
    void ShowMessage(const QString& text);

    TDBObjectFactory* factory_ = nullptr;
    std::string fileName_;
    QPlainTextEdit* edtSql_;
    QTableView* grdResult_;
    QLabel* lblMessage_;
    TQueryResultModel* model_;
};

}  // namespace mt::ui
