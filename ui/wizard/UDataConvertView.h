#pragma once
// A view wraps the controls of one area: it watches their change events, reports changes to its
// controller, checks the user's input, and can be muted while the controller fills it.
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace mt::ui {

class TDataConvertView : public QObject {
    Q_OBJECT
public:
    using TChangeHandler = std::function<void(QObject* sender)>;
    ~TDataConvertView() override;

    void SetOnChange(TChangeHandler handler) { onChange_ = std::move(handler); }
    virtual bool Validate() { return true; }

    // The control's change signals reach the controller through DoChange, and are muted with the view.
    void WatchEvent(QObject* control);
    void MuteEvents();
    void UnmuteEvents();
    bool Muted() const { return muted_; }
    void DoChange(QObject* sender);

protected:
    // Shows a validation message and puts the focus on the control; false, for "refuse".
    static bool Refuse(QWidget* control, const std::string& message);

private:
    struct TWatched {
        QPointer<QObject> control;
        bool wasBlocked = false;
    };
    std::vector<TWatched> watched_;
    TChangeHandler onChange_;
    bool muted_ = false;
};

}  // namespace mt::ui
