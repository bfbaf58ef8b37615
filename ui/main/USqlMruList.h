#pragma once
// The SQL files the SQL windows loaded or saved, most recent first.
#include <string>

#include "base/UAppConfig.h"
#include "base/URecentFiles.h"

namespace mt::ui {

class TSqlMruList : public TRecentFileList {
public:
    TSqlMruList() : TRecentFileList(std::string(kAppRegKey) + "\\SqlFileList") {}
    void AddFile(const std::string& fileName) { Add(fileName); }
};

}  // namespace mt::ui
