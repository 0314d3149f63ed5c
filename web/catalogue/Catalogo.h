// Helpers of the test catalogue pages shared with the request pages.
#pragma once

#include <string>

namespace catalogo {

// Text of the database or of a request inside an element or an attribute.
std::string Html(const std::string& text);
// A value as the text of a script string ('...') inside an attribute: every
// character but letters and digits written as a \x escape, so that no stored
// or typed value can end the string or the attribute.
std::string EnScript(const std::string& text);
// The icon of a catalogue entry by the first character of its class:
// "perfil" (#), "prueba" (1), "muestra" (@), otherwise `otro`.
std::string IconoClase(const std::string& clase, const std::string& otro);
// A text as a LIKE pattern that matches it literally (escape character "!").
std::string LiteralLike(const std::string& text);

}  // namespace catalogo
