#pragma once
// The SQLite logon dialog: the file, its password and the Unicode choice. With a password the
// connection tries the encryption schemes in turn (db/USqliteConnection.h).
#include <memory>

#include "ui/main/UDBLogonForm.h"

namespace Ui {
class SqliteLogonForm;
}

namespace mt::ui {

class TSqliteLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    explicit TSqliteLogonForm(QWidget* parent = nullptr);
    ~TSqliteLogonForm() override;
    std::string ClassName() const override { return "TSqliteLogonForm"; }
    void ProposeDatabase(const std::string& file) override;

protected:
    void AfterSetConnection() override;
    void Connect() override;
    bool CheckInput() override;
    std::string GetFailureDetail() const override;
    void FillFromOption(TDBLogonOption& option) override;
    void FillOption(TDBLogonOption& option) override;
    void changeEvent(QEvent* event) override;

private slots:
    void BrowseClicked();

private:
    void FitFileField();

    std::unique_ptr<::Ui::SqliteLogonForm> ui_;
};

// Registers "USqliteLogonForm.TSqliteLogonForm", the dialog the Sqlite logon object creates by name.
void RegisterLogonFormClasses();

}  // namespace mt::ui
