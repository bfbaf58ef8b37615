#include "ui/wizard/UExcelExportController.h"

#include <cmath>

#include "excel/UExcelExportOptions.h"
#include "ui/wizard/UExcelDestSetContainUIPackage.h"
#include "ui/wizard/UExcelExportUIPackage.h"

namespace mt::ui {

namespace {

class TExcelExportView : public TDataConvertView {
public:
    explicit TExcelExportView(TExcelExportUIPackage& package) : package(package) {
        WatchEvent(package.chkNewFile);
        WatchEvent(package.cbbSheetName);
        WatchEvent(package.edtRecordsPerSheet);
        connect(package.cbbSheetName, &QComboBox::currentTextChanged, this,
                [this] { DoChange(this->package.cbbSheetName); });
        connect(package.edtRecordsPerSheet, &QSpinBox::valueChanged, this,
                [this] { DoChange(this->package.edtRecordsPerSheet); });
        package.chkNewFile->setChecked(true);
    }
    TExcelExportUIPackage& package;
};

class TExcelDestSetContainView : public TDataConvertView {
public:
    explicit TExcelDestSetContainView(TExcelDestSetContainUIPackage& package) : package(package) {
        for (QObject* control :
             std::initializer_list<QObject*>{package.edtDataFolder, package.edtDataFile, package.rgFileType,
                                             package.rgStoreType, package.edtRecordsPerSheet})
            WatchEvent(control);
        package.rgFileType->SetItems({"Xls (Excel)", "Xlsx (Excel 2007)"});
        package.rgFileType->SetItemIndex(0);
        package.rgStoreType->SetItemIndex(0);
        connect(package.rgStoreType, &TRadioGroup::changed, this, [this] {
            EnableByStoreType();
            DoChange(this->package.rgStoreType);
        });
        EnableByStoreType();
    }
    void EnableByStoreType() {
        const bool filePerTable = package.rgStoreType->ItemIndex() <= 0;
        package.edtDataFolder->setEnabled(filePerTable);
        package.edtDataFile->setEnabled(!filePerTable);
    }
    TExcelDestSetContainUIPackage& package;
};

}  // namespace

void TExcelExportController::InitUI() {
    SetView(std::make_unique<TExcelExportView>(PackageAs<TExcelExportUIPackage>("TExcelExportUIPackage")));
}

void TExcelExportController::UpdateView() {
    auto* options = dynamic_cast<TExcelExportOptions*>(options_);
    if (!options) return;
    auto& package = static_cast<TExcelExportView*>(View())->package;
    package.chkNewFile->setChecked(options->replaceExistFile);
    package.cbbSheetName->setEditText(QString::fromStdString(options->sheetName));
    package.edtRecordsPerSheet->setValue(options->recordLimit);
    if (package.rgSaveType) package.rgSaveType->SelectText(QString::fromStdString(options->saveType));
}

void TExcelExportController::UpdateOptions() {
    auto* options = dynamic_cast<TExcelExportOptions*>(options_);
    if (!options) return;
    auto& package = static_cast<TExcelExportView*>(View())->package;
    options->replaceExistFile = package.chkNewFile->isChecked();
    options->sheetName = package.cbbSheetName->currentText().toStdString();
    options->recordLimit = package.edtRecordsPerSheet->value();
    options->saveType = package.rgSaveType ? package.rgSaveType->ItemText().toStdString() : "Replace";
}

void TExcelDestSetContainController::InitUI() {
    SetView(std::make_unique<TExcelDestSetContainView>(
        PackageAs<TExcelDestSetContainUIPackage>("TExcelDestSetContainUIPackage")));
}

void TExcelDestSetContainController::UpdateView() {
    auto* options = dynamic_cast<TExcelDestSetContainOptions*>(options_);
    if (!options) return;
    auto* view = static_cast<TExcelDestSetContainView*>(View());
    auto& package = view->package;
    package.edtDataFolder->SetFileName(options->destFolder);
    package.edtDataFile->SetFileName(options->destFile);
    if (!package.rgFileType->SelectText(QString::fromStdString(options->fileType))) package.rgFileType->SetItemIndex(0);
    if (!package.rgStoreType->SelectText(QString::fromStdString(options->storeType)))
        package.rgStoreType->SetItemIndex(0);
    package.edtRecordsPerSheet->setValue(options->recordLimit);
    view->EnableByStoreType();
}

void TExcelDestSetContainController::UpdateOptions() {
    auto* options = dynamic_cast<TExcelDestSetContainOptions*>(options_);
    if (!options) return;
    auto& package = static_cast<TExcelDestSetContainView*>(View())->package;
    options->destFolder = package.edtDataFolder->FileName();
    options->destFile = package.edtDataFile->FileName();
    options->encoding = package.cbbEncoding->currentText().toStdString();
    options->fileType = package.rgFileType->ItemText().toStdString();
    options->storeType = package.rgStoreType->ItemText().toStdString();
    options->recordLimit = package.edtRecordsPerSheet->value();
}

}  // namespace mt::ui
