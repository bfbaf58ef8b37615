#pragma once
// An options class's persisted fields declared once: key, older keys read in its place when it is
// absent, how the value is written, and the value when every key is absent. The one table drives
// saving (in table order, which is the order of the keys in the file), loading, comparing and
// copying. The store is an INI file, or any store with the same Read/Write/ValueExists calls
// (the settings store): "section" is then the store's key.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/UFolders.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtils.h"

namespace mt {

enum class TFieldText {
    ftText,          // the text as it is
    ftPath,          // a file or folder name, written as it is; a leading "~/" reads as the home folder
    ftInteger,       // decimal
    ftBool01,        // "1" / "0"
    ftBool01IfSet,   // "1" / "0", but false is written only over a key already there: an option that is
                     // off leaves the file as it was before the option existed
    ftBoolMinusOne,  // "-1" / "0"; "True" or any non-zero integer reads as true
    ftLines,         // each line break (CR LF, LF, CR) as "{<br>}", keeping the value on one line; read as CR LF
};

// When a key gives way to its fallbacks, and the last of them to the absent value.
enum class TFallbackWhen {
    fwAbsent,  // the key is not there
    fwEmpty,   // the key is not there or its value is empty
};

template <typename T>
class TFieldTable {
public:
    using TMember = std::variant<std::string T::*, int T::*, bool T::*>;
    using TValue = std::variant<std::string, int, bool>;
    struct TField {
        const char* key;
        TMember member;
        TFieldText text;
        TValue absent;
        std::vector<const char*> fallbacks;  // left out: none
        TFallbackWhen fallbackWhen = TFallbackWhen::fwAbsent;
    };

    explicit TFieldTable(std::vector<TField> fields) : fields_(std::move(fields)) {}
    const std::vector<TField>& Fields() const { return fields_; }

    template <typename Store>
    void Save(const T& o, Store& store, const std::string& section) const {
        for (const TField& f : fields_) {
            switch (f.text) {
                case TFieldText::ftText:
                case TFieldText::ftPath:
                    store.WriteString(section, f.key, o.*std::get<std::string T::*>(f.member));
                    break;
                case TFieldText::ftInteger: store.WriteInteger(section, f.key, o.*std::get<int T::*>(f.member)); break;
                case TFieldText::ftBool01: store.WriteBool(section, f.key, o.*std::get<bool T::*>(f.member)); break;
                case TFieldText::ftBool01IfSet:
                    if (o.*std::get<bool T::*>(f.member) || store.ValueExists(section, f.key))
                        store.WriteBool(section, f.key, o.*std::get<bool T::*>(f.member));
                    break;
                case TFieldText::ftBoolMinusOne:
                    store.WriteString(section, f.key, o.*std::get<bool T::*>(f.member) ? "-1" : "0");
                    break;
                case TFieldText::ftLines: {
                    const std::string& text = o.*std::get<std::string T::*>(f.member);
                    store.WriteString(
                        section, f.key,
                        ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", "{<br>}"), "\r", "{<br>}"), "\n", "{<br>}"));
                    break;
                }
            }
        }
    }

    template <typename Store>
    void Load(T& o, const Store& store, const std::string& section) const {
        for (const TField& f : fields_) {
            // The first of the key and its fallbacks that holds a value; none: the absent value.
            const auto holds = [&](const char* key) {
                return store.ValueExists(section, key) &&
                       (f.fallbackWhen == TFallbackWhen::fwAbsent || !store.ReadString(section, key, "").empty());
            };
            const char* key = f.key;
            for (std::size_t i = 0; i < f.fallbacks.size() && !holds(key); ++i) key = f.fallbacks[i];
            if (!holds(key)) {
                std::visit([&](auto member) { Assign(o.*member, f.absent); }, f.member);
                continue;
            }
            switch (f.text) {
                case TFieldText::ftText:
                    o.*std::get<std::string T::*>(f.member) = store.ReadString(section, key, "");
                    break;
                case TFieldText::ftPath:
                    o.*std::get<std::string T::*>(f.member) = ExpandHomePath(store.ReadString(section, key, ""));
                    break;
                case TFieldText::ftInteger:
                    o.*std::get<int T::*>(f.member) = store.ReadInteger(section, key, std::get<int>(f.absent));
                    break;
                case TFieldText::ftBool01:
                case TFieldText::ftBool01IfSet:
                    o.*std::get<bool T::*>(f.member) = store.ReadBool(section, key, std::get<bool>(f.absent));
                    break;
                case TFieldText::ftBoolMinusOne: {
                    const std::string v = Trim(store.ReadString(section, key, ""));
                    std::int64_t n = 0;
                    bool& b = o.*std::get<bool T::*>(f.member);
                    if (SameText(v, "true")) b = true;
                    else if (TryStrToInt(v, n)) b = n != 0;
                    else b = std::get<bool>(f.absent);
                    break;
                }
                case TFieldText::ftLines:
                    o.*std::get<std::string T::*>(f.member) =
                        ReplaceAll(store.ReadString(section, key, ""), "{<br>}", "\r\n");
                    break;
            }
        }
    }

    bool Equal(const T& a, const T& b) const {
        for (const TField& f : fields_)
            if (!std::visit([&](auto member) { return a.*member == b.*member; }, f.member)) return false;
        return true;
    }

    void Copy(T& to, const T& from) const {
        for (const TField& f : fields_) std::visit([&](auto member) { to.*member = from.*member; }, f.member);
    }

private:
    template <typename V>
    static void Assign(V& to, const TValue& value) {
        to = std::get<V>(value);
    }

    std::vector<TField> fields_;
};

}  // namespace mt
