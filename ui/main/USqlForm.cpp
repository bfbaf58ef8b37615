/*
 * Lets the user edit SQL, run it on a runner thread and see rows, messages and timing. Run expands
 * defines and macros, decides between a single query and a script and starts the runner, whose
 * callbacks are queued back to the form's thread, where Finish hands the rows to the model or
 * reports what was changed. running_ tells both sides whether a run is under way, and the buttons,
 * the editor and the navigator follow it. After a run the model may go on reading rows by itself,
 * so stopping and the status text cover both phases.
 */
#include "ui/main/USqlForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "support/UMessageBoxes.h"
#include "ui/main/UPanDBGrid.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlHighlighter.h"
#include "ui/main/USqlMruList.h"
#include "ui/main/UTextViewForm.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui_USqlForm.h"

namespace mt::ui {

namespace {

constexpr const char* kSqlFilter = "Sql file (*.sql)|*.sql";
constexpr int kMaxColumnWidth = 200;

// The style's standard icon stands in where the desktop theme has none of that name.
QIcon ThemeIcon(const QWidget* w, const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(name, w->style()->standardIcon(fallback));
}

// Milliseconds to seconds with three decimals: 1234 ms gives "1.234".
QString Seconds(const QElapsedTimer& timer) { return QString::number(timer.elapsed() / 1000.0, 'f', 3); }

}  // namespace

// The callback Run passes to AskMacros. A prompt that returns no value counts as empty text.
std::string AskValue(const std::string& name) {
    return AskInput(nullptr, "Set Value", "Enter value for \"" + name + "\"").value_or("");
}

// The order matters: setupUi creates the widgets used below, the model must exist before it is
// connected, and CreateActions must run before the toolbar loop looks the actions up by name.
TSqlForm::TSqlForm(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<::Ui::SqlForm>()),
      mruList_(std::make_unique<TSqlMruList>()),
      textView_(std::make_unique<TTextViewForm>(this)) {
    ui_->setupUi(this);
    QPlainTextEdit* editor = ui_->edtSql;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    editor->setFont(font);
    // Measured after the font is set, so a tab is as wide as four spaces of that font.
    editor->setTabStopDistance(4 * editor->fontMetrics().horizontalAdvance(' '));
    highlighter_ = new TSqlHighlighter(editor->document());
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &TSqlForm::HighlightBrackets);

    model_ = new TQueryResultModel(this);
    ui_->grdResult->SetResult(model_);
    connect(model_, &TQueryResultModel::fetchFailed, this, [this](const QString& message) {
        AddMessage(message, true);
        // The pane may have been hidden after a successful query, so a read that fails later has
        // to bring it back.
        ui_->memMessage->show();
    });
    connect(model_, &TQueryResultModel::pendingUpdatesChanged, this, &TSqlForm::UpdateNavigator);
    // Rows read on their own thread: the window shows it and Stop (Esc) ends it.
    connect(model_, &TQueryResultModel::readingChanged, this, [this](bool reading) {
        // Reading can end while a run is under way; Stop must stay usable then.
        actStop_->setEnabled(running_ || reading);
        ui_->prgRead->setVisible(reading);
        // During a run the panel was just cleared and elapsed_ still belongs to the previous run,
        // so the status is left alone until Finish.
        if (!running_ && model_->HasQuery()) ShowStatus();
    });
    connect(model_, &TQueryResultModel::recordCountChanged, this, [this] {
        if (!running_ && model_->HasQuery()) ShowStatus();
    });
    connect(ui_->grdResult, &TPanDBGrid::largeValueClicked, this, &TSqlForm::ShowLargeValue);

    CreateActions();
    // The grid makes its navigator; it heads the result panel.
    navigator_ = CreateNavigator();
    ui_->layResult->insertWidget(0, navigator_);

    // A form cannot place widgets in a status bar's sections.
    ui_->stbSql->addWidget(ui_->stbPanel, 1);
    ui_->stbSql->addPermanentWidget(ui_->prgRead);

