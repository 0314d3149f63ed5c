// Escaping: every rule by which a text is made safe for the place it goes,
// one function each, named after its rule.
#pragma once

#include <string>
#include <string_view>

namespace Tipos {

// Page text that may keep a few bare tags: CR gives <BR>; " & > and byte 160
// as references; "<" of a tag B, U, I, BR, SUB or SUP (or its closing tag)
// keeps the bare tag upper-cased, any other "<" gives &lt;; control bytes
// other than CR are dropped at the start and after another control byte or
// CR, copied otherwise; "'" and every other byte are copied.
std::string TrataHTML(std::string_view text);
// A preformatted block: " & < > as references, byte 160 a blank; every other
// byte (line breaks included, "'" too) copied.
std::string TrataPRE(std::string_view text);

}  // namespace Tipos

namespace escapa {

// Text or a double- or single-quoted attribute value of a page: all five
// markup characters & < > " ' as references (' as &#39;); every other byte copied.
std::string HTML(std::string_view text);
// The text of an XML element or attribute (the remote service's request):
// & < > " ' as references (' as &apos;); the control bytes that XML 1.0
// cannot hold (below 32 except tab) dropped; every other byte copied.
std::string XML(std::string_view text);
// A value put into a rich-text document: & < > as references; CR, LF and
// the item separator 254 become blanks, so that a value never splits an
// item; every other byte copied.
std::string TextoRico(std::string_view text);
// A value inside a report marker tag (<XG key=value>) or between its tags:
// & < > " ' [ ] as references, so that it can neither close the tag nor open
// a report token; control bytes dropped; every other byte copied.
std::string Marca(std::string_view text);

}  // namespace escapa
