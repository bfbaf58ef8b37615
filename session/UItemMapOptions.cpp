#include "session/UItemMapOptions.h"

namespace mt {

void TNTo1ItemMapOptions::ConfigItem(int index) {
    sourceSet_->ConfigItem(index);
    if (TDestOptions* dest = destSet_->CurrentDestOptions()) {
        dest->sharedDest = true;
        // With three items, index 0 is first and index 2 is last; a single item is both.
        dest->firstItem = index == 0;
        dest->lastItem = index == ItemCount() - 1;
    }
}

}  // namespace mt

#include <algorithm>

#include "base/UErrors.h"
#include "session/UFileDestOptions.h"
#include "session/USourceSetOptions.h"

namespace mt {

std::vector<std::string> TNToNItemMapOptions::DestinationFiles() {
    std::vector<std::string> files;
    auto* sources = dynamic_cast<TNItemSourceSetOptions*>(sourceSet_);
    if (!sources) return files;
    // Only the destination side is configured: naming the files reads nothing.
    for (const auto& sourceName : sources->Choice().items) {
        destSet_->ConfigItem(sourceName, sources->Choice().DestNameOf(sourceName));
        const std::string file = destSet_->CurrentDestOptions()->DestFileName();
        // Items that share a file list it once, in order of first use, and items without a file
        // name are left out.
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    // The destination set is left configured for the last item, so a run has to configure its own
    // items again.
    return files;
}

void TNToNItemMapOptions::ConfigItem(int index) {
    auto* sources = dynamic_cast<TNItemSourceSetOptions*>(sourceSet_);
    // The index is checked before it is used on the item list, and both sets are still untouched
    // when this raises.
    if (!sources || index < 0 || index >= sources->ItemCount())
        throw Exception("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
    const std::string sourceName = sources->Choice().items[static_cast<std::size_t>(index)];
    const std::string destName = sources->Choice().DestNameOf(sourceName);
    sources->ConfigItem(index);
    destSet_->ConfigItem(sourceName, destName);
    // Each table keeps all its own columns under their own names unless the user mapped them.
    if (!sources->CurrentSourceOptions()->mapColumns)
        if (auto* dest = dynamic_cast<TFileDestOptions*>(destSet_->CurrentDestOptions())) dest->ClearItems();
}

}  // namespace mt
