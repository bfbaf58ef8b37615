#include "ui/wizard/UConvertRowsSelectController.h"

#include <QDate>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/UFolders.h"
#include "base/UStrUtils.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "ui/wizard/UConvertRowsSelectUIPackage.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

// The first entry is selected with signals blocked and before the handlers are connected, so
// building the view does not count as a change by the user. ShowPartFields is therefore called by
// hand.
TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& package) : package_(package) {
    WatchEvent(package.cbbConvertRows);
    WatchEvent(package.edtConvertRows);
    WatchEvent(package.edtSkipRows);
    {
        const QSignalBlocker blocker(package.cbbConvertRows);
        package.cbbConvertRows->setCurrentIndex(0);
    }
    ShowPartFields();
    connect(package.cbbConvertRows, &QComboBox::currentIndexChanged, this, [this] {
        // The fields are shown or hidden before the change is reported, so whoever handles it
        // finds the page in its new state.
        ShowPartFields();
        DoChange(package_.cbbConvertRows);
    });
    connect(package.edtConvertRows, &QSpinBox::valueChanged, this, [this] { DoChange(package_.edtConvertRows); });
    connect(package.edtSkipRows, &QSpinBox::valueChanged, this, [this] { DoChange(package_.edtSkipRows); });
}

void TConvertRowsSelectView::ShowPartFields() {
    // Index 0 stands for all rows and needs no numbers; any later entry shows the row count and
    // skip fields.
    const bool part = package_.cbbConvertRows->currentIndex() > 0;
    package_.edtConvertRows->setVisible(part);
    package_.edtSkipRows->setVisible(part);
    package_.lblSkipRows->setVisible(part);
}

void TConvertRowsSelectController::InitUI() {
    SetView(std::make_unique<TConvertRowsSelectView>(PackageAs<TConvertRowsSelectUIPackage>()));
}

void TConvertRowsSelectController::UpdateView() {
    auto& options = OptionsAs<TConvertRowsSelectOptions>();
    auto* view = static_cast<TConvertRowsSelectView*>(View());
    auto& package = view->Package();
    const int index =
        package.cbbConvertRows->findText(QString::fromStdString(options.loadRowsType), Qt::MatchFixedString);
    if (index >= 0) package.cbbConvertRows->setCurrentIndex(index);
    view->ShowPartFields();
    package.edtConvertRows->setValue(options.loadRows);
    package.edtSkipRows->setValue(options.skipRows);
}

void TConvertRowsSelectController::UpdateOptions() {
    auto& options = OptionsAs<TConvertRowsSelectOptions>();
    auto& package = static_cast<TConvertRowsSelectView*>(View())->Package();
    options.loadRowsType = package.cbbConvertRows->currentText().toStdString();
    options.loadRows = options.loadRowsType == "All" ? 0 : package.edtConvertRows->value();
    options.skipRows = package.edtSkipRows->value();
}

namespace {

// The miscellaneous area has no view of its own; this one only watches the log file field.
class TConvertMiscView : public TDataConvertView {
public:
    explicit TConvertMiscView(TConvertMiscUIPackage& package) : package(package) {
        WatchEvent(package.edtLogFile);
        WatchEvent(package.edtErrorsToAllow);
    }
    // A reference, so the package must outlive the view.
    TConvertMiscUIPackage& package;
};

}  // namespace

void TConvertMiscController::InitUI() {
    auto& package = PackageAs<TConvertMiscUIPackage>();
    SetView(std::make_unique<TConvertMiscView>(package));
    // The name is chosen with the browse button, which is where the check runs.
    package.edtLogFile->SetTypingEnabled(false);
    package.edtLogFile->SetFilter("Log File (*.log)|*.log");
    package.edtLogFile->SetDefaultExt("log");
    QObject::connect(package.edtLogFile, &TFileNameEdit::changed, View(), [this] { CheckLogFile(); });
    package.edtLogFile->SetFileName(GetAppStateDir(kProductName) +
                                    QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log");
}

void TConvertMiscController::CheckLogFile() {
    auto& package = static_cast<TConvertMiscView*>(View())->package;
    const std::string name = package.edtLogFile->FileName();
    if (name.empty()) return;
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (file) return;
    const std::string reason = std::strerror(errno);
    ShowRefusal(package.edtLogFile,
                "Can not create log file \"" + name + "\": " + reason + ", please select another file.");
    const QSignalBlocker blocker(package.edtLogFile);
    package.edtLogFile->SetFileName({});
}

void TConvertMiscController::UpdateView() {
    auto& options = OptionsAs<TConvertMiscOptions>();
    auto& package = static_cast<TConvertMiscView*>(View())->package;
    package.edtErrorsToAllow->setValue(options.errorsToAllow);
    package.edtLogFile->SetFileName(options.logFile);
    // Muted while filled: the check runs for a loaded name all the same.
    CheckLogFile();
}

void TConvertMiscController::UpdateOptions() {
    auto& options = OptionsAs<TConvertMiscOptions>();
    auto& package = static_cast<TConvertMiscView*>(View())->package;
    options.errorsToAllow = package.edtErrorsToAllow->value();
    options.logFile = package.edtLogFile->FileName();
}

}  // namespace mt::ui
