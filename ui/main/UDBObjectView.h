#pragma once
// Drives the left panel over the logged-on database: the schema list, the tree of the database
// with its tables and views, and the tree's own commands (refresh, create, drop, structure, data).
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace mt {
class TDBObjectFactory;
class TDBDictionary;
class TUniSqlExecutor;
}  // namespace mt

namespace mt::ui {

class TDBObjectView : public QObject {
    Q_OBJECT
public:
    // The tree's images, by index.
    enum TImage { imDatabase, imTables, imViews, imTable, imView };

    TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaList, QMenu* treeMenu,
                  std::function<void()> viewDataCommand, QObject* parent = nullptr);
    ~TDBObjectView() override;

    // The tree's own commands are offered in this menu too, where the menu bar's keys and screen
    // readers find them (a pop-up menu is out of their reach until it opens).
    void AlsoOfferIn(QMenu* menu) { mainMenu_ = menu; }
    // After a successful logon.
    void SetFactory(TDBObjectFactory* factory);
    // After logoff.
    void ClearView();
    void RefreshTree();

    // The selected table or view (a node on the tree's third level), or empty.
    std::string GetSelectedObject() const;
    // Every selected table and view (Ctrl and Shift add to the selection), in tree order.
    std::vector<std::string> GetSelectedObjects() const;
    // The selected table (under "Tables"), or empty.
    std::string GetSelectedTable() const;
    std::string GetSchema() const;

    void CreateTable();
    void DropTable();
    void ViewTableStruct();

private:
    void PrepareTree();
    void FillNode(const QString& caption, TImage image, const std::vector<std::string>& names);
    void SelectionChanged();
    QAction* MenuItem(const char* name) const;

    QTreeWidget* tree_;
    QLabel* schemaLabel_;
    QComboBox* schemaList_;
    QMenu* treeMenu_;
    QMenu* mainMenu_ = nullptr;
    std::function<void()> viewDataCommand_;
    TDBObjectFactory* factory_ = nullptr;
    TDBDictionary* dictionary_ = nullptr;
    std::unique_ptr<TUniSqlExecutor> executor_;
    bool menuReady_ = false;
};

}  // namespace mt::ui
