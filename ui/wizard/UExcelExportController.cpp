/*
 * Connects two Excel pages to their options: sheet and record limit of one workbook, and folder,
 * file and types for a set of tables. InitUI wraps a form's controls in a view that reacts to
 * edits and validates; UpdateView copies options into the controls and UpdateOptions copies them
 * back, both doing nothing while no options are set. InitUI has to run first, because the other
 * two cast View() to the page's own view class. On the workbook page FileNameChanged resets the
 * record limit from the extension and reloads the sheet list, so a stored limit or sheet must be
 * applied after it.
 */
#include "ui/wizard/UExcelExportController.h"

#include <QApplication>
#include <QLineEdit>
#include <filesystem>

#include "base/UFolders.h"
#include "base/UStrUtils.h"
#include "excel/UExcelExportOptions.h"
#include "excel/UExcelObject.h"
#include "ui/wizard/UExcelDestSetContainUIPackage.h"
#include "ui/wizard/UExcelExportUIPackage.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

namespace {

// Row limits per sheet of the two formats; the spin boxes are reset to them when the file name or
// file type changes, and cut back to them when a larger count is entered.
constexpr int kXlsRows = 65536;
constexpr int kXlsxRows = 1048576;

// Lower case with the leading dot: "Data.XLSX" gives ".xlsx", and "data" gives an empty string,
// which callers treat as no known format.
std::string ExtensionOf(const std::string& fileName) {
    return LowerCase(std::filesystem::path(fileName).extension().string());
}

// Keeps the replace choice apart from the check box, because the box is shown unticked while the
// file does not exist. The file name is a reference to the controller's string, so ClampRecords
// sees a new name as soon as FileNameChanged stores it.
class TExcelExportView : public TDataConvertView {
public:
    explicit TExcelExportView(TExcelExportUIPackage& package, std::string& fileName)
        : package(package), fileName_(fileName) {
        WatchEvent(package.chkNewFile);
        WatchEvent(package.cbbSheetName);
        WatchEvent(package.edtRecordsPerSheet);
        for (QCheckBox* box :
             {package.cellOptions.chkDateCells, package.cellOptions.chkHeaderStyle, package.cellOptions.chkFitColumns})
            if (box) WatchEvent(box);
        connect(package.cbbSheetName, &QComboBox::currentTextChanged, this,
                [this] { DoChange(this->package.cbbSheetName); });
        // The clamp runs before the change is reported, so listeners read the corrected count.
        connect(package.edtRecordsPerSheet, &QSpinBox::valueChanged, this, [this] {
            ClampRecords();
            DoChange(this->package.edtRecordsPerSheet);
        });
        connect(package.btnNewSheet, &QPushButton::clicked, this, [this] { NewSheet(); });
        // Qt emits clicked for the user's clicks and not for setChecked, so the untick that
        // ShowReplace does for a missing file leaves the remembered choice alone.
        connect(package.chkNewFile, &QCheckBox::clicked, this, [this](bool checked) { replace_ = checked; });
        ShowReplace();
    }

    // Replacing means something only for a file that exists: the box is ticked only then, and
    // otherwise keeps the choice for the runs that find the file.
    void ShowReplace() {
        const QSignalBlocker blocker(package.chkNewFile);
        package.chkNewFile->setChecked(replace_ && package.chkNewFile->isEnabled());
    }
    // With replace chosen and a new file name, the box is disabled and unticked but this still
    // returns true, so the saved option keeps the choice.
    bool Replace() const { return package.chkNewFile->isEnabled() ? package.chkNewFile->isChecked() : replace_; }
    void SetReplace(bool replace) {
        replace_ = replace;
        ShowReplace();
    }

    bool Validate() override {
        if (package.cbbSheetName->currentText().isEmpty())
            return Refuse(package.cbbSheetName, "choice or input sheet name");
        return true;
    }

    // An extension other than ".xlsx" and ".xlsb", or none, gets the smaller limit: 70000 rows for
    // "out.xls" become 65536 after a message, while "out.xlsx" keeps them.
    void ClampRecords() {
        QSpinBox* spin = package.edtRecordsPerSheet;
        const std::string ext = ExtensionOf(fileName_);
        // Without the blocker the corrected value would raise valueChanged again and run this
        // check a second time from inside itself.
        const QSignalBlocker blocker(spin);
        if (ext != ".xlsx" && ext != ".xlsb" && spin->value() > kXlsRows) {
            ShowRefusal(spin, "xls file sheet max records 65536.");
            spin->setValue(kXlsRows);
        } else if (spin->value() > kXlsxRows) {
            ShowRefusal(spin, "xlsx file sheet max records 1048576.");
            spin->setValue(kXlsxRows);
        }
    }

