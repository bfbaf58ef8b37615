// The classes the application tests create by name, and the stand-in logon dialog.
#include <memory>

#include "MainFormTestUtil.h"
#include "app/UAppStartup.h"
#include "base/UClassRegistry.h"
#include "db/UDBLogonFormIntf.h"
#include "db/USqliteConnection.h"
#include "support/TestEnv.h"
#include "ui/main/UMainForm.h"
#include "ui/wizard/UConvertWizard.h"

namespace mt::test {

namespace {

std::string& LogonDatabase() {
    static std::string file;
    return file;
}

class TTestLogonForm : public TDBLogonFormIntf {
public:
    std::string ClassName() const override { return "TSqliteLogonForm"; }
    void SetConnection(TSqliteConnection* connection) override { connection_ = connection; }
    void SetTunnel(TSSHConnection*) override {}
    void SetOption(TDBLogonOption*) override {}
    void SetFormUseMode(TFormUseMode) override {}
    void ProposeDatabase(const std::string& file) override { ProposedDatabase() = file; }
    void ShowModal() override {
        // Returning with the connection still closed is what a cancelled dialog looks like to the
        // caller.
        if (LogonDatabase().empty()) return;
        connection_->database = LogonDatabase();
        connection_->Open();
    }

private:
    TSqliteConnection* connection_ = nullptr;
};

}  // namespace

QApplication& GuiApp() {
    // Released from its owner and never destroyed, so it outlasts the tests.
    static QApplication* app = ui::NewGuiApplication().release();
    return *app;
}

void SetLogonDatabase(const std::string& file) { LogonDatabase() = file; }

std::string& ProposedDatabase() {
    static std::string file;
    return file;
}

void RegisterTestLogonForm() {
    TClassRegistry::Register("USqliteLogonForm.TSqliteLogonForm", [] { return std::make_unique<TTestLogonForm>(); });
}

void RegisterLayers() {
    InitializeUnits();
    RegisterTestLogonForm();
    // The export commands start real wizards.
    ui::RegisterWizardClasses();
}

}  // namespace mt::test
