#include "ui/main/USqliteLogonForm.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>

#include "base/UClassRegistry.h"
#include "base/UErrors.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "ui/wizard/UMessages.h"
#include "ui_USqliteLogonForm.h"

namespace mt::ui {

namespace {

const char* const kSqliteFileFilter = "SQLite DB Files (*.db *.db3 *.sqlite)";
// Average characters of a typical path such as /home/someone/Documents/Marrowtab/sample.db, whose
// letters run wider than the average.
constexpr int kFileFieldChars = 60;

TSqliteDBLogonOption& SqliteOption(TDBLogonOption& option) {
    return As<TSqliteDBLogonOption>(&option, "TDBLogonOption");
}

}  // namespace

TSqliteLogonForm::TSqliteLogonForm(QWidget* parent)
    : TDBLogonForm(parent), ui_(std::make_unique<::Ui::SqliteLogonForm>()) {
    ui_->setupUi(this);
    connect(ui_->btnBrowse, &QPushButton::clicked, this, &TSqliteLogonForm::BrowseClicked);
    // Room for a typical path; a longer one shows its end (the file's name) and whole as a tip.
    QLineEdit* file = ui_->edtSqliteFile;
    FitFileField();
    connect(file, &QLineEdit::textChanged, file, [file](const QString& text) {
        file->setToolTip(text);
        if (!file->hasFocus()) file->setCursorPosition(static_cast<int>(text.size()));
    });
    // The designed size is the least it takes; larger fonts and scales grow it so nothing is cut.
    resize(sizeHint().expandedTo(QSize(394, 193)));
}

// Defined here because unique_ptr needs the complete generated Ui type to delete it, and the
// included ui header provides that.
TSqliteLogonForm::~TSqliteLogonForm() = default;

void TSqliteLogonForm::FitFileField() {
    QLineEdit* file = ui_->edtSqliteFile;
    file->setMinimumWidth(file->fontMetrics().averageCharWidth() * kFileFieldChars);
}

void TSqliteLogonForm::changeEvent(QEvent* event) {
    TDBLogonForm::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitFileField();
}

void TSqliteLogonForm::AfterSetConnection() {
    FillRecentList();
    // Only a converter writing into SQLite offers a new file; this program only reads from one, so
    // the dialog never creates a database.
    ui_->btnNew->setVisible(false);
}

void TSqliteLogonForm::Connect() { OpenWithPassword(*connection_, ui_->edtPassword->text().toStdString()); }

bool TSqliteLogonForm::CheckInput() {
    if (!ui_->edtSqliteFile->text().trimmed().isEmpty()) return true;
    ShowRefusal(this, "Please input Sqlite file name.");
    ui_->edtSqliteFile->setFocus();
    return false;
}

std::string TSqliteLogonForm::GetFailureDetail() const {
    return "  Sqlite file: " + ui_->edtSqliteFile->text().toStdString();
}

void TSqliteLogonForm::FillFromOption(TDBLogonOption& option) {
    const TSqliteDBLogonOption& o = SqliteOption(option);
    ui_->edtSqliteFile->setText(QString::fromStdString(o.database));
    ui_->chkUseUnicode->setChecked(o.UseUnicodeAsBool());
    ui_->edtPassword->setText(QString::fromStdString(o.password));
    ui_->chkSavePassword->setChecked(o.savePassword);
}

void TSqliteLogonForm::ProposeDatabase(const std::string& file) {
    // A file used before comes back with its saved settings; another one with none.
    const int saved = ui_->cbbRecentDatabases->findText(QString::fromStdString(file));
    if (saved >= 0) {
        ui_->cbbRecentDatabases->setCurrentIndex(saved);
        if (ui_->edtSqliteFile->text().toStdString() == file) return;
    }
    ui_->edtSqliteFile->setText(QString::fromStdString(file));
    ui_->edtPassword->clear();
    ui_->chkSavePassword->setChecked(false);
    ui_->edtPassword->setFocus();
}

void TSqliteLogonForm::FillOption(TDBLogonOption& option) {
    TSqliteDBLogonOption& o = SqliteOption(option);
    o.database = ui_->edtSqliteFile->text().trimmed().toStdString();
    o.password = ui_->edtPassword->text().trimmed().toStdString();
    o.savePassword = ui_->chkSavePassword->isChecked();
    // The option keeps this choice as text, not as a bool; FillFromOption reads it through
    // UseUnicodeAsBool.
    o.useUnicode = ui_->chkUseUnicode->isChecked() ? "True" : "False";
}

void TSqliteLogonForm::BrowseClicked() {
    QFileDialog dialog(this, tr("Sqlite File"));
    dialog.setObjectName(QStringLiteral("dlgSqliteFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromLatin1(kSqliteFileFilter));
    dialog.setDefaultSuffix(QStringLiteral("db"));
    const QString current = ui_->edtSqliteFile->text().trimmed();
    // Opens the dialog in the folder of the file already entered, with that file selected. A
    // relative name is resolved against the current directory by absolutePath.
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // Cancelling leaves the field as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ui_->edtSqliteFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// Must run before a form is looked up by this name, and the string has to match the lookup
// exactly. Each creation makes a new form without a parent, owned by the returned pointer.
void RegisterLogonFormClasses() {
    TClassRegistry::Register("USqliteLogonForm.TSqliteLogonForm", [] { return std::make_unique<TSqliteLogonForm>(); });
}

}  // namespace mt::ui
