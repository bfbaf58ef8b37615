// [Content_Types].xml and the relationship parts.
#include <cstring>
#include <filesystem>

#include "base/UStrUtils.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSXReadHelpers.h"
#include "workbook/xlsx/UXLSZipReader.h"
#include "workbook/xlsx/UXmlReader.h"

namespace mt {

using namespace xlsxread;

namespace {

// Reads the package's content types and relationships, and gives other code a part's type or the
// parts it links to. ReadContentTypes must run before ContentTypeOf, which only searches the two
// maps filled there: overrides by part name, defaults by extension. Their keys are lower case and
// carry no leading slash, and ReadRels returns internal targets in the same slashless form,
// counted from the package root. Parts taken up here are marked in read_ by their lower-case
// names.
std::string ResolveTarget(const std::string& source, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    // From xl/worksheets/sheet1.xml the target ../drawings/drawing1.xml becomes
    // xl/drawings/drawing1.xml.
    std::filesystem::path p = std::filesystem::path(Folder(source)) / target;
    return p.lexically_normal().generic_string();
}

}  // namespace

void TXLSReadXLSX::ReadContentTypes() {
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        const char* local = Local(name);
        const char* type = XmlAttr(a, "ContentType");
        if (!type) return;
        // A later entry for the same key replaces the earlier one.
        if (std::strcmp(local, "Default") == 0 && XmlAttr(a, "Extension"))
            defaults_[LowerCase(XmlAttr(a, "Extension"))] = type;
        else if (std::strcmp(local, "Override") == 0 && XmlAttr(a, "PartName"))
            overrides_[LowerCase(
                std::string(XmlAttr(a, "PartName")).substr(XmlAttr(a, "PartName")[0] == '/' ? 1 : 0))] = type;
    };
    x.Feed(PartText("[Content_Types].xml"), true);
    read_["[content_types].xml"] = true;
}

std::string TXLSReadXLSX::ContentTypeOf(const std::string& part) const {
    if (const auto it = overrides_.find(LowerCase(part)); it != overrides_.end()) return it->second;
    const std::string ext = LowerCase(std::filesystem::path(part).extension().string());
    // extension() includes the dot, so ".xml" is looked up as "xml"; a name without extension
    // stays empty, since substr(1) would throw on it.
    const auto it = defaults_.find(ext.empty() ? ext : ext.substr(1));
    return it == defaults_.end() ? std::string() : it->second;
}

std::vector<TXLSReadXLSX::Rel> TXLSReadXLSX::ReadRels(const std::string& partName) {
    // The package itself has _rels/.rels, while xl/workbook.xml has xl/_rels/workbook.xml.rels.
    const std::string relsName = partName.empty()
                                     ? "_rels/.rels"
                                     : (Folder(partName).empty() ? "" : Folder(partName) + "/") + "_rels/" +
                                           std::filesystem::path(partName).filename().string() + ".rels";
    std::vector<Rel> rels;
    const TXLSZipReader::Entry* e = zip_->Find(relsName);
    // A part without relationships gives an empty list, not an error.
    if (!e) return rels;
    read_[LowerCase(relsName)] = true;
    TXmlReader x;
    x.onStart = [&](const char* name, TXmlAttrs a) {
        if (std::strcmp(Local(name), "Relationship") != 0) return;
        Rel r;
        r.id = XmlAttr(a, "Id") ? XmlAttr(a, "Id") : "";
        r.type = XmlAttr(a, "Type") ? XmlAttr(a, "Type") : "";
        const char* target = XmlAttr(a, "Target");
        const char* mode = XmlAttr(a, "TargetMode");
        r.external = mode && SameText(mode, "External");
        // External targets stay as written: path normalizing would fold the double slash of a web
        // address.
        r.target = target ? (r.external ? std::string(target) : ResolveTarget(partName, target)) : std::string();
        rels.push_back(std::move(r));
    };
    zip_->Read(*e, [&](std::string_view piece) { x.Feed(piece); });
    // The pieces carry no end mark, so an empty last one ends the parse.
    x.Feed({}, true);
    return rels;
}

}  // namespace mt
