#include "ui/main/UDBObjectView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/UUniSqlExecutor.h"
#include "ui/main/UCreateTableCommand.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

namespace {

// These captions are also keys: FillNode finds its node by them and GetSelectedTable tells a table
// from a view by them, so a node's text must stay equal to its constant.
constexpr const char* kTables = "Tables";
constexpr const char* kViews = "Views";

struct TMenuItem {
    const char* name;
    const char* caption;
    const char* hint;
};
// The names become the actions' object names, by which MenuItem finds them, and the order here is
// the order in the menu.
constexpr TMenuItem kMenuItems[] = {
    {"actRefreshTree", "&Refresh", "Refresh Object Tree"},
    {"actCreateTable", "&Create Table", "Create New Table"},
    {"actDropTable", "&Drop Table", "Drop Table"},
    {"actViewTableStruct", "View Table &Struct", "View Table Struct"},
    {"actViewTableData", "&View Table Data", "View Table Data"},
};

// The desktop theme's icon is preferred; the style's standard icon stands in where the theme has
// none.
QIcon Image(TDBObjectView::TImage image) {
    QStyle* style = QApplication::style();
    switch (image) {
        case TDBObjectView::imDatabase:
            return QIcon::fromTheme("server-database", style->standardIcon(QStyle::SP_DriveHDIcon));
        case TDBObjectView::imTables:
        case TDBObjectView::imViews: return QIcon::fromTheme("folder", style->standardIcon(QStyle::SP_DirIcon));
        case TDBObjectView::imTable:
            return QIcon::fromTheme("x-office-spreadsheet", style->standardIcon(QStyle::SP_FileIcon));
        case TDBObjectView::imView:
            return QIcon::fromTheme("document-preview", style->standardIcon(QStyle::SP_FileDialogContentsView));
    }
    return {};
}

// Waits with the wait cursor on the tree while the dictionary is read.
class TTreeWaitCursor {
public:
    explicit TTreeWaitCursor(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
    ~TTreeWaitCursor() { w_->unsetCursor(); }

private:
    QWidget* w_;
};

}  // namespace

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaList, QMenu* treeMenu,
                             std::function<void()> viewDataCommand, QObject* parent)
    : QObject(parent),
      tree_(tree),
      schemaLabel_(schemaLabel),
      schemaList_(schemaList),
      treeMenu_(treeMenu),
      viewDataCommand_(std::move(viewDataCommand)),
      executor_(std::make_unique<TUniSqlExecutor>()) {
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { treeMenu_->popup(tree_->viewport()->mapToGlobal(pos)); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (viewDataCommand_) viewDataCommand_();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    // textActivated is emitted only when the user picks an entry, so filling the list in
    // SetFactory does not start a refresh for each change.
    connect(schemaList_, &QComboBox::textActivated, this, [this](const QString& schema) {
        if (!dictionary_) return;
        dictionary_->SetCurrentSchema(schema.toStdString());
        if (QTreeWidgetItem* root = tree_->topLevelItem(0)) root->setText(0, schema);
        RefreshTree();
    });
}

TDBObjectView::~TDBObjectView() = default;

// Gives null until PrepareTree has first run, which is why ClearView and SelectionChanged test the
// result, while SetFactory, calling after PrepareTree, does not.
QAction* TDBObjectView::MenuItem(const char* name) const {
    for (QAction* a : treeMenu_->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

// A null factory detaches the dictionary and executor and empties the schema list, but leaves the
// tree as it is; ClearView is the call that empties it.
void TDBObjectView::SetFactory(TDBObjectFactory* factory) {
    factory_ = factory;
    dictionary_ = factory ? &factory->GetDictionary() : nullptr;
    executor_->SetConnection(factory ? &factory->GetConnection() : nullptr);
    schemaList_->clear();
    const bool schemas = dictionary_ && dictionary_->SupportsSchemas();
    schemaLabel_->setVisible(schemas);
    schemaList_->setVisible(schemas);
    if (schemas) {
        for (const std::string& name : dictionary_->GetSchemaNames())
            schemaList_->addItem(QString::fromStdString(name));
        schemaList_->setCurrentText(QString::fromStdString(dictionary_->GetDefaultSchema()));
        schemaList_->setEnabled(true);
        // GetSchema reads the combo box, so the list must be filled and its entry chosen before
        // this.
        dictionary_->SetCurrentSchema(GetSchema());
    }
    if (!factory_) return;
    PrepareTree();
    RefreshTree();
    for (const TMenuItem& item : kMenuItems) MenuItem(item.name)->setEnabled(true);
    // RefreshTree already did this, but the loop above has since enabled all the commands; the
    // table commands must again follow the selection.
    SelectionChanged();
}

void TDBObjectView::PrepareTree() {
    if (!menuReady_) {
        // Once, above the main window's export commands; later logons reuse them.
        QAction* before = treeMenu_->actions().isEmpty() ? nullptr : treeMenu_->actions().first();
        for (const TMenuItem& item : kMenuItems) {
            auto* action = new QAction(item.caption, treeMenu_);
            action->setObjectName(item.name);
            action->setToolTip(item.hint);
            action->setStatusTip(item.hint);
            treeMenu_->insertAction(before, action);
        }
        treeMenu_->insertSeparator(before);
        if (mainMenu_) {
            mainMenu_->addSeparator();
            for (const TMenuItem& item : kMenuItems) mainMenu_->addAction(MenuItem(item.name));
        }
        connect(MenuItem("actRefreshTree"), &QAction::triggered, this, &TDBObjectView::RefreshTree);
        connect(MenuItem("actCreateTable"), &QAction::triggered, this, &TDBObjectView::CreateTable);
        connect(MenuItem("actDropTable"), &QAction::triggered, this, &TDBObjectView::DropTable);
        connect(MenuItem("actViewTableStruct"), &QAction::triggered, this, &TDBObjectView::ViewTableStruct);
        connect(MenuItem("actViewTableData"), &QAction::triggered, this, [this] {
            if (viewDataCommand_) viewDataCommand_();
        });
        MenuItem("actRefreshTree")->setShortcut(QKeySequence::Refresh);
        MenuItem("actDropTable")->setShortcut(QKeySequence::Delete);
        for (const char* name : {"actRefreshTree", "actDropTable"}) {
            MenuItem(name)->setShortcutContext(Qt::WidgetShortcut);
            tree_->addAction(MenuItem(name));
        }
        menuReady_ = true;
    }
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(factory_->GetConnection().database)});
    root->setIcon(0, Image(imDatabase));
    root->setToolTip(0, root->text(0));
    for (auto [caption, image] : {std::pair{kTables, imTables}, std::pair{kViews, imViews}}) {
        auto* node = new QTreeWidgetItem(root, {caption});
        node->setIcon(0, Image(image));
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

// takeChildren only detaches the old items, so they are deleted here. The new ones are collected
// first and added in one call, which spares the view an update per name. Only the root is
// expanded.
void TDBObjectView::FillNode(const QString& caption, TImage image, const std::vector<std::string>& names) {
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        if (node->text(0) != caption) continue;
        qDeleteAll(node->takeChildren());
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(names.size()));
        for (const std::string& name : names) {
            auto* item = new QTreeWidgetItem({QString::fromStdString(name)});
            item->setIcon(0, Image(image));
            items << item;
        }
        node->addChildren(items);
        root->setExpanded(true);
    }
}

// Does nothing until PrepareTree has made the root. Names are read before their node is touched,
// so a failure on the tables leaves both nodes as they were, and one on the views leaves the
// tables refreshed. Without schema support the list is empty and the schema passed is an empty
// string.
void TDBObjectView::RefreshTree() {
    if (!dictionary_ || !tree_->topLevelItem(0)) return;
    TTreeWaitCursor wait(tree_);
    try {
        FillNode(kTables, imTable, dictionary_->GetTableNames(GetSchema()));
        FillNode(kViews, imView, dictionary_->GetViewNames(GetSchema()));
    } catch (const std::exception& e) {
        ShowError(tree_, e.what());
    }
    tree_->scrollToTop();
    // The old items are gone, so the menu and the dictionary's current table are brought in line
    // with whatever is current now.
    SelectionChanged();
}

void TDBObjectView::ClearView() {
    schemaList_->clear();
    tree_->clear();
    factory_ = nullptr;
    dictionary_ = nullptr;
    executor_->SetConnection(nullptr);
    for (const TMenuItem& item : kMenuItems)
        if (QAction* a = MenuItem(item.name)) a->setEnabled(false);
}

// With a view, a group node or nothing selected, the table commands are disabled and the
// dictionary's current table becomes an empty string.
void TDBObjectView::SelectionChanged() {
    const bool table = !GetSelectedTable().empty();
    for (const char* name : {"actDropTable", "actViewTableStruct"})
        if (QAction* a = MenuItem(name)) a->setEnabled(table && factory_);
    if (dictionary_) dictionary_->SetCurrentTable(GetSelectedTable());
}

// For a tree of root, "Tables" and "orders", the item "orders" has a parent and a grandparent and
// gives its name; "Tables" has only a parent and gives an empty string.
std::string TDBObjectView::GetSelectedObject() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    // Level 2: a table under "Tables" or a view under "Views".
    if (!item || !item->parent() || !item->parent()->parent()) return {};
    return item->text(0).toStdString();
}

