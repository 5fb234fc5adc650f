// Parsing of the framework's XML documents through TinyXML.
#pragma once

#include <string>

#include <tinyxml.h>

// Elements nested deeper than this in a document are dropped before parsing, together with
// everything inside them, so that neither the parser nor the element tree recurses without
// bound on a hostile document.
constexpr int kBkMaxXmlDepth = 256;

// Parses NUL-terminated UTF-8 text into `document` (default white-space condensing,
// unquoted attribute values accepted). Returns false when TinyXML sets its error flag. The
// parser gets a copy it cannot run off, whatever bytes the text ends with.
bool BkParseXml(TiXmlDocument& document, const char* text);

// The text with every element nested deeper than `max_depth` removed (start tag through
// its matching end tag). Text that stays within the limit is returned unchanged.
std::string BkPruneXmlDepth(const char* text, int max_depth);

// The value of the element's first child when that child is a text node, else null.
const char* BkFirstTextOf(const TiXmlElement* element);
