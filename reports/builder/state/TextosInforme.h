// The report's parameters and language texts: the built-in defaults, the
// loaded sections' parameters, and the dictionary of the report language.
#pragma once

#include <string>

#include "platform/text/StringList.h"

class TNucleus;

struct TextosInforme {
  // The language whose dictionary is loaded.
  std::string Idioma;
  TStringList Diccionario;
  TStringList Defectos;
  TStringList Parametros;

  // A parameter's value: its variant in the language first, then the plain
  // name, each from the parameters and then from the defaults; "-" is none.
  std::string BuscaParam(const std::string& name) const;
  // The dictionary's text for a text, or the text itself.
  std::string MiraIdiomas(const std::string& text) const;
  // The dictionary of the data core's language, when another is loaded.
  void CargaIdioma(TNucleus& nucleo);
  // Built-in defaults of the parameters (set at each document head).
  void PonDefectos();
};
