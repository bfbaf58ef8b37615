#pragma once
// The item map area of the many-to-many wizard: the table grid and its column positions.
#include <QPushButton>
#include <QTableWidget>

#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

// Where the run page finds each item's name, result, row count and destination in the grid.
struct TItemMapColumnConfig {
    int sourceItem = 1;
    int destItem = 2;
    int result = 4;
    int rows = 5;
};

class TItemMapUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TItemMapUIPackage"; }
    void Init(QWidget* form) override;
    const TItemMapColumnConfig& ColumnConfig() const { return columns_; }
    QTableWidget* grdTables = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;

private:
    TItemMapColumnConfig columns_;
};

class TNullItemMapUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TNullItemMapUIPackage"; }
    void Init(QWidget*) override {}
};

}  // namespace mt::ui
