#pragma once
// The form managers: open, activate and close the main window's child windows, and start the
// export wizards. Each level adds one kind of window: tabbed children, export wizards, SQL windows.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/main/UMDIPager.h"

class QMainWindow;
class QMdiArea;
class QTabBar;
class QWidget;

namespace mt {
class TDBObjectFactory;
}

namespace mt::ui {

class TSqlForm;

class TFormManager {
public:
    virtual ~TFormManager() = default;
    // Opens a new child window under the caption; null when it could not be created.
    virtual QWidget* OpenForm(const TMDIPager::TChildCreator& create, const QString& caption) = 0;
    virtual void ActivateTab(int index) = 0;
    virtual QWidget* ActiveForm() const = 0;
    virtual int TabCount() const = 0;
    virtual void CloseAllForms() = 0;
};

class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area);
    ~TMDIFormManager() override;

    QWidget* OpenForm(const TMDIPager::TChildCreator& create, const QString& caption) override;
    void ActivateTab(int index) override { pager_->ActivateTab(index); }
    QWidget* ActiveForm() const override { return pager_->ChildAt(pager_->ActiveIndex()); }
    int TabCount() const override { return pager_->TabCount(); }
    void CloseAllForms() override { pager_->CloseAllForms(); }
    TMDIPager& Pager() const { return *pager_; }

protected:
    QMainWindow* mainWindow_;

private:
    // Owned here, not by the main window: it must go before the children it listens to.
    std::unique_ptr<TMDIPager> pager_;
};

class TConvertFormManager : public TMDIFormManager {
public:
    // Runs the wizard of a convert type: from its first page, or from a session file when one is
    // given. Replaceable so that tests see which wizard was asked for.
    using TWizardStarter = std::function<void(const std::string& convertType, const std::string& sessionFile)>;

    using TMDIFormManager::TMDIFormManager;

    // chosen: the tables or views the wizard starts with (none: its own defaults).
    void StartExport(const std::string& convertType, const std::vector<std::string>& chosen = {});
    void StartSession(const std::string& convertType, const std::string& sessionFile);
    void SetWizardStarter(TWizardStarter starter) { starter_ = std::move(starter); }

private:
    void StartWizard(const std::string& convertType, const std::string& sessionFile,
                     const std::vector<std::string>& chosen = {});
    TWizardStarter starter_;
};

class TDBConvertFormManager : public TConvertFormManager {
public:
    // The SQL windows work on the source database, or on the destination one when there is none.
    TDBConvertFormManager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area, TDBObjectFactory* sourceFactory,
                          TDBObjectFactory* destFactory = nullptr);

    TSqlForm* OpenQueryWindow(const std::string& prefix);
    TSqlForm* OpenSqlFileWindow(const std::string& fileName, const std::string& prefix);
    TSqlForm* OpenDataWindow(const std::string& statement, const std::string& prefix);
    // The in-memory log, modally.
    void ShowLog();

private:
    TSqlForm* OpenSqlForm(const QString& caption, const std::function<void(TSqlForm&)>& prepare);
    TDBObjectFactory* factory_;
};

}  // namespace mt::ui
