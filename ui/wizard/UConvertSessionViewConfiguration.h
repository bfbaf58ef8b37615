/*
 * Holds the controllers of one wizard and offers the wizard a single place to reach them. It owns
 * the controllers, the form mapper and the save and load agent, but not the session or the
 * packages. Init must run before anything else is called, because the operations and accessors
 * follow pointers that are null until then.
 */
#pragma once
// All controllers of one wizard, wired to each other and to the session's options, with the
// operations the wizard needs: load, save, validate, run, stop, view.
#include <memory>
#include <string>
#include <vector>

#include "base/UClassRegistry.h"
#include "ui/wizard/UConvertSessionFormMapper.h"
#include "ui/wizard/UConvertSessionSaveLoadAgent.h"

namespace mt {
class TConvertSession;
}

namespace mt::ui {

class TConvertUIPackage;
class TDataConvertController;
class TDestSetController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertSessionExecuteController;

class TConvertSessionViewConfiguration : public TObject {
public:
    TConvertSessionViewConfiguration();
    ~TConvertSessionViewConfiguration() override;
    std::string ClassName() const override { return "TConvertSessionViewConfiguration"; }

    // Builds, wires and binds the controllers; the packages must be initialised on their pages.
    void Init(TConvertSession& session, TConvertUIPackage& package);

    // Writes the pages into the session's options only; no file is touched and nothing is
    // validated.
    void SaveAll() { mapper_.SaveToOptions(); }
    bool ValidateAll() { return mapper_.Validate(); }
    // False when the source database could not be reached or the run failed.
    bool Execute();
    void Stop();
    void ViewResult();
    void OpenResultFolder();
    // True when the wizard may close: nothing changed, the changes were saved, or the user
    // declined to save them.
    bool CloseQuery() { return agent_->CloseQuery(); }
    bool SaveSession() { return agent_->Save(); }
    void LoadSession(const std::string& fileName) { agent_->Load(fileName); }

    TDataConvertController& SourceSet() const { return *sourceSet_; }
    TDestSetController& DestSet() const { return *destSet_; }
    TItemMapController& ItemMap() const { return *itemMap_; }
    TFieldMapController& FieldMap() const { return *fieldMap_; }
    TPreviewController& Preview() const { return *preview_; }
    TDataConvertController& RowsSelect() const { return *rowsSelect_; }
    TConvertSessionExecuteController& ExecuteController() const { return *execute_; }
    TDataConvertController& Misc() const { return *misc_; }
    TConvertSessionSaveLoadAgent& Agent() const { return *agent_; }
    const std::vector<std::unique_ptr<TDataConvertController>>& Controllers() const { return controllers_; }

private:
    TConvertSession* session_ = nullptr;
    // Keeps plain pointers to the controllers, which belong to controllers_.
    TConvertSessionFormMapper mapper_;
    // Made in Init, since it refers to the session and to mapper_; being declared after mapper_,
    // it is destroyed before it.
    std::unique_ptr<TConvertSessionSaveLoadAgent> agent_;
    std::vector<std::unique_ptr<TDataConvertController>> controllers_;
    // From here on, typed views of the objects in controllers_, which must not be deleted through
    // these pointers.
    TDataConvertController* sourceSet_ = nullptr;
    TDestSetController* destSet_ = nullptr;
    TItemMapController* itemMap_ = nullptr;
    TFieldMapController* fieldMap_ = nullptr;
    TPreviewController* preview_ = nullptr;
    TDataConvertController* rowsSelect_ = nullptr;
    TConvertSessionExecuteController* execute_ = nullptr;
    TDataConvertController* misc_ = nullptr;
};

}  // namespace mt::ui
