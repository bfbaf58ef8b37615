/*
 * Groups the run page's controls into packages that controllers can use without knowing the form.
 * Init fills each package from a form, and the larger packages pass the same form on to the
 * smaller ones they hold. The variant for several items reports either through a grid or through a
 * second progress bar, depending on what the form contains.
 */
#pragma once
// The controls of the run page: the progress of the item, and for sets the progress of the whole.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "ui/wizard/UItemMapUIPackage.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

// The pointers are null until Init runs. They refer to widgets the package does not delete, so
// they must not be used after the form is gone.
class TOutputUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TOutputUIPackage"; }
    void Init(QWidget* form) override;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TConvertExecuteUIPackage"; }
    void Init(QWidget* form) override;
    TOutputUIPackage output;
    QPushButton* btnView = nullptr;
};

class TGridBatchOutputUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TGridBatchOutputUIPackage"; }
    void Init(QWidget* form) override { grdTables = Find<QTableWidget>(form, "grdTables"); }
    // Only stores the positions for later readers; Init does not use them.
    void SetColumnConfig(const TItemMapColumnConfig& columns) { columns_ = columns; }
    const TItemMapColumnConfig& ColumnConfig() const { return columns_; }
    QTableWidget* grdTables = nullptr;

private:
    TItemMapColumnConfig columns_;
};

class TProgressBatchOutputUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TProgressBatchOutputUIPackage"; }
    void Init(QWidget* form) override;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;
};

// Adds the output for the whole set to the inherited controls of the single item. Both accessors
// return null before Init, and Init on a form creates just one of the two, so callers must test
// which one they have.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    std::string ClassName() const override { return "TNItemConvertExecuteUIPackage"; }
    // The grid's positions, for a run page that shows the items in a grid.
    void SetColumnConfig(const TItemMapColumnConfig& columns) { columns_ = columns; }
    void Init(QWidget* form) override;
    TGridBatchOutputUIPackage* GridOutput() const { return grid_.get(); }
    TProgressBatchOutputUIPackage* ProgressOutput() const { return progress_.get(); }

private:
    // Held here because the grid package does not exist until Init creates it.
    TItemMapColumnConfig columns_;
    std::unique_ptr<TGridBatchOutputUIPackage> grid_;
    std::unique_ptr<TProgressBatchOutputUIPackage> progress_;
};

}  // namespace mt::ui
