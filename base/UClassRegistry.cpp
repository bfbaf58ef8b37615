#include "base/UClassRegistry.h"

#include "base/ULog.h"

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace mt {

std::string TypeNameOf(const std::type_info& type) {
    std::string name = type.name();
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled) name = demangled;
    std::free(demangled);
#endif
    // MSVC spells it "class mt::ui::TUIPackage"; both keep the namespaces.
    if (const auto blank = name.rfind(' '); blank != std::string::npos) name.erase(0, blank + 1);
    if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

void RaiseCastError(const std::string& fromName, const std::string& toName, const std::string& realType) {
    throw Exception("Cast Error: " + fromName + " to " + toName + ", Real type: " + realType);
}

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
