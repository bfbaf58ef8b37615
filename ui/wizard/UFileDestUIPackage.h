#pragma once
// The destination area of a file: the file name and encoding, and the export controls of the
// destination type (Excel: sheet and records per sheet).
#include <QComboBox>
#include <memory>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TDestFileUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TDestFileUIPackage"; }
    void Init(QWidget* form) override;
    TFileNameEdit* edtDataFile = nullptr;  // optional
    QComboBox* cbbEncoding = nullptr;
};

class TFileDestUIPackage : public TUIPackage, public TTypedObject {
public:
    std::string ClassName() const override { return "TFileDestUIPackage"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void Init(QWidget* form) override;
    const std::string& DestType() const { return destType_; }
    TDestFileUIPackage file;
    TUIPackage* Export() const { return export_.get(); }

private:
    std::string destType_;
    std::unique_ptr<TUIPackage> export_;
};

}  // namespace mt::ui
