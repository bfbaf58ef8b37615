#include "ui/wizard/ULogonBatchFileCreateDlg.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/UDBConvertApp.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "session/UBatchOptions.h"
#include "session/UTaskScheduler.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UTaskListForm.h"
#include "ui_ULogonBatchFileCreateDlg.h"

namespace mt::ui {

namespace {

// The static is built on the first call, so an opener can be set at any time. It is returned by
// reference for SetFileOpener to replace, and an empty function means the default.
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

std::function<std::shared_ptr<TTaskScheduler>()>& SchedulerFactory() {
    static std::function<std::shared_ptr<TTaskScheduler>()> factory;
    return factory;
}

std::shared_ptr<TTaskScheduler> NewScheduler() {
    // The first pair of parentheses fetches the stored factory, the second runs it.
    return SchedulerFactory() ? SchedulerFactory()() : std::make_shared<TTaskScheduler>();
}

// The user's editor shows the script; finding none is not an error.
void OpenInEditor(const std::string& file) {
    if (Opener()) return Opener()(file);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

void SetUpFileEdit(TFileNameEdit* edit, const std::string& filter, const char* ext, TFileNameEdit::TMode mode) {
    edit->SetFilter(filter);
    edit->SetDefaultExt(ext);
    edit->SetMode(mode);
    // Its field and browse button take their names from its own when shown.
    edit->SetDialogTitle(edit->accessibleName());
}

// One database's panel: its type and its logon settings with the password hidden.
void ShowOption(TLogonOption* option, const char* role, QLabel* type, QLabel* settings) {
    const bool shown = option && !option->GetTypeName().empty();
    type->setVisible(shown);
    settings->setVisible(shown);
    if (!shown) return;
    type->setText(QString::fromStdString(option->GetTypeName()) + role);
    // The command line's leading blank would push the first wrapped line right of the others.
    settings->setText(QString::fromStdString(MaskPasswordOption(option->GetCmdLineText())).trimmed());
}

}  // namespace

void TLogonBatchFileCreateDlg::SetFileOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

void TLogonBatchFileCreateDlg::SetSchedulerFactory(std::function<std::shared_ptr<TTaskScheduler>()> factory) {
    SchedulerFactory() = std::move(factory);
}

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TLogonOption* source, TLogonOption* target, QWidget* parent)
    : QDialog(parent),
      options_(std::make_unique<TLogonBatchOptions>()),
      ui_(std::make_unique<::Ui::LogonBatchFileCreateDlg>()) {
    ui_->setupUi(this);
    options_->sourceOption = source;
    options_->targetOption = target;
    ShowOption(source, " (Source DB)", ui_->lblSourceDBType, ui_->lblSourceDBOptionString);
    ShowOption(target, " (Target DB)", ui_->lblDestDBType, ui_->lblDestDBOptionString);

    SetUpFileEdit(ui_->edtSessionFile, "Session files (*.uld;*.ulq;*.uls;*.ula)|*.uld;*.ulq;*.uls;*.ula", "",
                  TFileNameEdit::TMode::fmOpen);
    SetUpFileEdit(ui_->edtLogFile, "Log files (*.log)|*.log", "log", TFileNameEdit::TMode::fmSave);
    SetUpFileEdit(ui_->edtBatchFile, kBatchFileFilter, kBatchFileExt, TFileNameEdit::TMode::fmSave);
    // Instead of the saved password in the session file: a file only the user can read, which
    // the script names.
    SetUpFileEdit(ui_->edtPasswordFile, "Password files (*.password)|*.password", "password",
                  TFileNameEdit::TMode::fmSave);
    connect(ui_->chkPasswordFile, &QCheckBox::toggled, ui_->edtPasswordFile, &QWidget::setEnabled);
    // A label's mnemonic goes to the field inside the file edit, which the form does not hold.
    ui_->lblSessionFile->setBuddy(ui_->edtSessionFile->LineEdit());
    ui_->lblLogFile->setBuddy(ui_->edtLogFile->LineEdit());
    ui_->lblBatchFile->setBuddy(ui_->edtBatchFile->LineEdit());
    ui_->lblPasswordFile->setBuddy(ui_->edtPasswordFile->LineEdit());

    // Captions of their own, which a form's button box cannot give.
    QDialogButtonBox* buttons = ui_->bbxButtons;
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* schedule = buttons->addButton("Create && Schedule &Task", QDialogButtonBox::ActionRole);
    schedule->setObjectName("btnScheduleTask");
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    // Some styles put a picture on Cancel alone; the words say enough, as in the message boxes.
    for (QAbstractButton* button : buttons->buttons()) button->setIcon(QIcon());
    connect(ok, &QPushButton::clicked, this, [this] { CreateFile(); });
    connect(schedule, &QPushButton::clicked, this, [this] { CreateAndSchedule(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        succeeded_ = false;
        reject();
    });
}

// Defined here because the header only forward-declares TLogonBatchOptions, and unique_ptr needs
// the full type to delete it.
TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::SetSessionFile(const std::string& sessionFile) {
    std::string log, batch;
    TBatchOptions::DeriveNames(sessionFile, log, batch);
    ui_->edtSessionFile->SetFileName(sessionFile);
    if (sessionFile.empty()) return;
    ui_->edtLogFile->SetFileName(log);
    ui_->edtBatchFile->SetFileName(batch);
    ui_->edtPasswordFile->SetFileName(TBatchOptions::DerivePasswordFileName(sessionFile));
}

bool TLogonBatchFileCreateDlg::CopyAndCreate() {
    options_->sessionFileName = ui_->edtSessionFile->FileName();
    options_->logFileName = ui_->edtLogFile->FileName();
    options_->batchFileName = ui_->edtBatchFile->FileName();
    options_->passwordFileName = ui_->chkPasswordFile->isChecked() ? ui_->edtPasswordFile->FileName() : std::string();
    if (ui_->chkPasswordFile->isChecked() && options_->passwordFileName.empty()) {
        ShowMessage(this, "Please enter password file name.");
        return false;
    }
    if (!options_->Check()) {
        ShowRefusal(this, options_->message);
        return false;
    }
    try {
        options_->CreateBatchFile();
    } catch (const std::exception& e) {
        ShowError(this, e.what());
        return false;
    }
    return true;
}

bool TLogonBatchFileCreateDlg::CreateFile() {
    if (!CopyAndCreate()) return false;
    ShowMessage(this, "File " + options_->batchFileName + " Created.");
    // Whether an editor opens has no effect on the result, since the file has already been
    // created.
    OpenInEditor(options_->batchFileName);
    succeeded_ = true;
    accept();
    return true;
}

bool TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!CopyAndCreate()) return false;
    // The scheduler is shared with the list form, so the Available() check below asks the same
    // object the form was given.
    auto scheduler = NewScheduler();
    TTaskListForm tasks(scheduler, this);
    // Set before NewTask and exec, so that the program is in place when either of them runs.
    tasks.SetPresetProgram(TBatchOptions::AbsoluteName(options_->batchFileName));
    // Without an available scheduler no new task is started, but the list is still shown.
    if (scheduler->Available()) tasks.NewTask();
    tasks.exec();
    // The batch file exists by now, so closing the list without adding a task still counts as
    // success.
    succeeded_ = true;
    accept();
    return true;
}

bool ShowBatchFileDialog(QWidget* parent, const std::string& sessionFile) {
    TDBConvertApp& app = TDBConvertApp::DBInstance();
    TDBLogonOption* source = app.GetSourceLogonOption();
    // The settings the database is open with now.
    if (source && app.SourceDBFactory() && app.SourceDBFactory()->GetConnection().Connected())
        source->LoadFromConnection(app.SourceDBFactory()->GetConnection());
    TLogonBatchFileCreateDlg dlg(source, nullptr, parent);
    if (!sessionFile.empty()) dlg.SetSessionFile(sessionFile);
    dlg.exec();
    return dlg.Succeeded();
}

void ShowScheduledTasks(QWidget* parent) {
    TTaskListForm tasks(NewScheduler(), parent);
    tasks.exec();
}

}  // namespace mt::ui
