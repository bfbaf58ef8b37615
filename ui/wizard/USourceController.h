#pragma once
// The source area's controllers: a table (schema and table parts), a query, and the page that
// also shows the source's first rows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UDataConvertController.h"

class QTableWidget;

namespace mt {
class TSourceOptions;
class TTableSourceOptions;
class TQuerySourceOptions;
class TSchemaChoiceOptions;
}  // namespace mt

namespace mt::ui {

class TSourceSchemaUIPackage;
class TSourceTableUIPackage;
class TSourceQueryUIPackage;

class TSourceController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceController"; }
    virtual void SetSetType(const std::string& setType) { setType_ = setType; }
    virtual void SetItemName(const std::string&) {}

protected:
    std::string setType_ = "SetType1To1";
};

class TSourceSchemaView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TSourceSchemaView(TSourceSchemaUIPackage& package);
    bool Validate() override;
    // Selects the name; a name not in the list is reported and leaves the selection empty.
    void SelectSchema(const std::string& name);
    std::string Schema() const;
    bool ShowViews() const;
    void SetShowViews(bool show);

private:
    TSourceSchemaUIPackage& package_;
};

// Edits the schema and ShowViews of a table source or of a schema choice.
class TSourceSchemaController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceSchemaController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    TSourceSchemaView* SchemaView() const { return static_cast<TSourceSchemaView*>(View()); }

private:
    std::string* schema_ = nullptr;
    bool* showViews_ = nullptr;
};

class TSourceTableView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TSourceTableView(TSourceTableUIPackage& package);
    bool Validate() override;
    // Each refills the table list only when the value changes.
    void SetSchema(const std::string& schema);
    void SetShowViews(bool show);
    bool ShowViews() const { return showViews_; }
    void FillTables();
    void SelectTable(const std::string& name);
    std::string Table() const;

private:
    // Whether the database has a table or view of the name (letter case ignored).
    bool Exists(const std::string& name) const;

    TSourceTableUIPackage& package_;
    std::string schema_;
    bool showViews_ = false;
};

class TSourceTableController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceTableController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    TSourceTableView* TableView() const { return static_cast<TSourceTableView*>(View()); }
};

class TTableSourceController : public TSourceController {
public:
    TTableSourceController();
    std::string ClassName() const override { return "TTableSourceController"; }
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    void SetItemName(const std::string& name) override;

private:
    TSourceSchemaController* schema_;
    TSourceTableController* table_;
};

class TSourceQueryView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TSourceQueryView(TSourceQueryUIPackage& package);
    // Also reads the query's fields when the text changed since they were last read.
    bool Validate() override;
    std::string Sql() const;
    // A loaded session's text, whose fields the session read as it loaded.
    void SetSql(const std::string& sql);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the query for its fields and first rows; a failure is the page's message unless quiet.
    bool ReadFields(bool quiet);

    TSourceQueryUIPackage& package_;
    std::optional<std::string> readSql_;  // the text the fields are of
};

class TSourceQueryController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TSourceQueryController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
};

class TQuerySourceController : public TSourceController {
public:
    TQuerySourceController();
    std::string ClassName() const override { return "TQuerySourceController"; }
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;

private:
    TSourceQueryController* query_;
};

// Wraps the plain source page and fills the data grid from the source's sample.
class TShowDataSourceController : public TSourceController, public TTypedObject {
public:
    std::string ClassName() const override { return "TShowDataSourceController"; }
    void SetRoleType(const std::string& type, const std::string& setKind) override;
    void InitUIForSubControllers() override;
    void SetOptions(TDataConvertModel* options) override;
    void SetSetType(const std::string& setType) override;
    void SetItemName(const std::string& name) override;
    void UpdateView() override;
    TSourceController* Inner() const { return inner_.get(); }

private:
    void FillGrid();
    std::string innerType_;
    std::unique_ptr<TSourceController> inner_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace mt::ui
