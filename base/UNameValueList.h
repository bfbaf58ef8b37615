#pragma once
// An ordered list of name=value entries with names matched without case; storing an empty value
// removes the name, as the platform's string lists do.
#include <string>
#include <utility>
#include <vector>

#include "base/UStrUtils.h"

namespace mt {

class TNameValueList {
public:
    void SetValue(const std::string& name, const std::string& value) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (!SameText(it->first, name)) continue;
            if (value.empty()) items_.erase(it);
            else it->second = value;
            return;
        }
        if (!value.empty()) items_.emplace_back(name, value);
    }
    std::string Value(const std::string& name) const {
        for (const auto& [n, v] : items_)
            if (SameText(n, name)) return v;
        return {};
    }
    bool Contains(const std::string& name) const {
        for (const auto& [n, v] : items_)
            if (SameText(n, name)) return true;
        return false;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [n, v] : items_) names.push_back(n);
        return names;
    }
    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace mt
