// Blocks that look beyond the current report line: the patient's values in
// earlier analyses (the evolution report and a section's history table) and
// a section's dosing calendar.
#include <algorithm>
#include <map>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Estados.h"
#include "reports/builder/Imprime.h"
#include "reports/output/Calendario.h"
#include "reports/tokens/Textos.h"

using consulta::Texto;

// Goes through the report lines in order and opens a new evolution block whenever the sections or
// the sample change from the last line written. An empty key makes Busca take the line at
// Cursor.Posicion.
void TDMImprime::GeneraEvol() {
  std::string antes;
  bool primero = true;
  for (int p = 1; p <= Cursor.Total; ++p) {
    Cursor.Posicion = p;
    Busca("");
    tItemPrueba* it = Lineas.ItemActual;
    if (it == nullptr || it->Impreso != "1") continue;
    const std::string valor = it->ConValor ? it->Valor : Textos.BuscaParam("PENDIENTE");
    if (valor == "-") continue;
    const std::string grupo = it->Seccion1 + "|" + it->Seccion2 + "|" + it->Seccion3 + "|" + it->Muestra;
    if (primero || grupo != antes) {
      if (Cursor.AnchoTabla == 0) salida::Expande(Salida, {"<!-- INFORME EVOLUCION -->", "<!--ZENTA PAG RESET-->"});
      CierraEvolucion();
      // The position and current line are set again after closing a block, and once more before
      // the row is written, so that each step works on line p whatever the calls before it left
      // current.
      Cursor.Posicion = p;
      Busca("");
      AbreEvolucion(true);
      antes = grupo;
      primero = false;
    }
    Cursor.Posicion = p;
    Busca("");
    HazEvolucion(valor, true);
  }
  CierraEvolucion();
}

// Without a sample the title is that of the line's section. With one it is the first part of the
// sample's catalogue title, or its description when that is empty, and a non-empty title in the
// report's language replaces either.
std::string TDMImprime::TituloEvol() {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr) return "";
  CargaSector(it->Seccion1, it->Seccion2, it->Seccion3);
  if (it->Muestra.empty()) return SinTokens(Tipos::TrataHTML(Lineas.Sector.Titulo));
  std::string r;
  const FichaPrueba f = LeeFicha(it->Muestra);
  if (f.Existe) {
    r = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
    if (r.empty()) r = TrataAlfa(f.DESCRIPCION);
  }
  if (!Textos.Idioma.empty()) {
    const FichaIdioma fi = LeeFichaIdioma(it->Muestra);
    if (fi.Existe) {
      const std::string t = TrataAlfa(Tipos::ExtraeCampo(fi.TITULO, 1, '|'));
      if (!t.empty()) r = t;
    }
  }
  return SinTokens(r);
}

// HISTORIAL mixes codes and a number: "3,GLU,URE" asks for the history of GLU and URE with at
// least 3 columns. The last positive number counts, and codes without a line in this report are
// dropped.
void TDMImprime::HazHistorial() {
  const std::string historial = Textos.Parametros.Values("HISTORIAL");
  if (Trim(historial).empty()) return;
  int minimo = 2;
  std::vector<std::string> claves;
  const int n = Tipos::NCampos(historial, ',');
  for (int i = 1; i <= n; ++i) {
    const std::string e = Trim(Tipos::ExtraeCampo(historial, i, ','));
    int v = 0;
    if (TryStrToInt(e, v)) {
      if (v > 0) minimo = v;
      continue;
    }
    if (!Tipos::EsIdent(e)) continue;
    Busca(e);
    if (Lineas.ItemActual == nullptr) continue;
    if (std::find(claves.begin(), claves.end(), e) == claves.end()) claves.push_back(e);
  }
  if (claves.empty()) return;
  // The minimum includes the current analysis. With the default of 2 one earlier analysis is
  // enough; with 3 two are needed. A minimum of 1 writes the table even without earlier values.
  if (Historial(claves) <= minimo - 2) return;
  CierraTabla();
  AbreEvolucion(false);
  for (const std::string& k : claves) {
    // Historial moved the current line while matching its rows, so each code is looked up again.
    Busca(k);
    if (Lineas.ItemActual == nullptr) continue;
    const std::string valor = Lineas.ItemActual->ConValor ? Lineas.ItemActual->Valor : Textos.BuscaParam("PENDIENTE");
    if (valor != "-") HazEvolucion(valor, false);
  }
  CierraEvolucion();
}

