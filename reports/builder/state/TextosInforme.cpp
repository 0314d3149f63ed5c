// The report's parameters with their built-in defaults and language
// variants, and the language dictionary.
#include "reports/builder/state/TextosInforme.h"

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"

void TextosInforme::PonDefectos() {
  // Values holding %s or %d are patterns to be filled in, so a changed default must keep its
  // placeholders in number, type and order. PLANTILLA holds "-", which BuscaParam answers as
  // empty.
  const char q = '"';
  const std::string d(1, q);
  const std::pair<const char*, std::string> defs[] = {
      {"TABLE", "<TABLE WIDTH=" + d + "100%" + d + " CELLPADDING=" + d + "3" + d + ">"},
      {"HDRTR", "<TR BGCOLOR=" + d + "#DDDDDD" + d + ">"},
      {"HDRTD", "<TH%s>&nbsp;%s&nbsp;</TH>"},
      {"PENDIENTE", "Pendiente"},
      {"FECHA", "Fecha"},
      {"PATOLOGICOS", "<B>%s</B>"},
      {"TITATB", "<B>- Antibiograma -</B>"},
      {"GERMEN", "Germen aislado"},
      {"SENSIBLE", "Sensible"},
      {"RESISTENTE", "Resistente"},
      {"INTERMEDIO", "Intermedio"},
      {"MODERADO", "Moderadamente Sensible"},
      {"NEGATIVO", "Negativo"},
      {"POSITIVO", "Positivo"},
      {"LACTAMASA", "ß-Lactamasa"_w},
      {"ELECCION", "Elección"_w},
      {"COMPLETO", "COMPLETO"},
      {"DEFINITIVO", "DEFINITIVO"},
      {"PARCIAL", "PARCIAL"},
      {"COPIA", "COPIA"},
      {"ALTERNATIVO", "Alternativo"},
      {"TFG", "TFG"},
      {"UFC", "ufc/ml"},
      {"CMI", "CMI"},
      {"FLAGEXTERNO", "%s <sup>(%d)</sup>"},
      {"AUTOCOM", "<BR><BLOCKQUOTE>[COMENTARIO]</BLOCKQUOTE>"},
      {"FMTCOM", "<BLOCKQUOTE>[COMENTARIO]</BLOCKQUOTE>"},
      {"MARCAS", "*"},
      {"PLANTILLA", "-"},
  };
  for (const auto& [name, value] : defs) Defectos.SetValue(name, value);
  Defectos.SetValue("NOMEXTERNO", "");
  Defectos.SetValue("TITULOSENSIBILIDAD", "");
}

// With language EN, FECHA is sought as FECHA.EN in the parameters and the defaults, then as FECHA
// in both, where the built-in "Fecha" ends the search. A default variant thus wins over a plain
// parameter.
std::string TextosInforme::BuscaParam(const std::string& name) const {
  std::string v;
  if (!Idioma.empty()) {
    const std::string variant = name + "." + Idioma;
    v = Trim(Parametros.Values(variant));
    if (v.empty()) v = Trim(Defectos.Values(variant));
  }
  if (v.empty()) {
    v = Trim(Parametros.Values(name));
    if (v.empty()) v = Trim(Defectos.Values(name));
  }
  // An empty parameter falls through to the next place, while "-" stops the search. Turning it
  // into empty only here lets a parameter switch off a default.
  if (v == "-") v.clear();
  return v;
}

std::string TextosInforme::MiraIdiomas(const std::string& text) const {
  if (text.empty()) return text;
  const std::string v = Diccionario.Values(text);
  return v.empty() ? text : v;
}

void TextosInforme::CargaIdioma(TNucleus& nucleo) {
  // Only the language code is compared, so texts changed in the database are not read again while
  // the language stays the same.
  if (nucleo.Idioma == Idioma) return;
  Idioma = nucleo.Idioma;
  const std::string textos =
      nucleo.Leetexto("SELECT TEXTOS FROM IDIOMAS WHERE CODIGO=:CODIGO", {Param("CODIGO", Idioma)});
  Diccionario.SetText(textos);
  // Entries without a translation are dropped. Going backwards keeps the indices still to be
  // visited valid after a deletion, and the test before the decrement copes with an empty list.
  for (std::size_t i = Diccionario.Count(); i-- > 0;)
    if (Tipos::ExtraeCampo(Diccionario[i], 2, '=').empty()) Diccionario.Delete(i);
}