    // An empty name stands for a separator; the others are the object names given in CreateActions
    // and must match them.
    for (const char* name : {"actOpenSql", "actSaveSql", "actClear", "", "actRun", "actStop", "", "actWordWrap"}) {
        if (!*name) ui_->tbSql->addSeparator();
        else ui_->tbSql->addAction(findChild<QAction*>(name));
    }
    // Qt's button for the commands a narrow window cannot show has no name of its own.
    if (auto* more = ui_->tbSql->findChild<QToolButton*>("qt_toolbar_ext_button"))
        more->setAccessibleName("More Commands");

    setWindowIcon(QIcon::fromTheme("text-x-script", style()->standardIcon(QStyle::SP_FileIcon)));
    setFocusProxy(editor);
}

// The runner's callbacks hold this form's pointer, so the runner is stopped while the members
// still exist.
TSqlForm::~TSqlForm() { runner_.Stop(); }

void TSqlForm::CreateActions() {
    // The object name is the key by which the toolbar loop and the word wrap handler find the
    // action again.
    auto add = [this](const char* name, const QString& caption, const QString& hint, const QIcon& icon,
                      const std::function<void()>& run) {
        auto* a = new QAction(icon, caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        // The shortcut works while the focus is in this form or a child of it, so several open
        // forms do not compete for the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [run] { run(); });
        // An action's shortcut is live only once the action belongs to a widget.
        addAction(a);
        return a;
    };
    add("actOpenSql", "&Open Sql File", "Open Sql File", ThemeIcon(this, "document-open", QStyle::SP_DialogOpenButton),
        [this] {
            // LoadSqlFile throws on failure and is caught here, whereas SaveSqlFile shows its own
            // error, so the save action below needs no try.
            const QString file = ChooseSqlFile(false);
            if (file.isEmpty()) return;
            try {
                LoadSqlFile(file.toStdString());
            } catch (const std::exception& e) {
                ShowError(this, e.what());
            }
        })
        ->setShortcut(QKeySequence::Open);
    add("actSaveSql", "&Save Sql", "Save Sql", ThemeIcon(this, "document-save", QStyle::SP_DialogSaveButton), [this] {
        if (ui_->edtSql->toPlainText().isEmpty()) return;
        const QString file = ChooseSqlFile(true);
        if (!file.isEmpty()) SaveSqlFile(file.toStdString());
    })->setShortcut(QKeySequence::Save);
    add("actClear", "C&lear", "Clear Text", ThemeIcon(this, "edit-clear", QStyle::SP_LineEditClearButton),
        [this] { ui_->edtSql->clear(); });
    actRun_ = add("actRun", "&Run", "Execute (F5, F8, Ctrl+Enter)",
                  ThemeIcon(this, "media-playback-start", QStyle::SP_MediaPlay), [this] { Run(); });
    actRun_->setShortcuts(
        {QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F8), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    actStop_ = add("actStop", "S&top Execute", "Stop Fetch (Esc)",
                   ThemeIcon(this, "process-stop", QStyle::SP_BrowserStop), [this] { StopExecute(); });
    actStop_->setShortcut(QKeySequence(Qt::Key_Escape));
    // Nothing runs at first. SetRunning and the readingChanged handler switch it from then on, and
    // while it is off Esc is not taken by this action.
    actStop_->setEnabled(false);
    QAction* wrap = add(
        "actWordWrap", "&Word Wrap", "Word Wrap", ThemeIcon(this, "format-text-wrap", QStyle::SP_ArrowRight), [this] {
            // Looked up by name because the action is still being created when this lambda is
            // built.
            ui_->edtSql->setLineWrapMode(findChild<QAction*>("actWordWrap")->isChecked() ? QPlainTextEdit::WidgetWidth
                                                                                         : QPlainTextEdit::NoWrap);
        });
    wrap->setCheckable(true);

    // The grid's pop-up menu.
    auto* menu = new QMenu(this);
    menu->setObjectName("pmGrid");
    QAction* font = menu->addAction("&Font...", this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, ui_->grdResult->font(), this);
        if (ok) ui_->grdResult->setFont(chosen);
    });
    font->setObjectName("actGridFont");
    QAction* copy = menu->addAction("&Copy", this, [this] { ui_->grdResult->Copy(); });
    copy->setObjectName("actGridCopy");
    copy->setToolTip("Copy From Grid");
    copy->setShortcut(QKeySequence::Copy);
    // Limited to the grid itself, so the same standard keys keep their usual meaning in the SQL
    // editor.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QAction* paste = menu->addAction("&Paste", this, [this] { ui_->grdResult->Paste(); });
    paste->setObjectName("actGridPaste");
    paste->setToolTip("Paste To Grid");
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    // Being in the pop-up menu is not enough for the keys to work in the grid; the actions must
    // belong to it as well.
    ui_->grdResult->addAction(copy);
    ui_->grdResult->addAction(paste);
    ui_->grdResult->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position arrives in viewport coordinates, hence the mapping through
    // viewport().
    connect(ui_->grdResult, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(ui_->grdResult->viewport()->mapToGlobal(pos)); });
}

