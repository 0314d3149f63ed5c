// Report set-up: may the analysis be reported, the site's web script, the
// root section's parameters and the destination model with its header,
// footer and parameters; and the small routines the steps share.
#include <string_view>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DelimitedText.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/producer/Pasos.h"

namespace producer {

// A name holding either slash counts as a path and comes back as given. A bare name is joined to
// the program folder with no separator added here.
std::string PoneNombreFichero(const std::string& nombre) {
  if (nombre.find('/') != std::string::npos || nombre.find('\\') != std::string::npos) return nombre;
  return files::ProgramFolder() + nombre;
}

// Three sources are tried in turn: the HOJAS block, the block named after the current language,
// and the built-in page, so the answer is not empty. The language block is reached only when HOJAS
// has no text for the page.
std::string QueLeeHoja(TNucleus& n, const std::string& hoja) {
  const std::string sql = "select LIBRE from LOCAL where BLOQUE=:BLOQUE and ITEMS=:ITEMS";
  std::string r = n.LeeDato(sql, {Param("BLOQUE", "HOJAS"), Param("ITEMS", hoja)});
  if (r.empty() && !n.Idioma.empty()) r = n.LeeDato(sql, {Param("BLOQUE", n.Idioma), Param("ITEMS", hoja)});
  if (r.empty()) r = "<html><body><br><br><br><br<b>Análisis <#SID> de <#FECHA> incompleto!</b></body></html>"_w;
  return r;
}

// Marks are later matched with MUESTRA=:MUESTRA, so a result without a sample must carry the
// SQLNULO value there, not an empty text.
std::string EsMuestra(const TNucleus& n, const std::string& muestra) { return muestra.empty() ? n.SQLNULO : muestra; }

// For the log: the password's name stays and its value is blanked, so "PFXPassword=abc" becomes
// "PFXPassword=". The name is matched trimmed and in either case.
std::string SinClaves(const std::string& parametros) {
  TStringList l(parametros);
  for (std::size_t i = 0; i < l.Count(); ++i)
    if (SameText(Trim(l.Names(i)), "PFXPassword")) l[i] = l.Names(i) + "=";
  return l.Text();
}

std::string NoImprimir(TNucleus& n) {
  return n.LeeDato("select LIBRE from LOCAL where BLOQUE='SISTEMA' and ITEMS='NOIMPRIMIR'");
}

// Sets ACREDITADA to "S" when at least one result passes the filters below and its test is
// accredited in PRUEBAS. MiraFondo reads the flag to choose the background and the destination.
void MiraAcreditante(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  const TStringList noImprimir(NoImprimir(n));
  n.ACREDITADA.clear();
  Parametros codigos;
  std::string lista;
  for (const tResultado& r : n.Resultados) {
    if (noImprimir.IndexOf(r.PRUEBA) >= 0) continue;
    if (std::string_view("GHIVvi").find(r.STATUS) == std::string_view::npos || r.STATUS == '\0') continue;
    if (r.CENTRO != AjustesProceso.ENACcentro && r.QMOD != AjustesProceso.ENACcentro) continue;
    // The name is numbered before the code is added, so two results give ":C0,:C1" and each
    // placeholder has its value. A test that appears twice just gets two parameters.
    const std::string name = "C" + IntToStr(static_cast<std::int64_t>(codigos.size()));
    lista += (lista.empty() ? ":" : ",:") + name;
    codigos.push_back(Param(name, r.PRUEBA));
  }
  // Without candidates the query would read "in ()", which is not valid SQL; the flag stays
  // cleared.
  if (lista.empty()) return;
  const std::string hay = n.LeeDato("select CODIGO from PRUEBAS where CODIGO in (" + lista +
                                        ") and ACREDITADA>' ' and BAJA=" + n.T3000,
                                    codigos);
  if (!hay.empty()) n.ACREDITADA = "S";
}

// Answers "*" to go on with the report, else the page to show in its place. An analysis without a
// report date is refused when Completos is "S" or when BuscaDoble finds DOBLE.
std::string MiraCompleto(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  RegLOG().Registra("Completos " + d.Completos);
  if (n.FechaInforme() != 0) return "*";
  RegLOG().Registra("Esta Incompleto " + d.Completos);
  if (d.Completos != "S" && n.BuscaDoble(n.DOBLE) <= 0) return "*";
  std::string r = QueLeeHoja(n, "INCOMPLETO");
  const std::string entrega = n.FechaEntrega();
  // Without rfReplaceAll only the first mark is replaced. With no delivery date the page keeps its
  // mark.
  if (!entrega.empty()) r = StringReplace(r, "[INCOMPLETO]", "Incompleto - Previsto " + entrega, rfIgnoreCase);
  return r;
}

void MiraFondo(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  if (d.Html) d.Html->Fondo = nullptr;
  n.InixDatos();
  // These four are emptied before the script runs, so that nothing left by an earlier report on
  // the same data core is taken for this one. MiraPFX reads PFX and PFXPASSWORD, and MiraDestinos
  // reads DESTINO.
  n.PFX.clear();
  n.PFXPASSWORD.clear();
  n.FONDO.clear();
  n.DESTINO.clear();
  const std::string script = n.LeeDato("select PROGRAMA1 from XPROCESOS where PROCESO='WEB'");
  // Taken before the script and read after it, so a language the script writes there is seen
  // below.
  std::string* idioma = TNucleus::xDatos(&n, "IDIOMA", true);
  if (!script.empty()) {
    // A script that fails is only logged: the report goes on with whatever was set up to that
    // point.
    try {
      xTraductor t;
      n.ConectaScript(t);
      if (!t.Traduce(script, true)) RegLOG().Registra("Error " + t.Error);
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Error ") + e.what());
    }
    // The script's language comes first, unless it is empty or "*"; then the one asked for in
    // d.Idioma. With "*" and "EN" the report is in EN; with neither, n.Idioma keeps its value.
    if (idioma && *idioma != "*" && !idioma->empty()) n.Idioma = *idioma;
    else if (!d.Idioma.empty()) n.Idioma = d.Idioma;
  } else if (!d.Idioma.empty()) {
    n.Idioma = d.Idioma;
  }
  // "-" asks for no language, whichever source it came from; MiraDestinos then takes its branch
  // for texts without language.
  if (n.Idioma == "-") n.Idioma.clear();
  // Placed after the script, so an accredited report overrides the background and destination the
  // script chose.
  if (n.ACREDITADA > " ") {
    n.FONDO = "FONDOENAC";
    n.DESTINO = "CENTRAL";
  }
}

// Needs d.ClaveRaiz already set, and must follow MiraFondo, which clears the data core's
// certificate fields and runs the script.
void MiraPFX(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  RegLOG().Registra("params seccion");
  const TStringList params(n.LeeDato("select PARAMS from SECCION where SECCION1=" + d.ClaveRaiz + " and BAJA=" + n.T3000));
  d.PFX = params.Values("PFX");
  d.PFXPassword = params.Values("PFXPassword");
  d.Razon = params.Values("Razon");
  d.Sitio = params.Values("Sitio");
  d.Contacto = params.Values("Contacto");
  RegLOG().Registra(SinClaves(params.Text()));
  d.BloqueoDocumento = params.Values("BloqueoDocumento");
  d.BloqueoSeccion = params.Values("BloqueoSeccion");
  // The two blocking parameters work only as a pair; an empty BloqueoSeccion means that no section
  // is blocked.
  if (d.BloqueoDocumento.empty() || d.BloqueoSeccion.empty()) {
    d.BloqueoSeccion.clear();
  } else {
    // SID and FECHA already fill two places, so the documents "A,B" become ":D2,:D3".
    Parametros p{Param("SID", d.SID), Param("FECHA", d.Fecha)};
    std::string lista;
    for (const std::string& c : SplitDelimitedText(d.BloqueoDocumento, ',')) {
      const std::string name = "D" + IntToStr(static_cast<std::int64_t>(p.size()));
      lista += (lista.empty() ? ":" : ",:") + name;
      p.push_back(Param(name, Trim(c)));
    }
    // From here BloqueoDocumento holds what the query found, no longer the configured list. When
    // the analysis has none of those documents, the block is lifted.
    d.BloqueoDocumento = lista.empty() ? std::string()
                                       : n.Leetexto("select PRUEBA from DOCUMENTOS where SID=:SID and FECHA=:FECHA "
                                                    "and PRUEBA in (" + lista + ") and BAJA=" + n.T3000,
                                                    p);
    if (d.BloqueoDocumento.empty()) d.BloqueoSeccion.clear();
  }
  // Done last, so that a certificate held in the data core wins over the section's.
  if (n.PFX > " ") d.PFX = n.PFX;
  if (n.PFXPASSWORD > " ") d.PFXPassword = n.PFXPASSWORD;
}

namespace {
struct Destino {
  std::string codigo, modelo, parametros;
};

// All rows are copied out before any condition is evaluated, which leaves Consulta2 free for
// LeeCabecera. The order by orden and codigo matters: the first row that fits is the one used.
std::vector<Destino> LeeDestinos(TNucleus& n) {
  std::vector<Destino> out;
  odbc::TQuery& q = *n.Consulta2;
  consulta::Prepara(q, "select codigo,modelo,parametros from destinos where modelo>' ' order by orden,codigo", {});
  consulta::Cierra c{q};
  q.Open();
  for (; !q.Eof(); q.Next()) out.push_back({q.Field(0).AsString(), q.Field(1).AsString(), q.Field(2).AsString()});
  return out;
}

// CABECERA, PIE and PARAMETROS of one row; false without a row.
bool LeeCabecera(TNucleus& n, const std::string& sql, const Parametros& p, std::string& cab, std::string& pie,
                 std::string& params) {
  odbc::TQuery& q = *n.Consulta2;
  consulta::Prepara(q, sql, p);
  consulta::Cierra c{q};
  q.Open();
  if (q.Eof()) return false;
  cab = q.Field(0).AsString();
  pie = q.Field(1).AsString();
  // The two-column selects leave this empty, which is why their callers pass a spare string and
  // not the real parameters.
  params = q.FieldCount() > 2 ? q.Field(2).AsString() : std::string();
  return true;
}
}  // namespace

// Picks the destination model, then fills header and footer from the most specific text to the
// most general: the model, the root section in ISECCION, and SECCION.
void MiraDestinos(DatosInforme& d, EncargoInforme& encargo) {
  TNucleus& n = d.Nucleo;
  encargo.CabeceraDestino.clear();
  encargo.PieDestino.clear();
  RegLOG().Registra("destinos");
  std::string modelo;
  for (const Destino& row : LeeDestinos(n)) {
    const TStringList p(row.parametros);
    RegLOG().Registra(row.codigo + ":" + p.Values("CONDICION"));
    // A DESTINO already set is matched by code alone and the conditions are not evaluated.
    const bool elegido = n.DESTINO > " " ? row.codigo == n.DESTINO : n.MiraCondicion(p.Values("CONDICION"));
    if (elegido) {
      modelo = row.modelo;
      RegLOG().Registra("modelo:" + modelo);
      break;
    }
  }
  std::string cab, pie, params;
  if (!modelo.empty()) {
    if (LeeCabecera(n, "select CABECERA,PIE,PARAMETROS from CABECERAS where CODIGO=:CODIGO",
                    {Param("CODIGO", modelo)}, cab, pie, params)) {
      const TStringList p(params);
      d.FondoPDF = UpperCase(Trim(p.Values("FONDOPDF")));
      // A model that names a certificate replaces all five fields together, so its password and
      // texts are not mixed with the section's.
      if (!p.Values("PFX").empty()) {
        d.PFX = p.Values("PFX");
        d.PFXPassword = p.Values("PFXPassword");
        d.Razon = p.Values("Razon");
        d.Sitio = p.Values("Sitio");
        d.Contacto = p.Values("Contacto");
      }
      if (params.find('=') == std::string::npos) params.clear();
    }
  }
  const std::string raiz = "select CABECERA,PIE from ISECCION where SECCION1=" + d.ClaveRaiz + " and IDIOMA=:IDIOMA and BAJA=" + n.T3000;
  if (!n.Idioma.empty()) {
    // With a language set, the model's own header and footer are dropped, but its parameters stay
    // unless ICABECERAS brings others.
    cab.clear();
    pie.clear();
    if (!modelo.empty()) {
      try {
        std::string c2, p2, par2;
        if (LeeCabecera(n, "select CABECERA,PIE,PARAMETROS from ICABECERAS where IDIOMA=:IDIOMA and CODIGO=:CODIGO",
                        {Param("IDIOMA", n.Idioma), Param("CODIGO", modelo)}, c2, p2, par2)) {
          cab = c2;
          pie = p2;
          if (!par2.empty()) params = par2;
        }
      } catch (const std::exception& e) {
        RegLOG().Registra(std::string("icabeceras: ") + e.what());
      }
    }
    std::string c2, p2, x;
    if ((cab.empty() || pie.empty()) && LeeCabecera(n, raiz, {Param("IDIOMA", n.Idioma)}, c2, p2, x)) {
      if (cab.empty()) cab = c2;
      if (pie.empty()) pie = p2;
    }
  } else if (cab.empty()) {
    // The root section's header and footer of no language, each when it is
    // written: a header alone still replaces the missing one.
    std::string c2, p2, x;
    if (LeeCabecera(n, raiz, {Param("IDIOMA", "")}, c2, p2, x)) {
      if (!c2.empty()) cab = c2;
      if (!p2.empty()) pie = p2;
    }
  }
  // Fills only the half still missing: a header found in ICABECERAS can go with a footer from
  // SECCION.
  if (cab.empty() || pie.empty()) {
    std::string c2, p2, x;
    if (LeeCabecera(n, "select CABECERA,PIE from SECCION where SECCION1=" + d.ClaveRaiz + " and BAJA=" + n.T3000, {},
                    c2, p2, x)) {
      if (cab.empty()) cab = c2;
      if (pie.empty()) pie = p2;
    }
  }
  encargo.CabeceraDestino = StringReplace(cab, "<!--FIRMAPDF-->", n.FIRMA, rfReplaceAll | rfIgnoreCase);
  encargo.PieDestino = StringReplace(pie, "<!--FIRMAPDF-->", n.FIRMA, rfReplaceAll | rfIgnoreCase);
  const std::string* patologicos = TNucleus::xDatos(&n, "PATOLOGICOS", false);
  if (patologicos && !patologicos->empty()) {
    // Comes after the parameters are settled, so the data core's value replaces the one of the
    // same name and the others are kept.
    TStringList p(params);
    p.SetValue("PATOLOGICOS", *patologicos);
    params = p.Text();
  }
  encargo.ParametrosDestino = params;
}

}  // namespace producer
