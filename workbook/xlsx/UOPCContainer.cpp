/*
 * Keeps the list of parts in an Open Packaging package with the relationships between them, and
 * produces the content types and relationship XML from it. Parts are addressed by their index,
 * which is valid in both the part list and the child lists, so these two must grow together.
 * Callers add a parent before its children and reserve fixed relationship ids before automatic
 * ones are handed out; the XML is built from whatever has been added by then.
 */
#include "workbook/xlsx/UOPCContainer.h"

#include <filesystem>

#include "base/UStrUtils.h"
#include "workbook/xlsx/UXpgWriteXML.h"

namespace mt {

// Extensions are held without a dot and in lower case, the form the content type lookup compares
// with.
TOPCContainer::TOPCContainer() {
    const std::pair<const char*, const char*> defaults[] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"},
        {"bin", "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"wmf", "image/x-wmf"},
        {"emf", "image/x-emf"},
    };
    for (const auto& [ext, type] : defaults) defaults_.emplace_back(ext, type);
}

// The first type registered for an extension stays; a later call differing only in letter case
// changes nothing.
void TOPCContainer::AddDefault(const std::string& extension, const std::string& contentType) {
    for (const auto& [e, t] : defaults_)
        if (SameText(e, extension)) return;
    defaults_.emplace_back(extension, contentType);
}

// A parent of 0 or more is a part's index, -1 is the package itself, and -2 means a part that no
// relationship points to. Names are matched without regard to case, and a name already present
// returns its old index with the other arguments ignored, so no second relationship is made.
int TOPCContainer::AddPart(const std::string& name, const std::string& contentType, int parent,
                           const std::string& relType, const std::string& relId) {
    const std::string key = LowerCase(name);
    if (const auto found = byName_.find(key); found != byName_.end()) return found->second;
    const int index = static_cast<int>(parts_.size());
    byName_.emplace(key, index);
    // Such a part still takes an empty child list, to keep the indexes aligned and to let it be a
    // parent itself.
    if (parent == -2) {
        parts_.push_back({name, contentType, parent, relType, relId});
        children_.emplace_back();
        return index;
    }
    std::vector<int>& siblings = parent < 0 ? rootChildren_ : children_.at(static_cast<std::size_t>(parent));
    std::unordered_set<std::string>& taken = idsTaken_[parent];
    TOPCPart p{name, contentType, parent, relType, relId};
    if (p.relId.empty()) {
        // The next free "rId" + number among the siblings.
        int n = static_cast<int>(siblings.size()) + 1;
        while (taken.count("rId" + std::to_string(n))) ++n;
        // Counting starts at the number of siblings plus one: after rId1 and rId2 it tries rId3,
        // and goes on to rId4 if rId3 is reserved. An id given by the caller is used as it stands.
        p.relId = "rId" + std::to_string(n);
    }
    taken.insert(p.relId);
    parts_.push_back(std::move(p));
    siblings.push_back(index);
    children_.emplace_back();  // after the push: it may move the sibling lists
    return index;
}

// The target is stored as the part's name but not entered in the name index, so the same target
// can be added repeatedly, each time as a new relationship.
void TOPCContainer::AddExternal(int parent, const std::string& relType, const std::string& target,
                                const std::string& relId) {
    TOPCPart p{target, "", parent, relType, relId, true};
    idsTaken_[parent].insert(relId);
    parts_.push_back(std::move(p));
    const int index = static_cast<int>(parts_.size() - 1);
    (parent < 0 ? rootChildren_ : children_.at(static_cast<std::size_t>(parent))).push_back(index);
    children_.emplace_back();
}

// Blocks an id for automatic numbering under this parent. It affects only parts added afterwards.
void TOPCContainer::ReserveId(int parent, const std::string& relId) {
    if (!relId.empty()) idsTaken_[parent].insert(relId);
}

// External targets count as children too, since they also need an entry in the relationships.
bool TOPCContainer::HasChildren(int source) const {
    return source < 0 ? !rootChildren_.empty() : !children_.at(static_cast<std::size_t>(source)).empty();
}

std::string TOPCContainer::ContentTypesXml() const {
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    // Attributes are given before the element they belong to, here and in the calls below.
    x.Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types").Begin("Types");
    for (const auto& [ext, type] : defaults_) x.Attr("Extension", ext).Attr("ContentType", type).Empty("Default");
    for (const auto& p : parts_) {
        // External targets are not stored in the package, so they have no content type to declare.
        if (p.contentType.empty() || p.external) continue;
        const std::string ext = LowerCase(std::filesystem::path(p.name).extension().string());
        bool byDefault = false;
        // An Override is spared only if both extension and type match a default. The generic xml
        // default never counts, so each typed XML part is listed by name, while a png of type
        // image/png is not.
        for (const auto& [e, t] : defaults_)
            byDefault = byDefault || ("." + e == ext && t == p.contentType && e != "xml");
        if (byDefault) continue;
        x.Attr("PartName", "/" + p.name).Attr("ContentType", p.contentType).Empty("Override");
    }
    x.End("Types");
    return out;
}

std::string TOPCContainer::RelsName(int source) const {
    if (source < 0) return "_rels/.rels";
    const std::filesystem::path p(parts_.at(static_cast<std::size_t>(source)).name);
    const std::string folder = p.parent_path().string();
    // The relationships sit in a _rels folder beside their source: xl/workbook.xml gives
    // xl/_rels/workbook.xml.rels. A source at the top level gets no leading slash.
    return (folder.empty() ? std::string() : folder + "/") + "_rels/" + p.filename().string() + ".rels";
}

std::string TOPCContainer::RelsXml(int source) const {
    std::string out;
    TXpgWriteXML x(out);
    x.Declaration();
    x.Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships").Begin("Relationships");
    const std::vector<int>& kids = source < 0 ? rootChildren_ : children_.at(static_cast<std::size_t>(source));
    const std::filesystem::path base =
        source < 0 ? std::filesystem::path()
                   : std::filesystem::path(parts_.at(static_cast<std::size_t>(source)).name).parent_path();
    for (int k : kids) {
        const TOPCPart& p = parts_.at(static_cast<std::size_t>(k));
        // An external target is written exactly as given, because making it relative as a path
        // would alter an address.
        if (p.external) {
            x.Attr("Id", p.relId)
                .Attr("Type", p.relType)
                .Attr("Target", p.name)
                .Attr("TargetMode", "External")
                .Empty("Relationship");
            continue;
        }
        // Targets are relative to the source's folder: from xl/worksheets/sheet1.xml, the part
        // xl/drawings/drawing1.xml becomes ../drawings/drawing1.xml. The generic form keeps
        // forward slashes on Windows. With no folder the full name is already relative.
        const std::string target =
            base.empty() ? p.name : std::filesystem::path(p.name).lexically_relative(base).generic_string();
        x.Attr("Id", p.relId).Attr("Type", p.relType).Attr("Target", target).Empty("Relationship");
    }
    x.End("Relationships");
    return out;
}

}  // namespace mt
