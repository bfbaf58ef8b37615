#pragma once
// Creation of objects by qualified class name ("UUnit.TClass"), the way per-type and per-role
// classes are found. Registration is explicit, from start-up.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "base/UErrors.h"

namespace mt {

// Root of every class that can be created by name.
class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const = 0;
};

// The plain class name of T ("TUIPackage" for mt::ui::TUIPackage), for the cast message.
std::string TypeNameOf(const std::type_info& type);
template <typename T>
std::string TypeName() {
    return TypeNameOf(typeid(T));
}

// The one text for an object of the wrong class:
// "Cast Error: " + from + " to " + to + ", Real type: " + the object's class ("nil" for none).
[[noreturn]] void RaiseCastError(const std::string& fromName, const std::string& toName, const std::string& realType);

// Narrows an object handed over as fromName to T, or raises the cast error. toName defaults to
// T's own name; a role whose required class is only an alias of T names it.
template <typename T, typename From>
T& As(From* obj, const std::string& fromName, const std::string& toName = {}) {
    if (auto* typed = dynamic_cast<T*>(obj)) return *typed;
    RaiseCastError(fromName, toName.empty() ? TypeName<T>() : toName, obj ? obj->ClassName() : std::string("nil"));
}
template <typename T, typename From>
std::unique_ptr<T> As(std::unique_ptr<From> obj, const std::string& fromName, const std::string& toName = {}) {
    T& typed = As<T>(obj.get(), fromName, toName);
    obj.release();
    return std::unique_ptr<T>(&typed);
}

// As above, where the object may not be set yet: null stays null, a wrong class still raises.
template <typename T, typename From>
T* AsOptional(From* obj, const std::string& fromName, const std::string& toName = {}) {
    return obj ? &As<T>(obj, fromName, toName) : nullptr;
}

class TClassRegistry {
public:
    using Creator = std::function<std::unique_ptr<TObject>()>;

    static void Register(const std::string& qualifiedName, Creator creator);
    static bool IsRegistered(const std::string& qualifiedName);
    // Raises "Can not find class type: " + name (logged at error level first) when unknown.
    static std::unique_ptr<TObject> CreateObject(const std::string& qualifiedName);

    // Creates the class and narrows it to T (As above), the new object handled as handledAs.
    template <typename T>
    static std::unique_ptr<T> Create(const std::string& qualifiedName, const std::string& handledAs = "TObject",
                                     const std::string& toName = {}) {
        return As<T>(CreateObject(qualifiedName), handledAs, toName);
    }

private:
    static std::map<std::string, Creator>& Classes();
};

}  // namespace mt