    // Adds the name to the list and selects it; the workbook is not touched. A cancelled or empty
    // input changes nothing, and the next FileNameChanged clears the added name with the rest of
    // the list.
    void NewSheet() {
        const std::optional<std::string> name = AskInput(package.btnNewSheet, "New Sheet", "Sheet Name");
        if (!name || name->empty()) return;
        package.cbbSheetName->addItem(QString::fromStdString(*name));
        package.cbbSheetName->setCurrentIndex(package.cbbSheetName->count() - 1);
    }

    TExcelExportUIPackage& package;

private:
    std::string& fileName_;
    bool replace_ = true;
};

}  // namespace

// "Book.XLSB" gives 1048576; "book.xls" and a name without an extension give 65536.
int MaxSheetRowsOf(const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    return ext == ".xlsx" || ext == ".xlsb" ? kXlsxRows : kXlsRows;
}

void TExcelExportController::InitUI() {
    SetView(std::make_unique<TExcelExportView>(PackageAs<TExcelExportUIPackage>(), fileName_));
}

// Does nothing before InitUI. Otherwise the limit and the replace box follow the new name, and the
// sheet list comes from the workbook if there is one. A failed load puts the typed sheet name back
// and passes the exception on to the caller.
void TExcelExportController::FileNameChanged(const std::string& fileName) {
    if (!View()) return;
    auto& package = static_cast<TExcelExportView*>(View())->package;
    fileName_ = fileName;
    // Blocked so that the reset is not reported as a user's edit.
    const QSignalBlocker spinBlocker(package.edtRecordsPerSheet);
    package.edtRecordsPerSheet->setValue(MaxSheetRowsOf(fileName));
    const bool exists = !Trim(fileName).empty() && std::filesystem::is_regular_file(fileName);
    package.chkNewFile->setEnabled(exists);
    // Has to follow setEnabled, since the tick depends on whether the box is enabled.
    static_cast<TExcelExportView*>(View())->ShowReplace();
    // Taken before clear(), which also empties the edit text; the paths that end without a sheet
    // list put it back.
    const QString typed = package.cbbSheetName->currentText();
    const QSignalBlocker comboBlocker(package.cbbSheetName);
    package.cbbSheetName->clear();
    if (!exists) {
        package.cbbSheetName->setEditText(typed);
        return;
    }
    TNativeExcelObject book;
    try {
        // The override cursor is a stack in Qt, so both the normal and the failing path must pop
        // it once, or the wait cursor would stay.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        book.Load(fileName);
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        package.cbbSheetName->setEditText(typed);
        throw;
    }
    for (const std::string& sheet : book.SheetNames()) package.cbbSheetName->addItem(QString::fromStdString(sheet));
    // Reached with empty text when the workbook lists no sheets; the page then still has a name to
    // validate.
    if (package.cbbSheetName->currentText().isEmpty()) package.cbbSheetName->setEditText("Data");
}

// With sheets "Data" and "Old" listed, "Old" selects the second and "Orders" falls back to "Data";
// with nothing listed, "Orders" becomes the text. The search is case sensitive, Qt's default.
void TExcelExportController::OfferSheetName(const std::string& name) {
    if (!View()) return;
    QComboBox* combo = static_cast<TExcelExportView*>(View())->package.cbbSheetName;
    if (combo->count() > 0) {
        const int index = combo->findText(QString::fromStdString(name));
        combo->setCurrentIndex(index >= 0 ? index : 0);
    } else {
        combo->setEditText(QString::fromStdString(name));
    }
}

void TExcelExportController::UpdateView() {
    auto* options = OptionsIfSet<TExcelExportOptions>();
    if (!options) return;
    auto* view = static_cast<TExcelExportView*>(View());
    auto& package = view->package;
    // Goes through the view rather than the box, so the stored choice survives while the file does
    // not exist.
    view->SetReplace(options->replaceExistFile);
    OfferSheetName(options->sheetName);
    package.edtRecordsPerSheet->setValue(options->recordLimit);
    if (package.rgSaveType) package.rgSaveType->SelectText(QString::fromStdString(options->saveType));
    package.cellOptions.Show(*options);
}

