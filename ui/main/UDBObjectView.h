#pragma once
// Drives the left panel over the logged-on database: the schema list and the object tree.
// Filling the tree and its own pop-up commands come with the object tree's work; today the view
// fills the schema list, prepares the tree's root and answers the selection queries.
#include <QObject>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;

namespace mt {
class TDBObjectFactory;
class TDBDictionary;
}  // namespace mt

namespace mt::ui {

class TDBObjectView : public QObject {
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaList, QMenu* treeMenu,
                  std::function<void()> viewDataCommand, QObject* parent = nullptr);

    // After a successful logon.
    void SetFactory(TDBObjectFactory* factory);
    // After logoff.
    void ClearView();

    // The selected table or view (a node on the tree's third level), or empty.
    std::string GetSelectedObject() const;
    std::string GetSchema() const;

private:
    QTreeWidget* tree_;
    QLabel* schemaLabel_;
    QComboBox* schemaList_;
    QMenu* treeMenu_;
    std::function<void()> viewDataCommand_;
    TDBObjectFactory* factory_ = nullptr;
    TDBDictionary* dictionary_ = nullptr;
};

}  // namespace mt::ui
