/*
 * Loads an XML file into a tinyxml2 document and reads it by slash-separated paths. Each lookup
 * first walks to the parent of the path's last name, then searches that parent's children for the
 * name, starting from the document or a given element.
 */
#include "engine/xml.h"

#include "engine/file.h"

namespace Zorel {

XML::XML(const String& path) {
    Bytes bytes = readFile(path);
    // An empty read skips parsing, so the document stays empty and find returns null.
    if (!bytes.empty()) document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

tinyxml2::XMLNode* XML::findParent(const String& path, String& lastName, int& depth) {
    return findParentFrom(&document, path, lastName, depth);
}

// For "a/b/c" depth is 2, lastName is "c" and the result is node b under a. Only the first child
// of each name is followed; a missing step gives null.
tinyxml2::XMLNode* XML::findParentFrom(tinyxml2::XMLNode* start, const String& path, String& lastName, int& depth) {
    std::vector<String> parts = path.split("/");
    depth = static_cast<int>(parts.size()) - 1;
    lastName = parts.empty() ? String() : parts.back();
    if (!start || depth <= 0) return start;
    tinyxml2::XMLNode* node = start->FirstChildElement(parts[0].c_str());
    for (int i = 1; node && i < depth; ++i) node = node->FirstChildElement(parts[i].c_str());
    return node;
}

XML::Element* XML::find(const String& path) {
    String last;
    int depth = 0;
    tinyxml2::XMLNode* parent = findParent(path, last, depth);
    if (!parent || last.empty()) return nullptr;
    return parent->FirstChildElement(last.c_str());
}

// Returns -1 when the parent is missing, 0 when it merely has no such child.
int XML::count(Element* element, const String& path) {
    String last;
    int depth = 0;
    tinyxml2::XMLNode* parent = findParentFrom(element, path, last, depth);
    if (!parent) return -1;
    int n = 0;
    if (last.empty()) return 0;
    for (Element* e = parent->FirstChildElement(last.c_str()); e; e = e->NextSiblingElement(last.c_str())) ++n;
    return n;
}

XML::Element* XML::at(Element* element, const String& path, int i) {
    String last;
    int depth = 0;
    tinyxml2::XMLNode* parent = findParentFrom(element, path, last, depth);
    if (!parent || last.empty() || i < 0) return nullptr;
    Element* e = parent->FirstChildElement(last.c_str());
    // Counts i down over same-named siblings from zero; running past the last leaves e null.
    for (; e && i > 0; --i) e = e->NextSiblingElement(last.c_str());
    return e;
}

ReturnValue XML::attribute(Element* element, const char* name) {
    if (!element || !name) return ReturnValue();
    const char* value = element->Attribute(name);
    return value ? ReturnValue(String(value)) : ReturnValue();
}

}  // namespace Zorel
