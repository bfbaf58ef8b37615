#pragma once
// A most-recently-used list of file names in the settings store: values "1" (most recent) to "10".
#include <string>
#include <vector>

namespace mt {

class TRecentFileList {
public:
    explicit TRecentFileList(std::string registryKey, int capacity = 10)
        : key_(std::move(registryKey)), capacity_(capacity) {}
    // Moves the name to the top (names compared exactly), dropping the oldest beyond the capacity.
    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);
    std::vector<std::string> Items() const;
    const std::string& Key() const { return key_; }

private:
    void Store(const std::vector<std::string>& items);
    std::string key_;
    int capacity_;
};

}  // namespace mt
