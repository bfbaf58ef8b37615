/*
 * Holds the fixed table of export kinds and finds a row by its convert type key, so that captions,
 * file filters, extensions and action names come from one place.
 */
#include "ui/main/UExportKinds.h"

#include "base/UErrors.h"

namespace mt::ui {

const std::array<TExportKind, 4>& ExportKinds() {
    // Built on the first call and kept for the run, so references to its rows stay valid. The main
    // window pairs its own captions with these rows by position, so both must change together.
    static const std::array<TExportKind, 4> kinds = {{
        {"TableToExcel", "Export Table To Excel", "Export Table To Excel Session", "Export From Table",
         "Export Table Session File (*.uld)|*.uld", "uld", "TableSessions", "actExportTable", "actOpenTableSession"},
        {"QueryToExcel", "Export Query To Excel", "Export Query To Excel Session", "Export From Query",
         "Export Qeury Session File (*.ulq)|*.ulq", "ulq", "QuerySessions", "actExportQuery", "actOpenQuerySession"},
        {"TableSetToExcelSet", "Export Tables To Excel", "Export Tables To Excel Session", "Export All Tables",
         "Export All Tables Session File (*.ula)|*.ula", "ula", "AllSessions", "actExportTables",
         "actOpenTablesSession"},
        {"TableSetToExcel", "Export Similar Tables To 1 Sheet", "Export Similar Tables To 1 Sheet Session",
         "Export Similar Tables", "Export Similar Tables Session File (*.uls)|*.uls", "uls", "SimilarTablesSessions",
         "actExportSimilarTables", "actOpenSimilarTablesSession"},
    }};
    return kinds;
}

// The whole key must match, case included, so "TableSetToExcel" is never taken for
// "TableSetToExcelSet".
const TExportKind& ExportKindOf(const std::string& convertType) {
    for (const TExportKind& kind : ExportKinds())
        if (convertType == kind.convertType) return kind;
    throw Exception("Unknown convert type: " + convertType);
}

}  // namespace mt::ui
