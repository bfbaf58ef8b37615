#pragma once
// The table page of the one-table export.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class openTableDlgArea;
}

namespace mt::ui {

class TOpenTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenTableDlg(QWidget* parent = nullptr);
    ~TOpenTableDlg() override;
    std::string ClassName() const override { return "TOpenTableDlg"; }

private:
    std::unique_ptr<Ui::openTableDlgArea> ui_;
};

}  // namespace mt::ui
