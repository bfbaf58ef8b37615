#include "base/UClassRegistry.h"

#include "base/ULog.h"

namespace mt {

std::map<std::string, TClassRegistry::Creator>& TClassRegistry::Classes() {
    static std::map<std::string, Creator> classes;
    return classes;
}

void TClassRegistry::Register(const std::string& qualifiedName, Creator creator) {
    Classes()[qualifiedName] = std::move(creator);
}

bool TClassRegistry::IsRegistered(const std::string& qualifiedName) { return Classes().count(qualifiedName) > 0; }

std::unique_ptr<TObject> TClassRegistry::CreateObject(const std::string& qualifiedName) {
    const auto it = Classes().find(qualifiedName);
    if (it == Classes().end()) {
        const std::string message = "Can not find class type: " + qualifiedName;
        TLog::Global().Error(message);
        throw Exception(message);
    }
    return it->second();
}

}  // namespace mt
