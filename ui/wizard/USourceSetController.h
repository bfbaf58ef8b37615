/*
 * Declares the controllers that split the choice of a conversion's source into nested parts. The
 * set controllers take their role type, their sub-controller setup and their model through
 * separate overrides. The single-item one owns one source controller; the many-item one owns a
 * choice controller and a source controller. The schema choice in turn points at a schema
 * controller and an items controller, whose view is a list of names that can be checked.
 */
#pragma once
// The source set controllers: one item (its source page), or many tables chosen from a schema.
#include <memory>
#include <string>
#include <vector>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/USourceController.h"

namespace mt::ui {

class TSourceItemsUIPackage;

class TSourceItemsView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TSourceItemsView(TSourceItemsUIPackage& package);
    bool Validate() override;
    void Fill(const std::vector<std::string>& names);
    // Checks exactly the rows whose name is listed (exact comparison).
    void CheckOnly(const std::vector<std::string>& names);
    std::vector<std::string> CheckedNames() const;

private:
    // Held by reference, so the package must outlive the view.
    TSourceItemsUIPackage& package_;
};

class TSourceItemsController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceItemsController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    // The cast is unchecked: View() has to be a TSourceItemsView or null, and null stays null.
    TSourceItemsView* ItemsView() const { return static_cast<TSourceItemsView*>(View()); }
};

class TSchemaChoiceController : public TDataConvertController, public TTypedObject {
public:
    TSchemaChoiceController();
    std::string ClassName() const override { return "TSchemaChoiceController"; }
    // Both strings are ignored, so the role type has no effect on this choice.
    void SetRoleType(const std::string&, const std::string&) override {}
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    // Every table of the schema (and its views when asked), all checked.
    void FillItems();

private:
    // Plain pointers: unlike the unique_ptr members of the set controllers, they do not delete
    // their targets when this object goes.
    TSourceSchemaController* schema_;
    TSourceItemsController* items_;
};

class TSourceSetController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TSourceSetController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;

protected:
    // Protected so that subclasses can read them in their overrides; both are empty until
    // something assigns them.
    std::string sourceType_;
    std::string setKind_;
};

class T1ItemSourceSetController : public TSourceSetController {
public:
    std::string ClassName() const override { return "T1ItemSourceSetController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    // Borrowed pointer, null while source_ is empty; the set controller keeps ownership.
    TSourceController* Source() const { return source_.get(); }

private:
    std::unique_ptr<TSourceController> source_;
};

class TNItemSourceSetController : public TSourceSetController {
public:
    std::string ClassName() const override { return "TNItemSourceSetController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    // Binds the per-item source controller on the configuration page, when the type has one.
    void BindConfig(TUIPackage* package);
    TDataConvertController* Choice() const { return choice_.get(); }

private:
    // Members are destroyed in reverse order, so source_ goes before choice_.
    std::unique_ptr<TDataConvertController> choice_;
    std::unique_ptr<TSourceController> source_;
};

}  // namespace mt::ui
