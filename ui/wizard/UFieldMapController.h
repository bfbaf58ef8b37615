#pragma once
// The column map of the destination pages, the item map of the many-to-many wizard and the
// preview of the summary page.
#include <memory>
#include <string>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UDataConvertController.h"

namespace mt {
class TDateFormatParser;
class TFileDateFormatMatcher;
class TSourceOptions;
class TDestOptions;
class TConvertTypeOptions;
}  // namespace mt

namespace mt::ui {

class TFieldMapUIPackage;

class TFieldMapView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TFieldMapView(TFieldMapUIPackage& package);
    bool Validate() override;
    TFieldMapUIPackage& Package() const { return package_; }
    // Lets destination names stay empty.
    bool allowEmptyNames = false;

private:
    TFieldMapUIPackage& package_;
};

class TFieldMapController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TFieldMapController"; }
    void SetSourceOptions(TSourceOptions* source) { source_ = source; }
    virtual void SetDestOptions(TDestOptions* dest) { dest_ = dest; }
    virtual void SourceChanged() { FillRows(); }
    virtual void DestChanged() {}
    virtual void FillRows();

protected:
    TFieldMapView* MapView() const { return static_cast<TFieldMapView*>(View()); }
    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
};

class TFileColumnMapController : public TFieldMapController {
public:
    TFileColumnMapController();
    ~TFileColumnMapController() override;
    std::string ClassName() const override { return "TFileColumnMapController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    void FillRows() override;
    void DestChanged() override;
    // The format the sample rows of the column show; "" when none.
    std::string DetectDateFormat(int column) const;

private:
    std::unique_ptr<TDateFormatParser> parser_;
    std::unique_ptr<TFileDateFormatMatcher> matcher_;
};

// Item map controllers: the one- and many-to-one kinds have nothing to map.
class TItemMapController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TItemMapController"; }
    virtual void SourceChanged() {}
    virtual void DestChanged() {}
    virtual void AfterRun() {}
    // The tables chosen on the source page; only a map of many items lists them.
    virtual void SetSourceSetOptions(TDataConvertModel*) {}
};

class TNullItemMapController : public TItemMapController {
public:
    std::string ClassName() const override { return "TNullItemMapController"; }
};

class TNToNItemMapController : public TItemMapController, public TTypedObject {
public:
    std::string ClassName() const override { return "TNToNItemMapController"; }
    void SetRoleType(const std::string& convertType, const std::string&) override { convertType_ = convertType; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    void SourceChanged() override;
    // The tables chosen on the source page, whose rows the grid lists.
    void SetSourceSetOptions(TDataConvertModel* sourceSet) override { sourceSet_ = sourceSet; }

private:
    std::string convertType_;
    TDataConvertModel* sourceSet_ = nullptr;
};

class TPreviewController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TPreviewController"; }
    void SetSourceOptions(TSourceOptions* source) { source_ = source; }
    void SetDestOptions(TDestOptions* dest) { dest_ = dest; }

protected:
    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
};

// The Excel destination has no preview.
class TNullPreviewController : public TPreviewController {
public:
    std::string ClassName() const override { return "TNullPreviewController"; }
};

}  // namespace mt::ui
