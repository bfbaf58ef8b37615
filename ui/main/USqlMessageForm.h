#pragma once
// "Sql Message": a message line (red for an error) above the SQL it is about, read-only.
#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace mt::ui {

class TSqlMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);

    void SetSql(const std::string& text);
    void SetMessage(const std::string& text, bool isError);

    std::string Sql() const;
    std::string Message() const;
    bool IsError() const { return isError_; }

private:
    QLabel* lblMessage_;
    QPlainTextEdit* memSql_;
    QPushButton* btnClose_;
    bool isError_ = false;
};

}  // namespace mt::ui
