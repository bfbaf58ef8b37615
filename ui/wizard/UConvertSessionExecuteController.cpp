/*
 * Drives the run page: it wraps the page's widgets in output controls, builds an outputer over
 * them and hands that to the executor that converts the session. InitUI must come before Execute,
 * which uses the outputer and the message label unchecked, and a session must be set by then. The
 * variant for many items first attaches a second outputer for the batch, writing either to a grid
 * of items or to a second progress bar, and then lets the base class do the rest.
 */
#include "ui/wizard/UConvertSessionExecuteController.h"

#include <QApplication>

#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertOutputer.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

TConvertSessionExecuteController::TConvertSessionExecuteController() = default;
TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::InitUI() {
    auto& package = PackageAs<TConvertExecuteUIPackage>();
    bar_ = std::make_unique<TQtProgressBar>(package.output.pbConvert);
    message_ = std::make_unique<TQtLabel>(package.output.lblMessage);
    percent_ = std::make_unique<TQtLabel>(package.output.lblPercent);
    notify_ = std::make_unique<TQtLabel>(package.output.lblNotify);
    output_ = std::make_unique<TQtTextList>(package.output.memOutput);
    outputer_ = std::make_unique<TProgressConvertOutputer>(*bar_, *message_, *percent_, *notify_, *output_);
    // A derived class may already have made the executor and attached its batch outputer; a new
    // one here would lose that.
    if (!executor_) executor_ = SessionFactory().NewExecutor();
    executor_->SetOutputer(outputer_.get());
    if (session_) executor_->SetSession(session_);
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    // The session may arrive before or after InitUI: it is remembered here, and whichever of the
    // two calls comes second passes it to the executor.
    session_ = session;
    if (executor_) executor_->SetSession(session);
}

bool TConvertSessionExecuteController::Execute() {
    // Without a database factory for the source there is nothing to log on to and this step is
    // skipped. A failed connection returns before the previous output is cleared.
    if (TDBObjectFactory* db = SourceDBFactory(); db && !db->GetLogon().EnsureConnected()) return false;
    outputer_->logFileName = session_->Misc().logFile;
    outputer_->Clear();
    message_->SetText("Converting...");
    return executor_->Execute();
}

void TConvertSessionExecuteController::Stop() {
    if (executor_) executor_->Stop();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setApplicationDisplayName("MarrowtabConvert Stop");
}

namespace {

// The item grid of a run page that lists the items.
class TQtItemGrid : public TItemGridIntf {
public:
    explicit TQtItemGrid(QTableWidget* grid) : grid_(grid) {}
    int RowCount() const override { return grid_->rowCount(); }
    std::string Cell(int column, int row) const override { return CellText(grid_, row, column); }
    void SetCell(int column, int row, const std::string& text) override { SetCellText(grid_, row, column, text); }
    void SetCellColor(int column, int row, TColor color) override {
        // A Qt table cell can be without an item, and then there is nothing to colour. clRed gives
        // a dark red, any other value a dark green.
        if (QTableWidgetItem* item = grid_->item(row, column))
            item->setForeground(color == TColor::clRed ? QColor(0xC0, 0, 0) : QColor(0, 0x80, 0));
    }
    TGridColumnKind ColumnKind(int) const override { return TGridColumnKind::gckText; }
    bool HasChoice(int, const std::string&) const override { return false; }
    void AddChoice(int, const std::string&) override {}

private:
    QTableWidget* grid_;
};

// "TableSet" gives "tables"; a type that is not listed counts as files.
std::string ItemNoun(const std::string& sourceType) {
    if (sourceType == "TableSet") return "tables";
    if (sourceType == "MongoCollectionSet") return "collections";
    return "files";
}

}  // namespace

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController() = default;
TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() = default;

void TNItemConvertSessionExecuteController::InitUI() {
    auto& package = PackageAs<TNItemConvertExecuteUIPackage>();
    executor_ = SessionFactory().NewExecutor();
    if (TGridBatchOutputUIPackage* grid = package.GridOutput()) {
        const TItemMapColumnConfig& c = grid->ColumnConfig();
        grid_ = std::make_unique<TQtItemGrid>(grid->grdTables);
        batch_ = std::make_unique<TGridBatchOutputer>(*grid_, c.sourceItem, c.result, c.rows, c.destItem);
    } else if (TProgressBatchOutputUIPackage* progress = package.ProgressOutput()) {
        batchBar_ = std::make_unique<TQtProgressBar>(progress->pbBatch);
        batchMessage_ = std::make_unique<TQtLabel>(progress->lblBatchMessage);
        batchPercent_ = std::make_unique<TQtLabel>(progress->lblBatchPercent);
        batchNotify_ = std::make_unique<TQtLabel>(progress->lblBatchNotify);
        // Without a session the noun falls back to "tables", so a session set later does not
        // change it.
        const std::string sourceType = session_ ? session_->TypeOptions().sourceType : std::string("TableSet");
        batch_ = std::make_unique<TProgressBatchOutputer>(*batchBar_, *batchMessage_, *batchPercent_, *batchNotify_,
                                                          ItemNoun(sourceType));
    }
    // A page with neither kind of batch output leaves batch_ empty, and the executor is given
    // null.
    executor_->SetBatchOutputer(batch_.get());
    // Last, because the base class keeps the executor made above and adds the progress outputer
    // and the session to it.
    TConvertSessionExecuteController::InitUI();
}

}  // namespace mt::ui
