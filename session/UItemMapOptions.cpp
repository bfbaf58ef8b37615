#include "session/UItemMapOptions.h"

namespace mt {

void TNTo1ItemMapOptions::ConfigItem(int index) {
    sourceSet_->ConfigItem(index);
    if (TDestOptions* dest = destSet_->CurrentDestOptions()) {
        dest->sharedDest = true;
        dest->firstItem = index == 0;
        dest->lastItem = index == ItemCount() - 1;
    }
}

}  // namespace mt
