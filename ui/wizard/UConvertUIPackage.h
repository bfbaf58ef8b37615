#pragma once
// All area packages of one convert type, in their order: source, destination, item map, field
// map, preview, row selection, execute, miscellaneous.
#include <memory>

#include "ui/wizard/UConvertRowsSelectUIPackage.h"
#include "ui/wizard/UUIPackage.h"

namespace mt {
class TConvertTypeOptions;
class TConvertSessionObjectFactory;
}  // namespace mt

namespace mt::ui {

class TConvertUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TConvertUIPackage"; }
    // Makes the area packages the factory chooses for the type.
    virtual void Build(const TConvertTypeOptions& typeOptions, TConvertSessionObjectFactory& factory);
    // Every area on one form.
    void Init(QWidget* form) override;

    TUIPackage* SourceArea() const { return source_.get(); }
    TUIPackage* DestArea() const { return dest_.get(); }
    TUIPackage* ItemMapArea() const { return itemMap_.get(); }
    TUIPackage* FieldMapArea() const { return fieldMap_.get(); }
    TUIPackage* PreviewArea() const { return preview_.get(); }
    TConvertRowsSelectUIPackage* RowsSelectArea() const { return rowsSelect_.get(); }
    TUIPackage* ExecuteArea() const { return execute_.get(); }
    TConvertMiscUIPackage* MiscArea() const { return misc_.get(); }

protected:
    std::unique_ptr<TUIPackage> source_, dest_, itemMap_, fieldMap_, preview_;
    std::unique_ptr<TConvertRowsSelectUIPackage> rowsSelect_;
    std::unique_ptr<TUIPackage> execute_;
    std::unique_ptr<TConvertMiscUIPackage> misc_;
};

class TBatchConvertUIPackage : public TConvertUIPackage {
public:
    std::string ClassName() const override { return "TBatchConvertUIPackage"; }
    // Also gives the run page's grid output the item map's column positions.
    void Build(const TConvertTypeOptions& typeOptions, TConvertSessionObjectFactory& factory) override;
};

}  // namespace mt::ui
