/*
 * Passes the destination columns on to the column structure and turns item names into names usable
 * as a single path part.
 */
#include "session/UFileExportOptions.h"

#include "engine/UDataWriter.h"

namespace mt {

void TFileExportOptions::SetColumns(const std::vector<std::string>& names, const TNameValueList& dateFormats,
                                    const std::vector<std::string>& numericColumns, const TNameValueList& nullTexts) {
    // All four lists are replaced, not merged, so nothing from an earlier item remains.
    destStruct_.selectedFields = names;
    destStruct_.dateFormats = dateFormats;
    destStruct_.numericColumns = numericColumns;
    destStruct_.nullTexts = nullTexts;
}

// Works on a copy; "a/b\c" gives "a_b_c".
std::string TDestSetContainOptions::FileNameOf(const std::string& itemName) {
    std::string name = itemName;
    for (char& c : name)
        if (c == '\\' || c == '/') c = '_';
    return name;
}

}  // namespace mt
