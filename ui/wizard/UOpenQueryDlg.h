#pragma once
// The query page of the query export.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class openQueryDlgArea;
}

namespace mt::ui {

class TOpenQueryDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenQueryDlg(QWidget* parent = nullptr);
    ~TOpenQueryDlg() override;
    std::string ClassName() const override { return "TOpenQueryDlg"; }

private:
    std::unique_ptr<Ui::openQueryDlgArea> ui_;
};

}  // namespace mt::ui