std::vector<std::string> TDBObjectView::GetSelectedObjects() const {
    std::vector<std::string> names;
    const QTreeWidgetItem* root = tree_->topLevelItem(0);
    for (int group = 0; root && group < root->childCount(); ++group)
        for (int i = 0; i < root->child(group)->childCount(); ++i)
            if (const QTreeWidgetItem* item = root->child(group)->child(i); item->isSelected())
                names.push_back(item->text(0).toStdString());
    return names;
}

std::string TDBObjectView::GetSelectedTable() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    // A non-empty object name proves that the item and its parent exist, so this test must come
    // before the parent is used.
    if (GetSelectedObject().empty() || item->parent()->text(0) != kTables) return {};
    return item->text(0).toStdString();
}

std::string TDBObjectView::GetSchema() const { return schemaList_->currentText().toStdString(); }

void TDBObjectView::CreateTable() {
    if (!factory_) return;
    TNewTableCreator creator;
    creator.Execute(tree_, *factory_);
    // Runs whether or not a table was created, as the result of Execute is not looked at.
    RefreshTree();
}

void TDBObjectView::DropTable() {
    const std::string table = GetSelectedTable();
    if (table.empty()) {
        ShowRefusal(tree_, "Please select a table.");
        return;
    }
    if (!Confirm(tree_, "Drop table " + table + "?")) return;
    try {
        executor_->Execute(dictionary_->GetDropTableSQL(GetSchema(), table));
    } catch (const std::exception& e) {
        ShowError(tree_, e.what());
        return;
    }
    RefreshTree();
}

void TDBObjectView::ViewTableStruct() {
    const std::string table = GetSelectedTable();
    if (table.empty()) {
        ShowRefusal(tree_, "Please select a table.");
        return;
    }
    try {
        ShowTableStruct(tree_, *factory_, GetSchema(), table);
    } catch (const std::exception& e) {
        ShowError(tree_, e.what());
    }
}

}  // namespace mt::ui