// Adds the editing commands to the bar the grid supplies. UpdateNavigator finds them by the object
// names set here, so a renamed command must be renamed there too.
QToolBar* TSqlForm::CreateNavigator() {
    QToolBar* bar = ui_->grdResult->NewNavigator(this);
    bar->setObjectName("navResult");
    auto add = [&](const char* name, const QString& hint, const char* icon, QStyle::StandardPixmap fallback,
                   const std::function<void()>& run) {
        QAction* a = bar->addAction(ThemeIcon(this, icon, fallback), hint, this, [run] { run(); });
        a->setObjectName(name);
        a->setToolTip(hint);
        return a;
    };
    bar->addSeparator();
    add("navInsert", "Insert record", "list-add", QStyle::SP_FileDialogNewFolder, [this] {
        // Without a current cell the row is -1, which InsertRow takes as the end of the rows.
        const int row = model_->InsertRow(ui_->grdResult->currentIndex().row());
        // A negative result means there is no new row to move to.
        if (row >= 0) ui_->grdResult->setCurrentIndex(model_->index(row, 0));
    });
    add("navDelete", "Delete record", "list-remove", QStyle::SP_TrashIcon,
        [this] { model_->DeleteRow(ui_->grdResult->currentIndex().row()); });
    add("navPost", "Post edit", "dialog-ok-apply", QStyle::SP_DialogApplyButton, [this] { Post(); });
    add("navCancel", "Cancel edit", "dialog-cancel", QStyle::SP_DialogCancelButton,
        [this] { model_->CancelUpdates(); });
    add("navRefresh", "Refresh data", "view-refresh", QStyle::SP_BrowserReload, [this] { Run(); });
    return bar;
}

// Works out every state afresh from the model and running_, so it can be called at any time after
// either changed. Posting and cancelling need an editable result as well as pending changes;
// nothing in the list is enabled during a run.
void TSqlForm::UpdateNavigator() {
    const bool editable = model_->IsEditable() && !running_;
    const bool pending = model_->HasPendingUpdates();
    for (const char* name : {"navInsert", "navDelete"}) navigator_->findChild<QAction*>(name)->setEnabled(editable);
    for (const char* name : {"navPost", "navCancel"})
        navigator_->findChild<QAction*>(name)->setEnabled(editable && pending);
    navigator_->findChild<QAction*>("navRefresh")->setEnabled(!running_);
}

