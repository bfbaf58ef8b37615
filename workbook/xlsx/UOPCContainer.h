#pragma once
// The parts of a package, their relationships and content types (Open Packaging Conventions).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mt {

struct TOPCPart {
    std::string name;  // no leading "/"; the target of an external relationship
    std::string contentType;
    int parent = -1;  // -1: the package root; -2: no relationship (a carried part's own rels name it)
    std::string relType;
    std::string relId;
    bool external = false;
};

class TOPCContainer {
public:
    TOPCContainer();
    // Adds a part under its parent, numbering its relationship id after its siblings; a part made
    // again under the same name is found instead. relId overrides the numbering (carried parts).
    int AddPart(const std::string& name, const std::string& contentType, int parent, const std::string& relType,
                const std::string& relId = {});
    // Keeps an id of a parent free for a part added later under that id (carried parts, whose
    // ids other carried XML may name).
    void ReserveId(int parent, const std::string& relId);
    // A relationship to a target outside the package.
    void AddExternal(int parent, const std::string& relType, const std::string& target, const std::string& relId);
    const TOPCPart& Part(int index) const { return parts_.at(static_cast<std::size_t>(index)); }
    int PartCount() const { return static_cast<int>(parts_.size()); }
    void AddDefault(const std::string& extension, const std::string& contentType);

    std::string ContentTypesXml() const;
    // Relationship part of a source (-1 for the package) and its name: "_rels/.rels", "xl/_rels/workbook.xml.rels".
    std::string RelsXml(int source) const;
    std::string RelsName(int source) const;
    bool HasChildren(int source) const;

private:
    std::vector<TOPCPart> parts_;
    std::vector<std::pair<std::string, std::string>> defaults_;
    std::vector<int> rootChildren_;
    std::vector<std::vector<int>> children_;
    // Parts (not external targets) by lower-cased name, and the relationship ids taken under each
    // parent (-1 the package) by its parts, external targets and reservations: a package of
    // thousands of sheets adds each in constant time.
    std::unordered_map<std::string, int> byName_;
    std::unordered_map<int, std::unordered_set<std::string>> idsTaken_;
};

namespace opc {
inline constexpr const char* kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kRelCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr const char* kRelExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kRelTheme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr const char* kRelPrinterSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings";
}  // namespace opc

}  // namespace mt
