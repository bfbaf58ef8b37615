#pragma once
// The controls that choose a set of tables: the schema part and the item list.
#include <QPushButton>
#include <QTableWidget>

#include "ui/wizard/UTableSourceUIPackage.h"

namespace mt::ui {

class TSourceItemsUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TSourceItemsUIPackage"; }
    void Init(QWidget* form) override;
    QTableWidget* grdItems = nullptr;  // grdTableList, else grdCollectionList; optional
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

class TSchemaChoiceUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TSchemaChoiceUIPackage"; }
    void Init(QWidget* form) override {
        schema.Init(form);
        items.Init(form);
    }
    TSourceSchemaUIPackage schema;
    TSourceItemsUIPackage items;
};

}  // namespace mt::ui
