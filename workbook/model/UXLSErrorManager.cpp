/*
 * Turns numeric problem codes into message texts and delivers them. A warning goes to the list and
 * to its callback, each if enabled, and never stops the caller. An error takes the first outlet it
 * finds, the callback before the list, and is thrown when there is neither.
 */
#include "workbook/model/UXLSErrorManager.h"

#include "base/UErrors.h"
#include "base/UStrUtils.h"

namespace mt {

std::string TXLSErrorManager::Text(int code, const std::string& arg) {
    std::string text;
    switch (code) {
        case XLSERR_UNKNOWN_ENCRYPTION: text = "Unknown type of encryption"; break;
        case XLSERR_WRONG_PASSWORD: text = "File is encrypted, password is wrong."; break;
        case XLSWARN_XML_READ: text = "XML read error: \"%s\""; break;
        case XLSWARN_DUPLICATE_SHEET_NAME: text = "There is allready a sheet with name \"%s\""; break;
        case XLSWARN_CHANGE_FILETYPE:
            text = "Workbook not empty. Data will be discarded when changing filetype.";
            break;
        default: text = "Unknown error";
    }
    return std::to_string(code) + ": " + ReplaceAll(text, "%s", arg);
}

void TXLSErrorManager::Warning(int code, const std::string& arg) {
    // Leaves before the counter, so an ignored read problem does not show in warnings either;
    // ignoreReadErrors starts out true.
    if (code == XLSWARN_XML_READ && ignoreReadErrors) return;
    ++warnings;
    const std::string message = "W" + Text(code, arg);
    if (listEnabled) messages.push_back(message);
    if (onWarning) onWarning(message);
}

void TXLSErrorManager::Error(int code, const std::string& arg) {
    ++errors;
    const std::string message = "E" + Text(code, arg);
    // With a callback set the message is not listed, even when listEnabled is true, and the caller
    // goes on after the error.
    if (onError) {
        onError(message);
        return;
    }
    if (listEnabled) {
        messages.push_back(message);
        return;
    }
    throw Exception(message);
}

void TXLSErrorManager::Clear() {
    hints = warnings = errors = fatals = 0;
    messages.clear();
}

}  // namespace mt