// Returns the empty string when the dialog is dismissed; the callers take that as "do nothing".
QString TSqlForm::ChooseSqlFile(bool save) {
    QFileDialog dlg(this, save ? "Save Sql" : "Open Sql File");
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The constant is written as caption|pattern and is turned into Qt's filter form here.
    dlg.setNameFilter(TFileNameEdit::ToQtFilter(kSqlFilter));
    dlg.setDefaultSuffix("sql");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

// Throws when the file cannot be opened, before the editor is touched. The bytes are taken as
// UTF-8. The file name is remembered, so a later save on closing goes to the same file without
// asking.
void TSqlForm::LoadSqlFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw Exception("Cannot open \"" + fileName + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    ui_->edtSql->setPlainText(QString::fromStdString(text.str()));
    ui_->edtSql->document()->setModified(false);
    fileName_ = fileName;
    mruList_->AddFile(fileName);
}

// Reports failure with a message box and no return value; callers that need the result look at the
// document's modified flag, which is cleared on success only. Empty text is not written, so an
// existing file is not emptied.
void TSqlForm::SaveSqlFile(const std::string& fileName) {
    const std::string text = SqlText();
    if (text.empty()) return;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered text may fail to reach the disk only at this point.
    out.close();
    if (!out) {
        ShowError(this, "Cannot write \"" + fileName + "\"");
        return;
    }
    fileName_ = fileName;
    ui_->edtSql->document()->setModified(false);
    mruList_->AddFile(fileName);
    ShowMessage(this, "Sql File \"" + fileName + "\" Saved");
}

// Text set by the program counts as unmodified, so closing the form does not ask about it until
// the user edits it.
void TSqlForm::SetSqlText(const std::string& sql) {
    ui_->edtSql->setPlainText(QString::fromStdString(sql));
    ui_->edtSql->document()->setModified(false);
}

// Text of nothing but blanks is not worth saving and counts as unmodified.
bool TSqlForm::IsModified() const {
    return ui_->edtSql->document()->isModified() && !ui_->edtSql->toPlainText().trimmed().isEmpty();
}

// True means the form may go: nothing is unsaved, the user discarded the text, or it was saved.
// Cancelling the question or the file dialog, or a failed write, gives false.
bool TSqlForm::CanClose() {
    if (!IsModified()) return true;
    const QString text = "The SQL text of \"" + windowTitle() + "\" is not saved. Save it?";
    const QMessageBox::StandardButton answer =
        support::AskButton(this, support::TMessageKind::mkSaveDiscardCancel, text.toStdString(), "Unsaved SQL");
    switch (answer) {
        case QMessageBox::Discard:
            // Asked once: closing the program after closing the tab does not ask again.
            ui_->edtSql->document()->setModified(false);
            return true;
        case QMessageBox::Save: {
            // A text that came from a file or was saved before goes back to that file; the dialog
            // appears only for one without a name.
            const QString file = fileName_.empty() ? ChooseSqlFile(true) : QString::fromStdString(fileName_);
            if (file.isEmpty()) return false;
            SaveSqlFile(file.toStdString());
            // A failed write leaves the document modified, which keeps the form open.
            return !ui_->edtSql->document()->isModified();
        }
        default: return false;
    }
}

std::string TSqlForm::SqlText() const { return ui_->edtSql->toPlainText().toStdString(); }

QString TSqlForm::MessageText() const {
    // isHidden asks about the pane's own hide state, so the messages are still returned while the
    // whole form is not on screen.
    if (ui_->memMessage->isHidden()) return {};
    QStringList lines;
    for (const auto& [line, error] : messages_) lines << line;
    return lines.join('\n');
}

QString TSqlForm::StatusText() const { return ui_->stbPanel->text(); }

TPanDBGrid& TSqlForm::Grid() const { return *ui_->grdResult; }

QPlainTextEdit& TSqlForm::Editor() const { return *ui_->edtSql; }

void TSqlForm::AddMessage(const QString& text, bool error) {
    messages_.emplace_back(text, error);
    ShowMessages();
}

// Builds the whole pane from messages_ again, so code that changes or removes an entry in the list
// must call this for it to show.
void TSqlForm::ShowMessages() {
    QString html;
    for (const auto& [line, error] : messages_) {
        // Escaped because messages can quote SQL, where a < would otherwise be read as markup. An
        // empty message becomes a non-breaking space, so that it takes up a line as a spacer.
        const QString escaped = line.toHtmlEscaped();
        html +=
            (error ? "<div style=\"color:#c00000\">" : "<div>") + (escaped.isEmpty() ? "&nbsp;" : escaped) + "</div>";
    }
    ui_->memMessage->setHtml(html);
}

bool TSqlForm::IsRunning() const { return running_; }

// running_ is set first because UpdateNavigator reads it. Stop stays enabled after a run for as
// long as the model is still reading rows.
void TSqlForm::SetRunning(bool running) {
    running_ = running;
    actRun_->setEnabled(!running);
    actStop_->setEnabled(running || model_->IsReading());
    ui_->edtSql->setReadOnly(running);
    ui_->edtSql->viewport()->setCursor(running ? Qt::WaitCursor : Qt::IBeamCursor);
    UpdateNavigator();
}

// Prepares the selected text, or all of it, and starts the runner; it returns before the statement
// has finished. Every started run is meant to end in Finish, which undoes SetRunning(true).
void TSqlForm::Run() {
    if (running_) return;
    ui_->stbPanel->clear();
    messages_.clear();
    // This must be the first entry: the progress callback rewrites the front of the list and
    // Finish removes it.
    AddMessage("Executing...", false);
    // Cleared before the connection is tested, so a run without one leaves no rows of an earlier
    // result behind.
    model_->Clear();
    started_.start();
    if (!factory_ || !factory_->GetConnection().Connected()) {
        messages_.clear();
        AddMessage("Not logged on to a database.", true);
        ui_->pnlResult->hide();
        ui_->memMessage->show();
        return;
    }
    const QTextCursor cursor = ui_->edtSql->textCursor();
    // A selection's paragraph separators are line breaks to the database.
    std::string text =
        cursor.hasSelection() ? cursor.selectedText().replace(QChar(0x2029), '\n').toStdString() : SqlText();
    // A first answer, taken from the text before defines and macros are applied; the branches
    // below can override it.
    countRecords_ = factory_->GetDictionary().WantRecordCount(text);
    // Logged ahead of the macro prompts, so this entry shows the text without the values typed
    // into them.
    TLog::Global().Debug(MaskSqlKeys(text));
    ui_->pnlResult->hide();
    ui_->memMessage->show();

    // Defines are collected before they are applied, and macros are asked for in what is left. The
    // text is then taken back from the parser, so the tests below judge the expanded SQL.
    parser_.SetText(text);
    parser_.CollectDefines();
    parser_.ApplyDefines();
    parser_.AskMacros(&AskValue);
    text = parser_.Text();

    // Comments before the statement do not make a query a script.
    const std::string lowered = LowerCase(Trim(text.substr(SkipBlanksAndComments(text, 0, false))));
    TSqlRunRequest request;
    // Several statements run one after the other, whatever the first is.
    request.script = (lowered.rfind("select", 0) != 0 && lowered.rfind("pragma", 0) != 0) || HasSeveralStatements(text);
    // "select 1" alone is a single query. "select 1; select 2" is a script because of its second
    // statement, and "update t set a = 1" or a query that begins with "with" is one because of its
    // first word.
    if (request.script) {
        request.text = TDefinedValuesParser::WithoutDefineLines(text);
        // For a script this replaces the dictionary's answer: "select 1; select 2" may show a
        // record count, one that begins with "update" or contains " pivot" does not.
        countRecords_ = lowered.rfind("select", 0) == 0 && lowered.find(" pivot") == std::string::npos;
    } else {
        request.text = text;
        if (lowered.rfind("pragma", 0) == 0 || lowered.find(" pivot") != std::string::npos) countRecords_ = false;
        request.countRecords = countRecords_;
    }
    SetRunning(true);
    runner_.Start(
        factory_->GetConnection(), std::move(request),
        [this](std::int64_t affected) {
            // Queued to the form's thread, since widgets may be touched only there.
            QMetaObject::invokeMethod(
                this,
                [this, affected] {
                    // A progress report that arrives after Finish finds running_ false and is
                    // dropped, as the line it would rewrite is gone.
                    if (!running_ || messages_.empty()) return;
                    messages_.front().first = "Executing... " + QString::number(affected) + " Affected";
                    ShowMessages();
                },
                Qt::QueuedConnection);
        },
        [this](TSqlRunOutcome outcome) {
            // The outcome moves to the window's thread; the window may be gone by then.
            auto shared = std::make_shared<TSqlRunOutcome>(std::move(outcome));
            // The outcome owns its query and cannot be copied, so a shared pointer carries it and
            // the lambda stays copyable. With the form as context, Qt discards the call if the
            // form is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, shared] { Finish(std::move(*shared)); }, Qt::QueuedConnection);
        });
}

// Runs on the form's thread at the end of a run. An outcome with a query fills the grid even when
// an error came along with it; without one the result panel is hidden and the message pane tells
// what happened.
void TSqlForm::Finish(TSqlRunOutcome outcome) {
    SetRunning(false);
    // Takes away the "Executing..." line. The pane is not redrawn by this, hence the ShowMessages
    // call at the end.
    if (!messages_.empty()) messages_.erase(messages_.begin());
    if (outcome.cancelled) AddMessage("Execution cancelled by the user.", true);
    if (!outcome.error.empty()) {
        AddMessage(QString::fromStdString(outcome.error), true);
        // An empty line sets the error apart from the lines that follow.
        AddMessage({}, true);
    }
    const bool failed = !outcome.error.empty() || outcome.cancelled;
    // A line a statement when there were several, so the one that failed is plain to see.
    if (outcome.statements.size() > 1 || (failed && !outcome.statements.empty()))
        for (std::size_t i = 0; i < outcome.statements.size(); ++i)
            AddMessage(StatementLine(i + 1, outcome.statements[i]), !outcome.statements[i].error.empty());
    if (outcome.query) {
        // Either way the first rows are already read and are handed over with the query. A window
        // rereads the statement in blocks and needs the connection and text for it; otherwise the
        // open query is read on, and true says its first rows have been taken, even if there were
        // none.
        if (outcome.windowed)
            model_->SetWindow(factory_->GetConnection(), outcome.statement, std::move(outcome.query),
                              std::move(outcome.firstRows), outcome.recordCount);
        else model_->SetQuery(std::move(outcome.query), std::move(outcome.firstRows), true);
        ui_->pnlResult->show();
        ui_->memMessage->setVisible(!messages_.empty());
        ui_->grdResult->NarrowColumns(kMaxColumnWidth);
        // Kept in a field because ShowStatus runs again when counting or reading ends and must
        // still show the time of the run, not the time since its start.
        elapsed_ = Seconds(started_);
        ShowStatus();
        if (outcome.affected > 0) AddMessage(QString::number(outcome.affected) + " Affected", false);
    } else {
        ui_->pnlResult->hide();
        ui_->memMessage->show();
        // A failed run says so; a count of changed rows only when there is one to tell.
        if (!failed || outcome.affected > 0) AddMessage(QString::number(outcome.affected) + " Affected", false);
        if (failed) AddMessage(outcome.cancelled ? "Cancelled" : "Failed", true);
        AddMessage(Seconds(started_) + " seconds. ", false);
        elapsed_ = Seconds(started_);
        ui_->stbPanel->setText(failed ? "Failed  " + elapsed_ + " second(s)" : elapsed_ + " second(s)");
        emit statusChanged(StatusText());
    }
    ShowMessages();
    // SetRunning(false) updated the buttons while the model was still without the new result, so
    // whether it can be edited has to be looked at again.
    UpdateNavigator();
    // Sent last, when the grid, messages and status are in their final state for listeners.
    emit runFinished();
}

// Gives one line such as "2. delete from t -- 3 Affected". An error takes precedence over returned
// rows, and these over the affected count.
QString TSqlForm::StatementLine(std::size_t number, const TSqlStatementOutcome& statement) {
    QString text = QString::fromStdString(statement.text).simplified();
    // At most 60 characters remain: a text of 61 is cut to 57 plus three dots.
    if (text.size() > 60) text = text.left(57) + "...";
    QString outcome;
    if (!statement.error.empty()) outcome = "failed: " + QString::fromStdString(statement.error);
    else if (statement.returnedRows) outcome = "rows returned";
    else outcome = QString::number(statement.affected) + " Affected";
    return QString::number(number) + ". " + text + " -- " + outcome;
}

// RecordCount is -1 until the rows are counted, so the first call after a run may show the time
// alone; recordCountChanged calls this again later. With 1200 rows and 0.031 seconds the text is
// "1200 record(s)  0.031 second(s)".
void TSqlForm::ShowStatus() {
    QString status;
    const std::int64_t rows = model_->RecordCount();
    if (countRecords_ && rows >= 0) status = QString::number(rows) + " record(s)  ";
    ui_->stbPanel->setText(status + elapsed_ + " second(s)");
    if (model_->IsReading()) ui_->stbPanel->setText(ui_->stbPanel->text() + "  Reading rows...");
    emit statusChanged(StatusText());
}

// A run comes before background reading, so one call stops one of the two. A cancelled run still
// reports through Finish, with outcome.cancelled set.
void TSqlForm::StopExecute(bool wait) {
    if (running_) {
        if (wait) runner_.Stop();
        else runner_.Cancel();
    } else if (model_->IsReading()) {
        model_->StopReading();
    }
}

// ApplyUpdates throws with the database's message when a change cannot be written. The pane is
// shown explicitly, as it is usually hidden while a result is on view.
void TSqlForm::Post() {
    if (!model_->HasPendingUpdates()) return;
    try {
        model_->ApplyUpdates();
    } catch (const std::exception& e) {
        AddMessage(QString::fromStdString(e.what()), true);
        AddMessage({}, true);
        ui_->memMessage->show();
    }
}

// Takes the stored value from the model instead of the cell's displayed text. Blobs go to the byte
// view, everything else is turned into text; NULL becomes empty text.
void TSqlForm::ShowLargeValue(const QModelIndex& index) {
    const QVariant value = model_->Value(index.row(), index.column());
    if (value.typeId() == QMetaType::QByteArray) textView_->SetBytes(value.toByteArray());
    else textView_->SetText(value.toString());
    textView_->exec();
}

// Runs on every cursor move. In "f(a(b))" with the cursor after the first bracket, the scan from
// position 1 goes to depth 2 at 3, back to 1 at 5 and reaches 0 at 6, which is the partner.
void TSqlForm::HighlightBrackets() {
    QList<QTextEdit::ExtraSelection> selections;
    const QString text = ui_->edtSql->toPlainText();
    const int pos = ui_->edtSql->textCursor().position();
    static const QString open = "([{", close = ")]}";
    // The bracket before or after the cursor and its partner.
    for (int at : {pos - 1, pos}) {
        if (at < 0 || at >= text.size()) continue;
        const int o = static_cast<int>(open.indexOf(text[at])), c = static_cast<int>(close.indexOf(text[at]));
        if (o < 0 && c < 0) continue;
        const QChar self = text[at], partner = o >= 0 ? close[o] : open[c];
        // An opening bracket looks for its partner forwards, a closing one backwards.
        const int step = o >= 0 ? 1 : -1;
        int depth = 0, match = -1;
        for (int i = at; i >= 0 && i < text.size(); i += step) {
            // The scan starts on the bracket itself, which brings depth to 1. Only brackets of the
            // same kind are counted.
            if (text[i] == self) ++depth;
            else if (text[i] == partner && --depth == 0) {
                match = i;
                break;
            }
        }
        for (int p : {at, match}) {
            if (p < 0) continue;
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(ui_->edtSql->document());
            s.cursor.setPosition(p);
            s.cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
            // A bracket without a partner is marked alone in red, a pair in blue.
            s.format.setBackground(match < 0 ? QColor(255, 200, 200) : QColor(200, 230, 255));
            selections << s;
        }
        break;
    }
    // Set even when the list is empty, which takes away the marks of the previous position.
    ui_->edtSql->setExtraSelections(selections);
}

// The question comes before anything is stopped, so a refused close leaves a run and its result
// untouched.
void TSqlForm::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // The runner is stopped before the result is cleared, so no run is still at work when the
    // model lets its rows go.
    runner_.Stop();
    model_->Clear();
    QWidget::closeEvent(event);
}

}  // namespace mt::ui
