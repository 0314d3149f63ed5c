// Creation of the report builder, its parameters with their defaults and
// language variants, and the language dictionary.
#include "reports/builder/Imprime.h"

#include <algorithm>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"

namespace estados {
namespace {
bool En(const char* set, char s) { return s != '\0' && std::string_view(set).find(s) != std::string_view::npos; }
}  // namespace
bool Valor(char s, bool sinProvisional) { return En(sinProvisional ? "GHIVYhivy" : "GHIJVWYhivwy", s); }
bool Informado(char s) { return En("HIYhiy", s); }
bool Validado(char s) { return En("GJVWvw", s); }
bool Pendiente(char s) { return En("DFPRdr", s); }
bool Provisional(char s) { return En("JWYhwy", s); }
bool Acreditable(char s) { return En("GHIVvi", s); }
}  // namespace estados

void tItemPrueba::Asigna(const tItemPrueba& source) {
  *this = source;
  Acreditada.clear();
  Status = ' ';
  Nota.clear();
}

TDMImprime::TDMImprime(TNucleus& nucleo) : Nucleo(nucleo) {
  PARSER.OnToken = [this](TParser& sender, std::string& token) { HazToken(sender, token); };
  ParserAux.OnToken = [this](TParser& sender, std::string& token) { ParserAuxToken(sender, token); };
  FLA.OnVariable = [this](TFormula& sender, const std::string& name, bool& existe) {
    return FLAVariable(sender, name, existe);
  };
  for (const char* line : {"D\\P\\Prueba\\-\\0\\I\\0", "R\\P\\Resultado\\-\\0\\D\\0", "U\\P\\Unidades\\-\\0\\I\\0",
                           "P\\P\\\\N\\0\\C\\0", "V\\P\\Valores de referencia\\-\\-1\\C\\0"})
    IMP.Add(line);
  HayPatologicos = false;
  SeccionesBloqueadas.clear();
  Ingles = false;
  Modo = ' ';
  AQry = std::make_unique<odbc::TQuery>(*Nucleo.Conexion);
  AuxQry = std::make_unique<odbc::TQuery>(*Nucleo.Conexion);
  Impresiones = -1;
  Eliminadas.clear();

  // External laboratories: user codes that stand for them, or, with
  // ExternoFijo, the tests done outside with their laboratory.
  std::string sql =
      "SELECT ITEMS,DESCRIPCION FROM CONSTS\r\nWHERE BLOQUE='IDUSR'\r\n  AND VALORT='EXTERNO'\r\n"
      "  AND ITEMS>' '\r\n  AND DESCRIPCION>' '";
  if (AjustesProceso.ExternoFijo)
    sql = "select codigo,labexterno from pruebas where labexterno>' '  and baja=" + Nucleo.T3000;
  {
    consulta::Prepara(*AQry, sql, {});
    consulta::Cierra c{*AQry};
    AQry->Open();
    for (; !AQry->Eof(); AQry->Next())
      Externos.push_back({AQry->Field(0).AsString(), AQry->Field(1).AsString(), 0});
  }
  // Hierarchy of the signers.
  {
    consulta::Prepara(*AQry, "SELECT CODIGO,JERARQUIA FROM USUARIOS\r\nWHERE JERARQUIA>0", {});
    consulta::Cierra c{*AQry};
    AQry->Open();
    for (; !AQry->Eof(); AQry->Next()) {
      const std::string code = AQry->Field(0).AsString();
      auto it = std::lower_bound(Jerarquias.begin(), Jerarquias.end(), code,
                                 [](const auto& e, const std::string& k) { return AnsiCompareText(e.first, k) < 0; });
      if (it != Jerarquias.end() && AnsiSameText(it->first, code)) continue;
      Jerarquias.insert(it, {code, static_cast<int>(AQry->Field(1).AsInteger())});
    }
  }
}

TDMImprime::~TDMImprime() = default;

TDMImprime::Externo* TDMImprime::BuscaExterno(const std::string& name) {
  for (Externo& e : Externos)
    if (AnsiSameText(e.nombre, name)) return &e;
  return nullptr;
}

void TDMImprime::PonDefectos() {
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

std::string AcreditacionDefecto() {
  return " (^)|<br><br><table width=100%><tr><td>&nbsp;&nbsp;&nbsp;&nbsp;</td><td>[$ENAC:100]</td>"
         "<td valign=top><font size=1><i>"
         "Sólo las pruebas marcadas con ^ están amparadas por la acreditación del laboratorio."_w
         "</i></font></td></tr></table><br>";
}

std::string TDMImprime::BuscaParam(const std::string& name) const {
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
  if (v == "-") v.clear();
  return v;
}

std::string TDMImprime::MiraIdiomas(const std::string& text) const {
  if (text.empty()) return text;
  const std::string v = Diccionario.Values(text);
  return v.empty() ? text : v;
}

void TDMImprime::CargaIdioma() {
  if (Nucleo.Idioma == Idioma) return;
  Idioma = Nucleo.Idioma;
  const std::string textos = Nucleo.Leetexto("SELECT TEXTOS FROM IDIOMAS WHERE CODIGO=:CODIGO", {Param("CODIGO", Idioma)});
  Diccionario.SetText(textos);
  for (std::size_t i = Diccionario.Count(); i-- > 0;)
    if (Tipos::ExtraeCampo(Diccionario[i], 2, '=').empty()) Diccionario.Delete(i);
}

TDateTime TDMImprime::FechaAnalisis() const {
  const int f = Nucleo.Adatos ? StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0) : 0;
  return f > 0 ? FechaToInstante(f) : 0;
}

std::string TDMImprime::SexoPaciente() const {
  std::string s = Nucleo.Paciente && !Nucleo.Paciente->sexo.empty() ? Nucleo.Paciente->sexo.substr(0, 1) : "X";
  if (s == "X") {
    const std::string d = BuscaParam("SEXODEFECTO");
    if (!d.empty()) s = d.substr(0, 1);
  }
  return s;
}

std::string TDMImprime::EdadPaciente() const {
  std::string e = Nucleo.Paciente ? Nucleo.Paciente->Edad : "";
  if (e.empty()) e = BuscaParam("EDADDEFECTO");
  return e;
}

std::string TDMImprime::MuestraDe(const std::string& stored) const {
  // The data core's rule: "-" (or the installation's null text) is no sample.
  if (stored == "-" || (!Nucleo.SQLNULO.empty() && stored == Nucleo.SQLNULO)) return "";
  return stored;
}

void TDMImprime::Expande(std::initializer_list<std::string> lines) {
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  for (const std::string& l : lines) p.Add(l);
  PARSER.Parse();
}
