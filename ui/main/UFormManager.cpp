/*
 * Opens child windows through the tab pager and runs the export wizards. The query, file and data
 * windows all go through OpenSqlForm and differ in the prepare step they hand it; they return null
 * when the pager could not open the window. Starting an export and starting a session both end in
 * StartWizard.
 */
#include "ui/main/UFormManager.h"

#include <QMainWindow>
#include <filesystem>

#include "ui/main/ULogForm.h"
#include "ui/main/USqlForm.h"
#include "ui/wizard/UConvertWizard.h"

namespace mt::ui {

TMDIFormManager::TMDIFormManager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area)
    : mainWindow_(mainWindow), pager_(std::make_unique<TMDIPager>(mainWindow, tabs, area)) {}

TMDIFormManager::~TMDIFormManager() = default;

QWidget* TMDIFormManager::OpenForm(const TMDIPager::TChildCreator& create, const QString& caption) {
    return pager_->OpenChild(create, caption);
}

void TConvertFormManager::StartExport(const std::string& convertType, const std::vector<std::string>& chosen) {
    StartWizard(convertType, {}, chosen);
}

void TConvertFormManager::StartSession(const std::string& convertType, const std::string& sessionFile) {
    StartWizard(convertType, sessionFile);
}

void TConvertFormManager::StartWizard(const std::string& convertType, const std::string& sessionFile,
                                      const std::vector<std::string>& chosen) {
    // With a starter set no wizard is made, and the chosen names go no further, since its
    // signature has no place for them.
    if (starter_) {
        starter_(convertType, sessionFile);
    } else {
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(convertType);
        wizard->Preselect(chosen);
        // The empty name is the mark of a fresh start, so a session started with an empty file
        // name runs like an export with nothing chosen.
        if (sessionFile.empty()) wizard->Start();
        else wizard->StartWithSession(sessionFile);
    }
    // The wizard's pages were on top; the main window comes back.
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

TDBConvertFormManager::TDBConvertFormManager(QMainWindow* mainWindow, QTabBar* tabs, QMdiArea* area,
                                             TDBObjectFactory* sourceFactory, TDBObjectFactory* destFactory)
    : TConvertFormManager(mainWindow, tabs, area), factory_(sourceFactory ? sourceFactory : destFactory) {}

TSqlForm* TDBConvertFormManager::OpenSqlForm(const QString& caption, const std::function<void(TSqlForm&)>& prepare) {
    // The pager calls this creator before OpenForm returns, so capturing by reference holds. An
    // exception from prepare is caught there too and ends as the pager's failure message and a
    // null result.
    QWidget* child = OpenForm(
        [&]() -> std::unique_ptr<QWidget> {
            auto form = std::make_unique<TSqlForm>();
            form->SetFactory(factory_);
            if (prepare) prepare(*form);
            return form;
        },
        caption);
    return qobject_cast<TSqlForm*>(child);
}

TSqlForm* TDBConvertFormManager::OpenQueryWindow(const std::string& prefix) {
    return OpenSqlForm(QString::fromStdString(prefix + " Query"), {});
}

TSqlForm* TDBConvertFormManager::OpenSqlFileWindow(const std::string& fileName, const std::string& prefix) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    return OpenSqlForm(QString::fromStdString(prefix + " " + name),
                       [&](TSqlForm& form) { form.LoadSqlFile(fileName); });
}

TSqlForm* TDBConvertFormManager::OpenDataWindow(const std::string& statement, const std::string& prefix) {
    TSqlForm* form =
        OpenSqlForm(QString::fromStdString(prefix + " " + statement), [&](TSqlForm& f) { f.SetSqlText(statement); });
    // Run comes after the window stands under its tab and outside the creator, so the pager does
    // not catch what it throws.
    if (form) form->Run();
    return form;
}

void TDBConvertFormManager::ShowLog() {
    TLogForm log(mainWindow_);
    log.exec();
}

}  // namespace mt::ui
