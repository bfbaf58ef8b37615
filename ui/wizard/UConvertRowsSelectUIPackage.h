/*
 * Groups plain pointers to the run setting controls, so that controllers can reach them without
 * searching the form again. Each pointer is null until Init has looked it up on a form, so Init
 * must come before use. The packages never delete a control: the pointers stay good only while the
 * form's widgets live.
 */
#pragma once
// The run settings of the summary page: which rows, errors to allow and the log file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TConvertRowsSelectUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TConvertRowsSelectUIPackage"; }
    void Init(QWidget* form) override;
    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

class TConvertMiscUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TConvertMiscUIPackage"; }
    void Init(QWidget* form) override;
    QSpinBox* edtErrorsToAllow = nullptr;
    TFileNameEdit* edtLogFile = nullptr;
};

class TLobUnloadSimpleUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TLobUnloadSimpleUIPackage"; }
    void Init(QWidget* form) override;
    QCheckBox* chkExportBlob = nullptr;  // optional
    QCheckBox* chkExportClob = nullptr;  // optional
};

}  // namespace mt::ui