void TDMImprime::HazCalendario() {
  const std::string clave = Trim(Textos.Parametros.Values("CALENDARIO"));
  if (clave.empty()) return;
  Busca(clave);
  if (Lineas.ItemActual == nullptr || !Lineas.ItemActual->ConValor) return;
  const calendario::Lectura l = calendario::Lee(Lineas.ItemActual->Comentario);
  if (!calendario::Escribible(l)) {
    // Just an excessive span is logged; a comment without dates or without any dose above 0 simply
    // has no calendar.
    if (l.maxima > 0 && l.ultima >= l.primera)
      RegLOG().Registra("Calendario de " + clave + " sin escribir: sus fechas abarcan más de un año"_w);
    return;
  }
  int primera = l.primera, ultima = l.ultima;
  // The grid is widened to whole weeks, from Monday (1) to Sunday (7): a first entry on Wednesday
  // 20240515 moves back to 20240513. The count stops the loop if no such day is reached.
  for (int i = 0; i < 6 && DiaSemana(primera) != 1; ++i) primera = DiaAnterior(primera);
  for (int i = 0; i < 6 && DiaSemana(ultima) != 7; ++i) ultima = DiaSiguiente(ultima);
  std::map<int, const calendario::Entrada*> dias;
  // When a date is repeated, emplace keeps its first entry. The map points into l.entradas, which
  // must not change while it is in use.
  for (const calendario::Entrada& e : l.entradas) dias.emplace(e.fecha, &e);
  const int lado = l.maxima <= 2000 ? 50 : 30;

  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<BR>");
  p.Add("<!--ZENTA PARRAFO-->");
  p.Add("<CENTER>");
  p.Add(Textos.BuscaParam("TITULO-CALENDARIO"));
  p.Add("<TABLE BORDER=1 CELLPADDING=3 CELLSPACING=0>");
  std::string cabecera = "<TR BGCOLOR=\"#DDDDDD\" ALIGN=\"CENTER\">";
  const std::string semana[] = {"Lunes", "Martes", "Miércoles"_w, "Jueves", "Viernes", "Sábado"_w, "Domingo"};
  for (const std::string& dia : semana)
    cabecera += Tipos::HazTD(Tipos::Traduccion(&Textos.Diccionario, dia), 12, -1, false, '\0');
  p.Add(cabecera + "</TR>");
  std::string fila;
  // The count is a backstop: a span of 366 days is 367 dates, and six more on either side make
  // 379, within the 380 allowed.
  for (int d = primera, cuenta = 0; d > 0 && d <= ultima && cuenta < calendario::kMaxDias + 14;
       d = DiaSiguiente(d), ++cuenta) {
    if (DiaSemana(d) == 1) fila = "<TR ALIGN=\"CENTER\" VALIGN=\"TOP\">";
    const auto e = dias.find(d);
    if (e == dias.end()) {
      fila += "<TD BGCOLOR=\"#DDDDDD\"><small>" + FechaToDDMMM(d) + "</small></TD>";
    } else {
      fila += "<TD><small>" + FechaToDDMMM(d);
      if (!e->second->dosis.empty()) fila += ": " + SinTokens(Tipos::TrataHTML(e->second->dosis));
      long long n = e->second->milesimas;
      if (n > 0 && n <= calendario::kMaxMilesimasDibujadas) {
        fila += "<BR>";
        // Stopping at 1000 and not at 0 always leaves a last picture from 1 to 1000. A dose of
        // 2500 gives T1000 twice and T0500; 2000 gives T1000 twice and no T0000.
        for (; n > 1000; n -= 1000) fila += HazAnagrama("T1000", lado) + " ";
        fila += HazAnagrama(Format("T%.4d", static_cast<int>(n)), lado);
      }
      fila += "</small></TD>";
    }
    // The rows start on Monday and are added on Sunday, so the last week is written because the
    // range was extended to a Sunday.
    if (DiaSemana(d) == 7) p.Add(fila + "</TR>");
  }
  p.Add("</TABLE></CENTER>");
  p.Add("<BR>");
  p.Add("<!--ZENTA /PARRAFO-->");
  Salida.PARSER.Parse();
}
