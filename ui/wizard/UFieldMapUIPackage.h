/*
 * Holds pointers to the widgets of a column map and of a preview grid. They stay null until Init
 * looks them up by object name in the given form, so Init has to run before they are used.
 */
#pragma once
// The column map of the destination pages.
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TFieldMapUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TFieldMapUIPackage"; }
    void Init(QWidget* form) override;
    QCheckBox* cbMapColumns = nullptr;  // optional
    QTableWidget* grdFields = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

class TGridPreviewUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TGridPreviewUIPackage"; }
    void Init(QWidget* form) override { grdPreview = Find<QTableWidget>(form, "grdPreview"); }
    QTableWidget* grdPreview = nullptr;
};

}  // namespace mt::ui
