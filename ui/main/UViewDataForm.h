#pragma once
// "View Data": a table's rows in a modal window, read in small blocks as the grid scrolls, with
// the record count from a count statement; both on a reading thread, which Stop and Esc end.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class ViewDataForm;
}

namespace mt {
class TDBObjectFactory;
}

namespace mt::ui {

class TPanDBGrid;
class TQueryResultModel;

class TViewDataForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFetchRows = 50;

    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
    // Opens the statement and shows the rows modally; raises the database's message when the
    // statement fails.
    bool ShowData(const std::string& statement);
    // Opens the statement without showing the window (ShowData's first half).
    void OpenData(const std::string& statement);

    QString RecordCountText() const;
    // Esc stops rows being read first, and closes the window only when none are.
    void reject() override;
    TQueryResultModel& Result() const { return *model_; }
    TPanDBGrid& Grid() const;

private:
    TDBObjectFactory* factory_ = nullptr;
    TQueryResultModel* model_;
    std::unique_ptr<::Ui::ViewDataForm> ui_;
    bool showCount_ = false;  // the record count is shown once known
};

// Shows the rows of a statement over the program's source database.
void ShowDataViewer(QWidget* parent, const std::string& statement);

}  // namespace mt::ui
