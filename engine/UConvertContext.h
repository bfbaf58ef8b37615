#pragma once
// The services the objects of a session work with: the source database, the row sources over
// its connection and the session object factory. The application builds them and gives them to
// the factory, which hands this context to every object it creates; nothing reaches them through
// globals.
namespace mt {

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;

struct TConvertContext {
    TDBObjectFactory* sourceDB = nullptr;
    TDBObjectFactory* destDB = nullptr;
    TDBConvertObjectFactory* sourceConvert = nullptr;
    TDBConvertObjectFactory* destConvert = nullptr;
    TConvertSessionObjectFactory* sessionFactory = nullptr;
    // The convert type of the session a command-line run executes.
    const TConvertTypeOptions* convertTypeOptions = nullptr;
};

}  // namespace mt
