#pragma once
// The item map page of the many-table export to many workbooks or sheets.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class itemMapDlgArea;
}

namespace mt::ui {

class TItemMapDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TItemMapDlg(QWidget* parent = nullptr);
    ~TItemMapDlg() override;
    std::string ClassName() const override { return "TItemMapDlg"; }

private:
    std::unique_ptr<Ui::itemMapDlgArea> ui_;
};

}  // namespace mt::ui
