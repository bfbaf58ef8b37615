/*
 * Keeps file names as string values numbered from 1 under one key of the store, newest first. Add
 * and Remove read the whole list through Items, edit it in memory and give it to Store, which
 * rewrites all the slots, so gaps close up and the numbering stays unbroken.
 */
#include "base/URecentFiles.h"

#include <algorithm>

#include "base/URegistry.h"

namespace mt {

std::vector<std::string> TRecentFileList::Items() const {
    TRegistry reg;
    std::vector<std::string> items;
    for (int i = 1; i <= capacity_; ++i)
        if (auto v = reg.ReadString(key_, std::to_string(i)); v && !v->empty()) items.push_back(*v);
    return items;
}

void TRecentFileList::Store(const std::vector<std::string>& items) {
    TRegistry reg;
    for (int i = 1; i <= capacity_; ++i) {
        const auto idx = static_cast<std::size_t>(i - 1);
        // Slots past the end of the list are deleted: with capacity 10 and three items, "4" to
        // "10" go, so no stale name comes back later.
        if (idx < items.size()) reg.WriteString(key_, std::to_string(i), items[idx]);
        else reg.DeleteValue(key_, std::to_string(i));
    }
}

void TRecentFileList::Add(const std::string& fileName) {
    if (fileName.empty()) return;
    auto items = Items();
    // Taking the name out first keeps it from standing in the list twice.
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    items.insert(items.begin(), fileName);
    if (items.size() > static_cast<std::size_t>(capacity_)) items.resize(static_cast<std::size_t>(capacity_));
    Store(items);
}

void TRecentFileList::Remove(const std::string& fileName) {
    auto items = Items();
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    Store(items);
}

}  // namespace mt
