#pragma once
// The table-set page of the many-table exports; it is the first page and has no Back.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class selectSourceDBSchemaDlgArea;
}

namespace mt::ui {

class TSelectSourceDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);
    ~TSelectSourceDBSchemaDlg() override;
    std::string ClassName() const override { return "TSelectSourceDBSchemaDlg"; }

private:
    std::unique_ptr<Ui::selectSourceDBSchemaDlgArea> ui_;
};

}  // namespace mt::ui
