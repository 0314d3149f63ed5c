// Reading values out of a well-formed XML document (libxml2): no network,
// no external entities, no DTD (a document that declares one is refused), at
// most 64 attributes an element (a document that may hold more, counted as
// the "=" between two "<", is refused before parsing), and the parser's
// default limits on depth and text sizes.
#pragma once

#include <string>

namespace xml {

// The text content of the first element (document order) whose local name,
// ignoring ASCII case, is `nombre`, or begins with it when `prefijo`; when
// `hijo` is given and that element holds a descendant of that local name,
// the text of the descendant. False when the document is not well-formed
// or holds no such element. The text is as the document holds it (UTF-8),
// with its character references resolved.
bool TextoDe(const std::string& documento, const std::string& nombre, bool prefijo, std::string& texto,
             const std::string& hijo = {});

}  // namespace xml