void TExcelExportController::UpdateOptions() {
    auto* options = OptionsIfSet<TExcelExportOptions>();
    if (!options) return;
    auto* view = static_cast<TExcelExportView*>(View());
    auto& package = view->package;
    options->replaceExistFile = view->Replace();
    options->sheetName = package.cbbSheetName->currentText().toStdString();
    options->recordLimit = package.edtRecordsPerSheet->value();
    // A form without the save type group stores "Replace"; absent cell option boxes leave their
    // options as they were.
    options->saveType = package.rgSaveType ? package.rgSaveType->ItemText().toStdString() : "Replace";
    package.cellOptions.Take(*options);
}

// The Excel set page.

namespace {

// The store type decides which of the two targets counts: the folder for a file per table, the
// file name otherwise. The file type and the file's extension are kept in step from both sides, by
// FileTypeChanged and MatchFileToType.
class TExcelDestSetContainView : public TDataConvertView {
public:
    explicit TExcelDestSetContainView(TExcelDestSetContainUIPackage& package) : package(package) {
        for (QObject* control :
             std::initializer_list<QObject*>{package.edtDataFolder, package.edtDataFile, package.rgFileType,
                                             package.rgStoreType, package.edtRecordsPerSheet})
            WatchEvent(control);
        for (QCheckBox* box :
             {package.cellOptions.chkDateCells, package.cellOptions.chkHeaderStyle, package.cellOptions.chkFitColumns})
            if (box) WatchEvent(box);
        package.rgFileType->SetItems({"Xls (Excel)", "Xlsx (Excel 2007)"});
        package.rgFileType->SetItemIndex(0);
        package.rgStoreType->SetItemIndex(0);
        package.edtDataFolder->SetMode(TFileNameEdit::TMode::fmFolder);
        // The default export folder is created at once so that the page starts with a usable
        // choice. A failure is ignored here through the error code; Validate still checks that the
        // folder exists.
        const std::filesystem::path folder = std::filesystem::path(GetMyDocumentsDir()) / "export_tables";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        package.edtDataFolder->SetFileName(folder.string());
        // Called directly because the signals are connected further down; this gives the first
        // selection its extension, filter, limit and enabled boxes without reporting a change.
        FileTypeChanged();
        EnableByStoreType();
        connect(package.rgStoreType, &TRadioGroup::changed, this, [this] {
            EnableByStoreType();
            DoChange(this->package.rgStoreType);
        });
        connect(package.rgFileType, &TRadioGroup::changed, this, [this] {
            FileTypeChanged();
            DoChange(this->package.rgFileType);
        });
        connect(package.edtRecordsPerSheet, &QSpinBox::valueChanged, this, [this] {
            ClampRecords();
            DoChange(this->package.edtRecordsPerSheet);
        });
        connect(package.edtDataFolder, &TFileNameEdit::changed, this,
                [this] { DoChange(this->package.edtDataFolder); });
        connect(package.edtDataFile, &TFileNameEdit::changed, this, [this] { DoChange(this->package.edtDataFile); });
        // Waits for the end of editing: on the way to "out.xlsx" the text passes through
        // "out.xls", which would switch the file type if each keystroke were matched.
        connect(package.edtDataFile->LineEdit(), &QLineEdit::editingFinished, this, [this] { MatchFileToType(); });
    }

    // What is written is what the page shows: a typed ".xls" or ".xlsx" chooses the file type, and
    // a name without an extension gets the chosen type's.
    void MatchFileToType() {
        const std::string ext = ExtensionOf(package.edtDataFile->FileName());
        if (ext == ".xls" && package.rgFileType->ItemIndex() != 0) package.rgFileType->SetItemIndex(0);
        if (ext == ".xlsx" && package.rgFileType->ItemIndex() != 1) package.rgFileType->SetItemIndex(1);
        package.edtDataFile->CompleteExtension();
    }

    // A negative index, meaning no selection, counts as a file per table too, as the first item
    // does.
    bool FilePerTable() const { return package.rgStoreType->ItemIndex() <= 0; }

    void EnableByStoreType() {
        package.edtDataFolder->setEnabled(FilePerTable());
        package.edtDataFile->setEnabled(!FilePerTable());
    }

    // Choosing Xlsx turns "out.xls" into "out.xlsx" and sets the limit to 1048576. A name without
    // an extension is left alone. Since the limit is overwritten, a stored one has to be set after
    // this call.
    void FileTypeChanged() {
        const bool xlsx = package.rgFileType->ItemIndex() == 1;
        TFileNameEdit* file = package.edtDataFile;
        file->SetDefaultExt(xlsx ? "xlsx" : "xls");
        file->SetFilter(xlsx ? "Excel 2007 file (*.xlsx)|*.xlsx" : "Excel file (*.xls)|*.xls");
        std::filesystem::path name(file->FileName());
        if (name.has_extension()) {
            name.replace_extension(xlsx ? ".xlsx" : ".xls");
            // The rename follows from the type change, which is reported on its own, so the file
            // box stays silent.
            const QSignalBlocker blocker(file);
            file->SetFileName(name.string());
        }
        const QSignalBlocker blocker(package.edtRecordsPerSheet);
        package.edtRecordsPerSheet->setValue(xlsx ? kXlsxRows : kXlsRows);
    }

