#pragma once
// A source page that also shows the source's first rows: the inner source's controls and the grid.
#include <QTableWidget>
#include <memory>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TShowDataSourceUIPackage : public TUIPackage, public TTypedObject {
public:
    std::string ClassName() const override { return "TShowDataSourceUIPackage"; }
    // type: the inner source's type ("Table_Origin").
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void Init(QWidget* form) override;
    const std::string& InnerType() const { return innerType_; }
    TUIPackage* Inner() const { return inner_.get(); }
    QTableWidget* grdData = nullptr;  // optional

private:
    std::string innerType_;
    std::unique_ptr<TUIPackage> inner_;
};

}  // namespace mt::ui
