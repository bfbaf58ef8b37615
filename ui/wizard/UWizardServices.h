#pragma once
// What the wizard's objects reach of the running application: its session object factory and the
// source database.
namespace mt {
class TConvertSessionObjectFactory;
class TDBObjectFactory;
}  // namespace mt

namespace mt::ui {

// Raises "TApp not create." when there is no application object.
TConvertSessionObjectFactory& SessionFactory();
// Null when the program has no source database.
TDBObjectFactory* SourceDBFactory();

}  // namespace mt::ui
