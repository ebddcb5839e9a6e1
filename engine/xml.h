#pragma once
// Zorel::XML: an XML file in memory, asked with slash paths such as
// "TextureAtlas/sprite". Elements are tinyxml2's, owned by the document.
#include <tinyxml2.h>

#include "engine/string.h"

namespace Zorel {

class XML {
public:
    using Element = tinyxml2::XMLElement;

    // Reads the file whole; a missing or malformed file leaves no elements.
    explicit XML(const String& path);
    XML(const XML&) = delete;
    XML& operator=(const XML&) = delete;
    virtual ~XML() = default;

    // The first element down the path from the top; null when missing.
    Element* find(const String& path);
    // Elements named like the path's last part under the element the rest of
    // the path reaches from `element`; -1 when that parent is missing.
    int count(Element* element, const String& path);
    // The i-th of those elements, or null.
    Element* at(Element* element, const String& path, int i);
    // The attribute's value; empty (0 as an int) when missing.
    ReturnValue attribute(Element* element, const char* name);

    // Steps of find, count and at: the element holding the path's last part.
    tinyxml2::XMLNode* findParent(const String& path, String& lastName, int& depth);
    tinyxml2::XMLNode* findParentFrom(tinyxml2::XMLNode* start, const String& path, String& lastName, int& depth);

private:
    tinyxml2::XMLDocument document{true, tinyxml2::PRESERVE_WHITESPACE};
};

}  // namespace Zorel
