// Loading a report section (tables SECCION and ISECCION) and the blocked
// sections of the caller.
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/DelimitedText.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"

namespace {

// A template column: a single blank counts as empty.
std::string Plantilla(const std::string& text) { return text == " " ? std::string() : text; }

}  // namespace

// Makes a section current: fills Lineas.Sector and replaces Textos.Parametros with the section's
// own parameters. The result tells whether SECCION has a live row, but a heading is built in
// either case.
bool TDMImprime::CargaSector(const std::string& s1, const std::string& s2, const std::string& s3) {
  // The section already loaded is not read again. The language is not compared, so Textos.Idioma
  // has to be set before the section is first loaded.
  if (Lineas.Sector.S1 == s1 && Lineas.Sector.S2 == s2 && Lineas.Sector.S3 == s3) return Lineas.Sector.Existe;
  Lineas.Sector.S1 = s1;
  Lineas.Sector.S2 = s2;
  Lineas.Sector.S3 = s3;
  Lineas.Sector.Titulo.clear();
  Lineas.Sector.Cabecera.clear();
  Lineas.Sector.Pie.clear();
  Lineas.Sector.Impresion.clear();
  Textos.Parametros.Clear();
  // Empty keys are looked up as SQLNULO; the root section (three empty keys)
  // is the row whose SECCION1 is the database's empty key, whatever its other
  // keys hold, as the report producer reads it.
  const bool raiz = s1.empty() && s2.empty() && s3.empty();
  const std::string& nulo = Nucleo.SQLNULO;
  const std::string donde =
      raiz ? "SECCION1=:S1" : "SECCION1=:S1 AND SECCION2=:S2 AND SECCION3=:S3";
  const ::Parametros claves =
      raiz ? ::Parametros{Param("S1", Nucleo.ClaveSeccionRaiz())}
           : ::Parametros{Param("S1", s1.empty() ? nulo : s1), Param("S2", s2.empty() ? nulo : s2),
                          Param("S3", s3.empty() ? nulo : s3)};
  {
    consulta::Prepara(*AQry,
                      "SELECT DESCRIPCION, CABECERA, PIE, IMPRESION, PARAMS FROM SECCION WHERE " + donde +
                          " AND BAJA=" + Nucleo.T3000,
                      claves);
    // The inner braces end this guard's life before the language query below prepares AQry again.
    consulta::Cierra c{*AQry};
    AQry->Open();
    Lineas.Sector.Existe = !AQry->Eof();
    if (Lineas.Sector.Existe) {
      Lineas.Sector.Cabecera = Plantilla(consulta::Texto(*AQry, "CABECERA"));
      Lineas.Sector.Pie = Plantilla(consulta::Texto(*AQry, "PIE"));
      Lineas.Sector.Impresion = consulta::Texto(*AQry, "IMPRESION");
      Textos.Parametros.SetText(consulta::Texto(*AQry, "PARAMS"));
      // The TITULO parameter takes precedence over the row's description.
      Lineas.Sector.Titulo = Trim(Textos.Parametros.Values("TITULO"));
      if (Lineas.Sector.Titulo.empty()) Lineas.Sector.Titulo = Trim(consulta::Texto(*AQry, "DESCRIPCION"));
    }
  }
  if (!Textos.Idioma.empty()) {
    const std::string t = Trim(Textos.Parametros.Values("TITULO." + Textos.Idioma));
    if (!t.empty()) Lineas.Sector.Titulo = t;
    ::Parametros conIdioma = claves;
    // The language query repeats the same key condition, so it needs the same parameters plus the
    // language.
    conIdioma.push_back(Param("IDIOMA", Textos.Idioma));
    consulta::Prepara(*AQry,
                      "SELECT CABECERA, PIE FROM ISECCION WHERE " + donde + " AND IDIOMA=:IDIOMA AND BAJA=" +
                          Nucleo.T3000,
                      conIdioma);
    consulta::Cierra c{*AQry};
    AQry->Open();
    if (!AQry->Eof()) {
      const std::string cab = Plantilla(consulta::Texto(*AQry, "CABECERA"));
      const std::string pie = Plantilla(consulta::Texto(*AQry, "PIE"));
      // Only filled translations replace the base texts; an empty one keeps the SECCION template.
      if (!cab.empty()) Lineas.Sector.Cabecera = cab;
      if (!pie.empty()) Lineas.Sector.Pie = pie;
    }
  }
  if (Textos.BuscaParam("SECFIJA") == "1") {
    // Emptying the template makes the block below build the heading, even if the section or its
    // translation has one.
    Lineas.Sector.Cabecera.clear();
    Textos.Parametros.SetValue("MODOTABLA", "0");
  }
  if (Lineas.Sector.Cabecera.empty()) {
    // The number of filled keys sets the level. Two keys look up FMTSEC2 and otherwise give an H4
    // aligned left; one key gives a centred H3 and the root section a centred H2.
    const int n = (s1.empty() ? 0 : 1) + (s2.empty() ? 0 : 1) + (s3.empty() ? 0 : 1);
    const std::string formato = Textos.BuscaParam("FMTSEC" + std::to_string(n));
    const std::string titulo = Tipos::TrataHTML(Lineas.Sector.Titulo);
    bool hecho = false;
    if (!formato.empty()) {
      try {
        Lineas.Sector.Cabecera = Format(formato, titulo);
        // Reached only if Format did not throw, so a refused format falls through to the built-in
        // heading.
        hecho = true;
      } catch (const EConvertError&) {
        // A configured heading the formatter refuses: the built-in one.
      }
    }
    if (!hecho)
      Lineas.Sector.Cabecera =
          Format(n > 1 ? "<H%d>%s</H%d><BR>" : "<CENTER><H%d>%s</H%d></CENTER><BR>", n + 2, titulo, n + 2);
  }
  return Lineas.Sector.Existe;
}

// The list reads like "S1=10,S3=20", and one matching entry is enough to block: this one blocks
// every section whose first key is 10, whatever its other keys. Names ignore case, values must
// match exactly.
bool TDMImprime::EstaBloqueado(const std::string& s1, const std::string& s2, const std::string& s3) const {
  if (Encargo.SeccionesBloqueadas.empty()) return false;
  for (const std::string& e : SplitDelimitedText(Encargo.SeccionesBloqueadas, ',')) {
    const std::size_t eq = e.find('=');
    // An entry without '=' is ignored. One with nothing after it, such as "S2=", matches sections
    // whose second key is empty.
    if (eq == std::string::npos) continue;
    const std::string name = UpperCase(e.substr(0, eq));
    const std::string value = e.substr(eq + 1);
    if ((name == "S1" && value == s1) || (name == "S2" && value == s2) || (name == "S3" && value == s3)) return true;
  }
  return false;
}
