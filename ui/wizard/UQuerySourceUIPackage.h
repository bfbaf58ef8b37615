/*
 * Gives typed access to a query page's controls. The pointers are null until Init has looked them
 * up in a form, which must outlive their use.
 */
#pragma once
// The controls of a query source.
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TSourceQueryUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TSourceQueryUIPackage"; }
    void Init(QWidget* form) override;
    QPlainTextEdit* edtSql = nullptr;
    // Test this and btnRun for null before use, even after Init.
    QPushButton* btnGetFields = nullptr;  // optional
    QAbstractButton* btnRun = nullptr;    // optional
};

class TQuerySourceUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TQuerySourceUIPackage"; }
    void Init(QWidget* form) override { query.Init(form); }
    TSourceQueryUIPackage query;
};

}  // namespace mt::ui
