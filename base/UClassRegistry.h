#pragma once
// Creation of objects by qualified class name ("UUnit.TClass"), the way per-type and per-role
// classes are found. Registration is explicit, from start-up.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/UErrors.h"

namespace mt {

// Root of every class that can be created by name.
class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const = 0;
};

class TClassRegistry {
public:
    using Creator = std::function<std::unique_ptr<TObject>()>;

    static void Register(const std::string& qualifiedName, Creator creator);
    static bool IsRegistered(const std::string& qualifiedName);
    // Raises "Can not find class type: " + name (logged at error level first) when unknown.
    static std::unique_ptr<TObject> CreateObject(const std::string& qualifiedName);

    // Creates and checks the base: "Cast Error: " + handledAs + " to " + baseName + ", Real type: " + class.
    template <typename Base>
    static std::unique_ptr<Base> Create(const std::string& qualifiedName, const std::string& baseName,
                                        const std::string& handledAs = "TObject") {
        std::unique_ptr<TObject> obj = CreateObject(qualifiedName);
        if (auto* typed = dynamic_cast<Base*>(obj.get())) {
            obj.release();
            return std::unique_ptr<Base>(typed);
        }
        throw Exception("Cast Error: " + handledAs + " to " + baseName + ", Real type: " + obj->ClassName());
    }

private:
    static std::map<std::string, Creator>& Classes();
};

}  // namespace mt
