#pragma once
// The controls of a table source: the schema part and the table part.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TSourceSchemaUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TSourceSchemaUIPackage"; }
    void Init(QWidget* form) override;
    QLabel* lblSourceSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
};

class TSourceTableUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TSourceTableUIPackage"; }
    void Init(QWidget* form) override;
    QLabel* lblSourceTable = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    QPushButton* btnShowSourceTableData = nullptr;  // optional
};

class TTableSourceUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TTableSourceUIPackage"; }
    void Init(QWidget* form) override;
    // Pages of a set kind only show the table they work on.
    void SetSetType(const std::string& setType) { setType_ = setType; }
    TSourceSchemaUIPackage schema;
    TSourceTableUIPackage table;

private:
    std::string setType_ = "SetType1To1";
};

}  // namespace mt::ui
