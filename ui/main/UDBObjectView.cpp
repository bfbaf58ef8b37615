#include "ui/main/UDBObjectView.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"

namespace mt::ui {

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaList, QMenu* treeMenu,
                             std::function<void()> viewDataCommand, QObject* parent)
    : QObject(parent),
      tree_(tree),
      schemaLabel_(schemaLabel),
      schemaList_(schemaList),
      treeMenu_(treeMenu),
      viewDataCommand_(std::move(viewDataCommand)) {
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { treeMenu_->popup(tree_->viewport()->mapToGlobal(pos)); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (viewDataCommand_) viewDataCommand_();
    });
}

void TDBObjectView::SetFactory(TDBObjectFactory* factory) {
    factory_ = factory;
    dictionary_ = factory ? &factory->GetDictionary() : nullptr;
    schemaList_->clear();
    const bool schemas = dictionary_ && dictionary_->SupportsSchemas();
    schemaLabel_->setVisible(schemas);
    schemaList_->setVisible(schemas);
    if (schemas) {
        for (const std::string& name : dictionary_->GetSchemaNames())
            schemaList_->addItem(QString::fromStdString(name));
        schemaList_->setCurrentText(QString::fromStdString(dictionary_->GetDefaultSchema()));
        schemaList_->setEnabled(true);
    }
}

void TDBObjectView::ClearView() {
    schemaList_->clear();
    tree_->clear();
    factory_ = nullptr;
    dictionary_ = nullptr;
}

std::string TDBObjectView::GetSelectedObject() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    // Level 2: a table under "Tables" or a view under "Views".
    if (!item || !item->parent() || !item->parent()->parent()) return {};
    return item->text(0).toStdString();
}

std::string TDBObjectView::GetSchema() const { return schemaList_->currentText().toStdString(); }

}  // namespace mt::ui
