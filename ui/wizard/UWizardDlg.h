#pragma once
// A page of an export wizard: the step list on the left, the page's controls, and Next, Back and
// Cancel. The wizard sets the three events; closing the page raises the close event.
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/UClassRegistry.h"

class QPushButton;
class QHBoxLayout;

namespace mt {
class TConvertSession;
}

namespace mt::ui {

class TWizardStepList;

class TWizardDlg : public QDialog, public TObject {
    Q_OBJECT
public:
    using TPageEvent = std::function<void(TWizardDlg*)>;
    ~TWizardDlg() override;

    void SetOnNext(TPageEvent e) { onNext_ = std::move(e); }
    void SetOnBack(TPageEvent e) { onBack_ = std::move(e); }
    void SetOnClose(TPageEvent e) { onClose_ = std::move(e); }

    // One item per step; the page's own step is selected and becomes its caption, followed by the
    // export's kind when given ("Target - Export Table To Excel").
    void SetSteps(const std::vector<std::pair<std::string, std::string>>& steps, int own, const std::string& kind = {});
    TWizardStepList* StepImage() const { return stepImage_; }
    // Null on the run pages, which have their own buttons.
    QPushButton* NextButton() const { return btnNext_; }
    QPushButton* BackButton() const { return btnBack_; }
    QPushButton* CancelButton() const { return btnCancel_; }

    // Cancel and Esc close the page, and with it the wizard.
    void reject() override;

protected:
    // name: the form's name, which missing-control messages quote.
    TWizardDlg(const char* name, bool standardButtons, QWidget* parent = nullptr);
    // Where the page's own controls go.
    QWidget* WorkArea() const { return workArea_; }
    QHBoxLayout* ButtonBar() const { return buttonBar_; }
    QPushButton* AddButton(const char* name, const QString& text);
    void RaiseBack() {
        if (onBack_) onBack_(this);
    }
    // Names every control after its label or caption for screen readers, once the page is built.
    void NameControls();
    void closeEvent(QCloseEvent* event) override;
    // While false, closing the window is refused (a conversion runs).
    virtual bool CanClose() const { return true; }

private:
    TWizardStepList* stepImage_;
    QWidget* workArea_;
    QHBoxLayout* buttonBar_;
    QPushButton* btnNext_ = nullptr;
    QPushButton* btnBack_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    TPageEvent onNext_, onBack_, onClose_;
};

// The summary page base: the memo shows what the session will do.
class TSummaryDlg : public TWizardDlg {
    Q_OBJECT
public:
    virtual void ShowSession(const TConvertSession& session);

protected:
    using TWizardDlg::TWizardDlg;
};

// The run page base: Back, Stop, Close, Save Session, View and Open Folder, enabled by the run's state.
class TConvertDlg : public TWizardDlg {
    Q_OBJECT
public:
    void SetOnStop(std::function<void()> e) { onStop_ = std::move(e); }
    void SetOnSaveSession(std::function<void()> e) { onSaveSession_ = std::move(e); }
    // Sets allow to false to keep the wizard open.
    void SetOnCloseQuery(std::function<void(bool& allow)> e) { onCloseQuery_ = std::move(e); }
    void SetOnView(std::function<void()> e) { onView_ = std::move(e); }
    void SetOnOpenFolder(std::function<void()> e) { onOpenFolder_ = std::move(e); }

    virtual void EnterRunning();
    virtual void LeaveRunning();
    bool Running() const { return running_; }

    QPushButton* StopButton() const { return btnStop_; }
    QPushButton* CloseButton() const { return btnClose_; }
    QPushButton* SaveButton() const { return btnSaveConfig_; }
    QPushButton* ViewButton() const { return btnView_; }
    QPushButton* OpenFolderButton() const { return btnOpenFolder_; }

protected:
    TConvertDlg(const char* name, QWidget* parent = nullptr);
    // The percentages beside the bars keep the room of "100 %", so that the bars end alike
    // before the first one is written.
    void KeepPercentRoom();
    bool CanClose() const override { return !running_; }
    void closeEvent(QCloseEvent* event) override;

private:
    void Stop();
    void CloseAsked();

    QPushButton* btnStop_;
    QPushButton* btnClose_;
    QPushButton* btnSaveConfig_;
    QPushButton* btnView_;
    QPushButton* btnOpenFolder_;
    bool running_ = false;
    std::function<void()> onStop_, onSaveSession_, onView_, onOpenFolder_;
    std::function<void(bool&)> onCloseQuery_;
};

}  // namespace mt::ui
