#pragma once
// What the wizard's objects reach of the running application: its session object factory, the
// source database, and the data viewer of the main window.
#include <functional>
#include <string>

class QWidget;

namespace mt {
class TConvertSessionObjectFactory;
class TDBObjectFactory;
}  // namespace mt

namespace mt::ui {

// Raises "TApp not create." when there is no application object.
TConvertSessionObjectFactory& SessionFactory();
// Null when the program has no source database.
TDBObjectFactory* SourceDBFactory();

// Shows the rows of a statement over the source database; the main window installs the viewer.
using TDataViewer = std::function<void(QWidget* parent, const std::string& statement)>;
void SetDataViewer(TDataViewer viewer);
void ViewSourceData(QWidget* parent, const std::string& statement);

}  // namespace mt::ui