    void ClampRecords() {
        QSpinBox* spin = package.edtRecordsPerSheet;
        const std::string ext = ExtensionOf(package.edtDataFile->FileName());
        const QSignalBlocker blocker(spin);
        if (ext == ".xlsx" && spin->value() > kXlsxRows) {
            ShowRefusal(spin, "xlsx file sheet max records 1048576.");
            spin->setValue(kXlsxRows);
        } else if (ext == ".xls" && spin->value() > kXlsRows) {
            ShowRefusal(spin, "xls file sheet max records 65536.");
            spin->setValue(kXlsRows);
        }
    }

    // Checks the target that the store type uses and ignores the other.
    bool Validate() override {
        auto missing = [](const std::string& folder) { return "Directory \"" + folder + "\" not exists."; };
        if (FilePerTable()) {
            const std::string folder = package.edtDataFolder->FileName();
            if (folder.empty()) return Refuse(package.edtDataFolder, "Please choice data file folder.");
            if (!std::filesystem::is_directory(folder)) return Refuse(package.edtDataFolder, missing(folder));
            return true;
        }
        // Done again here so that the name checked and later saved has its extension even if the
        // field has not finished editing.
        MatchFileToType();
        const std::string file = package.edtDataFile->FileName();
        if (file.empty()) return Refuse(package.edtDataFile, "Please choice data file.");
        // A bare "out.xls" has no parent path and passes; "/data/out.xls" needs an existing
        // "/data".
        const std::string folder = std::filesystem::path(file).parent_path().string();
        if (!folder.empty() && !std::filesystem::is_directory(folder))
            return Refuse(package.edtDataFile, missing(folder));
        return true;
    }

    TExcelDestSetContainUIPackage& package;
};

}  // namespace

void TExcelDestSetContainController::InitUI() {
    SetView(std::make_unique<TExcelDestSetContainView>(PackageAs<TExcelDestSetContainUIPackage>()));
}

void TExcelDestSetContainController::UpdateView() {
    auto* options = OptionsIfSet<TExcelDestSetContainOptions>();
    if (!options) return;
    auto* view = static_cast<TExcelDestSetContainView*>(View());
    auto& package = view->package;
    package.edtDataFolder->SetFileName(options->destFolder);
    package.edtDataFile->SetFileName(options->destFile);
    // An encoding the box does not list leaves its selection unchanged.
    const int encoding = package.cbbEncoding->findText(QString::fromStdString(options->encoding));
    if (encoding >= 0) package.cbbEncoding->setCurrentIndex(encoding);
    // A stored text that matches no item falls back to the first one, so both groups end with a
    // selection.
    if (!package.rgFileType->SelectText(QString::fromStdString(options->fileType))) package.rgFileType->SetItemIndex(0);
    if (!package.rgStoreType->SelectText(QString::fromStdString(options->storeType)))
        package.rgStoreType->SetItemIndex(0);
    // Both calls come after the groups are set, because they read the selected items, and before
    // the record limit, which FileTypeChanged would replace with the format's maximum.
    view->FileTypeChanged();
    view->EnableByStoreType();
    package.edtRecordsPerSheet->setValue(options->recordLimit);
    view->ClampRecords();
    package.cellOptions.Show(*options);
}

void TExcelDestSetContainController::UpdateOptions() {
    auto* options = OptionsIfSet<TExcelDestSetContainOptions>();
    if (!options) return;
    auto& package = static_cast<TExcelDestSetContainView*>(View())->package;
    options->destFolder = package.edtDataFolder->FileName();
    options->destFile = package.edtDataFile->FileName();
    // The form's encoding box is hidden and empty: it changes nothing then.
    if (package.cbbEncoding->count() > 0) options->encoding = package.cbbEncoding->currentText().toStdString();
    options->fileType = package.rgFileType->ItemText().toStdString();
    options->storeType = package.rgStoreType->ItemText().toStdString();
    options->recordLimit = package.edtRecordsPerSheet->value();
    package.cellOptions.Take(*options);
}

}  // namespace mt::ui
