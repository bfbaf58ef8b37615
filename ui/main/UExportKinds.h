#pragma once
// The four kinds of export the main window offers, in the order of the "File" menu.
#include <array>
#include <string>

namespace mt::ui {

struct TExportKind {
    const char* convertType;     // "TableToExcel", …
    const char* command;         // the export command's caption
    const char* sessionCommand;  // the session command's caption
    const char* startCaption;    // the start dialog's caption for both of its rows
    const char* filter;          // the open-file dialog's filter, "Name (*.ext)|*.ext"
    const char* defaultExt;      // without the dot
    const char* recentList;      // the recent list's key below the product's key
    const char* exportAction;    // object names
    const char* sessionAction;
};

// Table, Query, Tables, Similar Tables.
const std::array<TExportKind, 4>& ExportKinds();
// The kind of a convert type key; raises for an unknown key.
const TExportKind& ExportKindOf(const std::string& convertType);

}  // namespace mt::ui
