#pragma once
// Problems inside the workbook model: "<code>: <text>"; warnings are silent unless listed or an
// event is set, errors raise unless the message list is enabled.
#include <functional>
#include <string>
#include <vector>

namespace mt {

enum : int {
    XLSERR_UNKNOWN_ENCRYPTION = 1002,
    XLSERR_WRONG_PASSWORD = 1004,
    XLSWARN_XML_READ = 2001,
    XLSWARN_DUPLICATE_SHEET_NAME = 3003,
    XLSWARN_CHANGE_FILETYPE = 6003,
};

class TXLSErrorManager {
public:
    // Builds the text of a code with its "%s" filled.
    static std::string Text(int code, const std::string& arg = {});
    void Warning(int code, const std::string& arg = {});
    void Error(int code, const std::string& arg = {});
    void Clear();

    int hints = 0, warnings = 0, errors = 0, fatals = 0;
    bool listEnabled = false;
    bool ignoreReadErrors = true;
    std::vector<std::string> messages;
    std::function<void(const std::string&)> onWarning;
    std::function<void(const std::string&)> onError;
};

}  // namespace mt
