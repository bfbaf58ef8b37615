#include "ui/wizard/ULogonBatchFileCreateDlg.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/UDBConvertApp.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "session/UBatchOptions.h"
#include "session/UTaskScheduler.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UTaskListForm.h"

namespace mt::ui {

namespace {

std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

std::function<std::shared_ptr<TTaskScheduler>()>& SchedulerFactory() {
    static std::function<std::shared_ptr<TTaskScheduler>()> factory;
    return factory;
}

std::shared_ptr<TTaskScheduler> NewScheduler() {
    return SchedulerFactory() ? SchedulerFactory()() : std::make_shared<TTaskScheduler>();
}

// The user's editor shows the script; finding none is not an error.
void OpenInEditor(const std::string& file) {
    if (Opener()) return Opener()(file);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

QLabel* NewLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

TFileNameEdit* NewFileEdit(const char* name, const char* accessible, const std::string& filter, const char* ext,
                           TFileNameEdit::TMode mode, QWidget* parent) {
    auto* edit = new TFileNameEdit(parent);
    edit->setObjectName(name);
    // Its field and browse button take their names from it when shown.
    edit->setAccessibleName(accessible);
    edit->SetFilter(filter);
    edit->SetDefaultExt(ext);
    edit->SetMode(mode);
    edit->SetDialogTitle(accessible);
    return edit;
}

// One database's panel: its type and its logon settings with the password hidden.
void ShowOption(TLogonOption* option, const char* role, QLabel* type, QLabel* settings) {
    const bool shown = option && !option->GetTypeName().empty();
    type->setVisible(shown);
    settings->setVisible(shown);
    if (!shown) return;
    type->setText(QString::fromStdString(option->GetTypeName()) + role);
    settings->setText(QString::fromStdString(MaskPasswordOption(option->GetCmdLineText())));
}

}  // namespace

void TLogonBatchFileCreateDlg::SetFileOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

void TLogonBatchFileCreateDlg::SetSchedulerFactory(std::function<std::shared_ptr<TTaskScheduler>()> factory) {
    SchedulerFactory() = std::move(factory);
}

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TLogonOption* source, TLogonOption* target, QWidget* parent)
    : QDialog(parent), options_(std::make_unique<TLogonBatchOptions>()) {
    setObjectName("LogonBatchFileCreateDlg");
    setWindowTitle("Create Batch File");
    options_->sourceOption = source;
    options_->targetOption = target;

    auto* databases = new QGroupBox("Database", this);
    databases->setObjectName("gbDatabases");
    auto* dbLayout = new QVBoxLayout(databases);
    lblSourceDBType_ = NewLabel("lblSourceDBType", databases);
    lblSourceDBOptionString_ = NewLabel("lblSourceDBOptionString", databases);
    lblDestDBType_ = NewLabel("lblDestDBType", databases);
    lblDestDBOptionString_ = NewLabel("lblDestDBOptionString", databases);
    for (QLabel* l : {lblSourceDBType_, lblSourceDBOptionString_, lblDestDBType_, lblDestDBOptionString_})
        dbLayout->addWidget(l);
    QFont bold = lblSourceDBType_->font();
    bold.setBold(true);
    lblSourceDBType_->setFont(bold);
    lblDestDBType_->setFont(bold);
    ShowOption(source, " (Source DB)", lblSourceDBType_, lblSourceDBOptionString_);
    ShowOption(target, " (Target DB)", lblDestDBType_, lblDestDBOptionString_);

    edtSessionFile_ =
        NewFileEdit("edtSessionFile", "Session File", "Session files (*.uld;*.ulq;*.uls;*.ula)|*.uld;*.ulq;*.uls;*.ula",
                    "", TFileNameEdit::TMode::fmOpen, this);
    edtLogFile_ =
        NewFileEdit("edtLogFile", "Log File", "Log files (*.log)|*.log", "log", TFileNameEdit::TMode::fmSave, this);
    edtBatchFile_ =
        NewFileEdit("edtBatchFile", "Batch File", kBatchFileFilter, kBatchFileExt, TFileNameEdit::TMode::fmSave, this);
    auto* files = new QFormLayout;
    auto addRow = [&](const char* caption, TFileNameEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit->LineEdit());
        files->addRow(label, edit);
    };
    addRow("&Session File", edtSessionFile_);
    addRow("&Log File", edtLogFile_);
    addRow("&Batch File", edtBatchFile_);
    // Instead of the saved password in the session file: a file only the user can read, which
    // the script names.
    chkPasswordFile_ = new QCheckBox("&Read the password from a file", this);
    chkPasswordFile_->setObjectName("chkPasswordFile");
    edtPasswordFile_ = NewFileEdit("edtPasswordFile", "Password File", "Password files (*.password)|*.password",
                                   "password", TFileNameEdit::TMode::fmSave, this);
    edtPasswordFile_->setEnabled(false);
    connect(chkPasswordFile_, &QCheckBox::toggled, edtPasswordFile_, &QWidget::setEnabled);
    files->addRow(chkPasswordFile_);
    addRow("&Password File", edtPasswordFile_);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* schedule = buttons->addButton("Create && Schedule &Task", QDialogButtonBox::ActionRole);
    schedule->setObjectName("btnScheduleTask");
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    connect(ok, &QPushButton::clicked, this, [this] { CreateFile(); });
    connect(schedule, &QPushButton::clicked, this, [this] { CreateAndSchedule(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        succeeded_ = false;
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(databases);
    layout->addLayout(files);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumSize(460, 367);
    resize(560, 367);
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::SetSessionFile(const std::string& sessionFile) {
    std::string log, batch;
    TBatchOptions::DeriveNames(sessionFile, log, batch);
    edtSessionFile_->SetFileName(sessionFile);
    if (sessionFile.empty()) return;
    edtLogFile_->SetFileName(log);
    edtBatchFile_->SetFileName(batch);
    edtPasswordFile_->SetFileName(TBatchOptions::DerivePasswordFileName(sessionFile));
}

bool TLogonBatchFileCreateDlg::CopyAndCreate() {
    options_->sessionFileName = edtSessionFile_->FileName();
    options_->logFileName = edtLogFile_->FileName();
    options_->batchFileName = edtBatchFile_->FileName();
    options_->passwordFileName = chkPasswordFile_->isChecked() ? edtPasswordFile_->FileName() : std::string();
    if (chkPasswordFile_->isChecked() && options_->passwordFileName.empty()) {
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
    OpenInEditor(options_->batchFileName);
    succeeded_ = true;
    accept();
    return true;
}

bool TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!CopyAndCreate()) return false;
    auto scheduler = NewScheduler();
    TTaskListForm tasks(scheduler, this);
    tasks.SetPresetProgram(TBatchOptions::AbsoluteName(options_->batchFileName));
    if (scheduler->Available()) tasks.NewTask();
    tasks.exec();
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
