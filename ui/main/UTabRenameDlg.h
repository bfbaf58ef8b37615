#pragma once
// "Rename Tab Name": shows the current caption and asks for a new one.
#include <QDialog>
#include <memory>

namespace Ui {
class TabRenameDlg;
}

namespace mt::ui {

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    ~TTabRenameDlg() override;

    // Fills both fields with the caption before the dialog is shown.
    void SetCurrentName(const QString& name);
    QString CurrentName() const;
    QString NewName() const;

private:
    std::unique_ptr<::Ui::TabRenameDlg> ui_;
};

}  // namespace mt::ui
