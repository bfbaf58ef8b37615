#include "ui/wizard/UDestSetController.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "app/base/UStrUtils.h"
#include "session/UFileDestOptions.h"
#include "ui/wizard/UFileDestUIPackage.h"
#include "ui/wizard/UNItemDestSetUIPackage.h"
#include "ui/wizard/USourceController.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void OpenWithDesktop(const std::string& path) {
    if (!path.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

namespace {

class TDestFileView : public TDataConvertView {
public:
    explicit TDestFileView(TDestFileUIPackage& package) : package_(package) {
        if (package.edtDataFile) {
            WatchEvent(package.edtDataFile);
            connect(package.edtDataFile, &TFileNameEdit::changed, this, [this] { DoChange(package_.edtDataFile); });
        }
        WatchEvent(package.cbbEncoding);
    }
    TDestFileUIPackage& package_;
};

}  // namespace

void TDestFileController::InitUI() {
    SetView(std::make_unique<TDestFileView>(PackageAs<TDestFileUIPackage>("TDestFileUIPackage")));
}

std::string TDestFileController::FileName() const {
    auto& package = static_cast<TDestFileView*>(View())->package_;
    return package.edtDataFile ? package.edtDataFile->FileName() : std::string();
}

void TDestFileController::UpdateView() {
    auto* options = dynamic_cast<TFileDestOptions*>(options_);
    if (!options) return;
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (package.edtDataFile) package.edtDataFile->SetFileName(options->destFile);
    const int index = package.cbbEncoding->findText(QString::fromStdString(options->encoding));
    if (index >= 0) package.cbbEncoding->setCurrentIndex(index);
}

void TDestFileController::UpdateOptions() {
    auto* options = dynamic_cast<TFileDestOptions*>(options_);
    if (!options) return;
    auto& package = static_cast<TDestFileView*>(View())->package_;
    if (package.edtDataFile) options->destFile = package.edtDataFile->FileName();
    options->encoding = package.cbbEncoding->currentText().toStdString();
}

void TFileDestController::SetRoleType(const std::string& type, const std::string&) {
    destType_ = type;
    file_ = std::make_unique<TDestFileController>();
    AddSubController(file_.get());
    export_ = AsController(SessionFactory().NewFileExportController(type));
    AddSubController(export_.get());
}

void TFileDestController::InitUIForSubControllers() {
    auto& package = PackageAs<TFileDestUIPackage>("TFileDestUIPackage");
    file_->BindUI(&package.file);
    export_->BindUI(package.Export());
    file_->SetOnChange([this](QObject* sender) { DoChange(sender); });
    export_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void TFileDestController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    file_->SetOptions(options);
    auto* dest = dynamic_cast<TFileDestOptions*>(options);
    export_->SetOptions(dest ? dest->ExportOptions() : nullptr);
}

void TFileDestController::ViewResult() {
    if (auto* dest = dynamic_cast<TFileDestOptions*>(options_)) OpenWithDesktop(dest->DestFileName());
}

void T1ItemDestSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TDestSetController::SetRoleType(type, setKind);
    dest_ = AsController(SessionFactory().NewDestController(type));
    AddSubController(dest_.get());
}

void T1ItemDestSetController::InitUIForSubControllers() {
    dest_->BindUI(package_);
    dest_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestSetController::SetOptions(options);
    auto* set = dynamic_cast<TDestSetOptions*>(options);
    dest_->SetOptions(set ? set->CurrentDestOptions() : nullptr);
}

void T1ItemDestSetController::ViewResult() {
    if (auto* file = dynamic_cast<TFileDestController*>(dest_.get())) file->ViewResult();
}

void TNItemDestSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TDestSetController::SetRoleType(type, setKind);
    contain_ = AsController(SessionFactory().NewDestSetContainController(type));
    AddSubController(contain_.get());
}

void TNItemDestSetController::InitUIForSubControllers() {
    auto& package = PackageAs<TNItemDestSetUIPackage>("TNItemDestSetUIPackage");
    contain_->BindUI(package.Contain());
    contain_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDestSetController::SetOptions(options);
    auto* set = dynamic_cast<TNItemDestSetOptions*>(options);
    contain_->SetOptions(set ? set->Container() : nullptr);
}

void TNItemDestSetController::ViewResult() {
    auto* set = dynamic_cast<TNItemDestSetOptions*>(options_);
    if (!set) return;
    // The last workbook written, or the folder of the files.
    if (TDestOptions* dest = set->CurrentDestOptions(); dest && !dest->DestFileName().empty())
        OpenWithDesktop(dest->DestFileName());
}

}  // namespace mt::ui
