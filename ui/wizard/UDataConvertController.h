#pragma once
// A controller binds one options object to one view: it makes the view from its UI package,
// copies options into the view and back, validates, and tells its owner that something changed.
// Controllers can have sub-controllers for the parts of their area.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"
#include "ui/wizard/UDataConvertView.h"

namespace mt {
class TDataConvertModel;
}

namespace mt::ui {

class TUIPackage;

class TDataConvertController : public TObject {
public:
    using TChangeHandler = std::function<void(QObject* sender)>;
    TDataConvertController();
    ~TDataConvertController() override;
    std::string ClassName() const override { return "TDataConvertController"; }

    void SetOnChange(TChangeHandler handler) { onChange_ = std::move(handler); }
    void BindUI(TUIPackage* package);
    void ViewChanged(QObject* sender);
    void DoChange(QObject* sender);
    // Options into the view (muted), then the sub-controllers; failures become "Can not load session".
    void LoadSessionOptions();
    // Sub-controllers first, then the view into the options; failures become "Can not save session".
    void SaveSessionOptions();
    bool Validate();
    void SaveAndNotify();

    virtual void UpdateOptions() {}
    virtual void UpdateView() {}
    virtual void InitUI() {}
    virtual void InitUIForSubControllers();
    virtual bool CheckOptions() { return true; }
    virtual void SetOptions(TDataConvertModel* options) { options_ = options; }

    TDataConvertView* View() const { return view_.get(); }
    TUIPackage* Package() const { return package_; }
    TDataConvertModel* Options() const { return options_; }
    const std::vector<TDataConvertController*>& SubControllers() const { return subControllers_; }

protected:
    // The bound package as the class the controller needs; "Cast Error: …" otherwise.
    template <typename T>
    T& PackageAs() const {
        return As<T>(package_, "TUIPackage");
    }
    template <typename T>
    T& OptionsAs() const {
        return As<T>(options_, "TDataConvertModel");
    }
    // The options as the class the controller needs, null while none are set.
    template <typename T>
    T* OptionsIfSet() const {
        return AsOptional<T>(options_, "TDataConvertModel");
    }
    void SetView(std::unique_ptr<TDataConvertView> view) { view_ = std::move(view); }
    // Kept by the controller; listed as a sub-controller.
    TDataConvertController* AddSubController(std::unique_ptr<TDataConvertController> controller);
    void AddSubController(TDataConvertController* controller) { subControllers_.push_back(controller); }
    // Runs the copy with the view's events muted, so filling controls reports no change.
    void Muted(const std::function<void()>& copy);

    TUIPackage* package_ = nullptr;
    TDataConvertModel* options_ = nullptr;

private:
    std::unique_ptr<TDataConvertView> view_;
    std::vector<TDataConvertController*> subControllers_;
    std::vector<std::unique_ptr<TDataConvertController>> owned_;
    TChangeHandler onChange_;
};

}  // namespace mt::ui
