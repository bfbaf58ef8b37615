/*
 * Declares the controllers of the run page, one for a plain run and one that adds output for a
 * batch of items. They own the executor, the outputers and the controls these write to; the
 * session is only pointed to and must stay alive while it is in use.
 */
#pragma once
// The run page's controller: binds the progress outputer to the page and runs the session.
#include <memory>

#include "ui/wizard/UDataConvertController.h"
#include "ui/wizard/UOutputControls.h"

namespace mt {
class TConvertSession;
class TConvertSessionExecutor;
class TProgressConvertOutputer;
class TBatchOutputer;
}  // namespace mt

namespace mt::ui {

class TConvertSessionExecuteController : public TDataConvertController {
public:
    TConvertSessionExecuteController();
    // Out of line because the executor and outputer are only declared in this header, and
    // unique_ptr needs the full type to delete them.
    ~TConvertSessionExecuteController() override;
    std::string ClassName() const override { return "TConvertSessionExecuteController"; }
    void InitUI() override;
    void SetSession(TConvertSession* session);
    // False when the database could not be reached, or the run failed.
    virtual bool Execute();
    void Stop();
    // Needs InitUI first: until then there is no executor to refer to.
    TConvertSessionExecutor& Executor() const { return *executor_; }

protected:
    TConvertSession* session_ = nullptr;
    std::unique_ptr<TConvertSessionExecutor> executor_;

private:
    std::unique_ptr<TQtProgressBar> bar_;
    std::unique_ptr<TQtLabel> message_, percent_, notify_;
    std::unique_ptr<TQtTextList> output_;
    // Declared after the controls it is built from, so it is destroyed before them.
    std::unique_ptr<TProgressConvertOutputer> outputer_;
};

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    TNItemConvertSessionExecuteController();
    ~TNItemConvertSessionExecuteController() override;
    std::string ClassName() const override { return "TNItemConvertSessionExecuteController"; }
    void InitUI() override;

private:
    std::unique_ptr<TQtProgressBar> batchBar_;
    std::unique_ptr<TQtLabel> batchMessage_, batchPercent_, batchNotify_;
    std::unique_ptr<TItemGridIntf> grid_;
    std::unique_ptr<TBatchOutputer> batch_;
};

}  // namespace mt::ui
