// The variables of the report formulas: report values, analysis and patient
// fields and the results of the analysis. A result that is not yet a value
// counts as pending in FLA.Tag, so that the formula token prints the pending
// text instead of a number computed from a missing value.
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "foundation/Tipos.h"
#include "labcore/AjustesProceso.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Format.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/builder/state/ImpresionesInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/SalidaInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/output/Anteriores.h"
#include "reports/tokens/Estado.h"
#include "reports/tokens/Formulas.h"
#include "reports/tokens/Valores.h"

namespace {

// The line at the current position, without moving the current line.
tItemPrueba* LineaEnPosicion(const CursorInforme& cursor, const LineasInforme& lineas) {
  // Posicion counts from 1 while Orden is indexed from 0. Both Total and the real size are
  // checked, so a position outside the lines gives null instead of a read past the end.
  if (cursor.Posicion >= 1 && cursor.Posicion <= cursor.Total &&
      cursor.Posicion <= static_cast<int>(lineas.Orden.size()))
    return lineas.Orden[static_cast<std::size_t>(cursor.Posicion) - 1].second;
  return nullptr;
}

}  // namespace

namespace formulas {

// Finds a line by its key and, as a side effect, makes it the current one. Later steps depend on
// that: Formula takes its sample context from the current line.
tItemPrueba* BuscaMod(const CursorInforme& cursor, LineasInforme& lineas, const std::string& code,
                      const std::string& muestra) {
  if (code.empty()) {
    lineas.Busca("", cursor);
    return lineas.ItemActual;
  }
  // With a sample the key must match as a whole: code "GLU" and sample "S" look for "GLU@S", and a
  // line stored as plain "GLU" does not match.
  const std::string clave = muestra.empty() ? code : code + "@" + muestra;
  for (const auto& [k, it] : lineas.Orden)
    if (AnsiSameText(k, clave)) {
      lineas.ItemActual = it;
      return it;
    }
  return nullptr;  // the current line stays what it was
}

// Names are tried in a fixed order: report values, analysis and patient fields, the report lines,
// the stored results, and last the report variables. A test whose code equals an earlier name is
// therefore hidden by it. An empty answer with existe true is a known but empty value; existe
// false means that the name is unknown.
std::string FLAVariable(TNucleus& nucleo, const EncargoInforme& encargo, const CursorInforme& cursor,
                        LineasInforme& lineas, ImpresionesInforme& impresas, TFormula& sender,
                        const std::string& name, bool& existe, const std::function<std::string(char)>& firma) {
  existe = false;
  const std::string v = UpperCase(name);
  const TPaciente* p = nucleo.Paciente.get();
  const Tadatos* a = nucleo.Adatos.get();
  // Only a numeric formula prints what it reads. A condition just tests a result, so it must not
  // mark that result as printed.
  const bool numerica = sender.Tipo == tfNumerica;
  auto pendiente = [&] { ++sender.Tag; };

  if (v == "FECHA_FINAL") {
    existe = true;
    return std::to_string(estado_informe::FechaFinal(lineas, true));
  }
  if (v == "SID") {
    existe = true;
    return a ? a->SID : "";
  }
  const int dc = Tipos::DemoCampo(v);
  if (dc >= 0 && dc <= 19) {
    existe = true;
    if (a == nullptr) return "";
    const std::size_t n = static_cast<std::size_t>(dc);
    // The "*" lets a condition see that the field is filled in although only its text (demos), and
    // no code (demo), is there.
    if (a->demo[n].empty() && !a->demos[n].empty()) return "*";
    return a->demo[n];
  }
  if (dc >= 20 && dc <= 29) {
    existe = true;
    if (p == nullptr) return "";
    const std::size_t n = static_cast<std::size_t>(dc - 20);
    if (p->extra[n].empty() && !p->extras[n].empty()) return "*";
    return p->extra[n];
  }
  // "POLIZA3" reads F[3]. POLIZA0 and POLIZA9 are not taken here and go on to the later lookups.
  if (v.size() == 7 && v.rfind("POLIZA", 0) == 0 && v[6] >= '1' && v[6] <= '8') {
    existe = true;
    return a ? a->F[static_cast<std::size_t>(v[6] - '0')] : "";
  }
  if (v == "SEXO") {
    const std::string s = p ? UpperCase(p->sexo) : "";
    // Any sex other than H or M leaves the variable unknown instead of answering an empty text.
    existe = s == "H" || s == "M";
    return existe ? s : "";
  }
  if (v == "EDAD") {
    // A negative age means unknown, and existe stays false.
    if (p == nullptr || p->EdadAnos < 0) return "";
    existe = true;
    return Format("%.6g", p->EdadAnos);
  }
  if (v == "FIRMA_NOMBRE" || v == "FIRMA_INICIALES" || v == "FIRMA_RUBRICA") {
    existe = true;
    // "FIRMA_" is six characters long, so index 6 is the first letter of the part wanted.
    return firma(v[6]);  // N, I or R
  }
  if (v == "COMENTARIO_PACIENTE") {
    existe = true;
    return p ? Tipos::LimpiaTexto(p->compac) : "";
  }
  if (v == "COMENTARIO_ANALISIS") {
    existe = true;
    return a ? Tipos::LimpiaTexto(a->comana) : "";
  }
  if (v == "COMENTARIO_RESULTADO" || v == "MUESTRA" || v == "RESULTADO") {
    // Uses the position rather than BuscaMod, so that reading these names does not change the
    // current line.
    tItemPrueba* it = LineaEnPosicion(cursor, lineas);
    if (it == nullptr) return "";
    existe = true;
    // MUESTRA and RESULTADO are answered before the test for a value, so reading them never counts
    // as pending.
    if (v == "MUESTRA") return it->Muestra;
    if (v == "RESULTADO") return it->Valor;
    if (!it->ConValor) {
      pendiente();
      return "";
    }
    if (numerica) valores::MarcaImpresa(nucleo, impresas, lineas, it->Clave + "@" + it->Muestra);
    return Tipos::LimpiaTexto(it->Comentario);
  }
  if (v == "MODO_INFORME") {
    std::string r;
    switch (lineas.Modo) {
      case 'C': r = "COMPLETO"; break;
      case 'D': r = "DEFINITIVO"; break;
      case 'P': r = "PARCIAL"; break;
      case 'R': r = "COPIA"; break;
      default: return "";
    }
    existe = true;
    // FechaVal above 0 switches this on: an analysis dated on or after it that has no Validador is
    // marked as a preliminary report. The MODO_INFORME token applies the same test, so the two
    // must change together.
    if (AjustesProceso.FechaVal > 0 && a && StrToIntDef(Trim(a->FECHA), 0) >= AjustesProceso.FechaVal && a->Validador.empty())
      r += "Informe Previo";
    return r;
  }
  if (v == "PROVISIONAL") {
    existe = true;
    return lineas.HayProvisionales ? "PROVISIONAL" : "";
  }
  // The tests of an earlier print that the analysis no longer holds, as the
  // token prints them: a template tests it to print no heading over nothing.
  if (v == "PRUEBASELIMINADAS") {
    existe = true;
    return Trim(impresas.Eliminadas);
  }
  // From here on the name is looked up as a test code or a report variable, so anything that is
  // not an identifier stops here.
  if (!Tipos::EsIdent(v)) return "";

  // A test of the analysis: its report line first.
  if (tItemPrueba* it = BuscaMod(cursor, lineas, v, sender.Contexto)) {
    existe = true;
    if (!it->ConValor) {
      pendiente();
      return "";
    }
    if (numerica) valores::MarcaImpresa(nucleo, impresas, lineas, it->Clave + "@" + it->Muestra);
    return it->Valor;
  }
  if (a != nullptr) {
    // A test without a line in the report may still have a stored result. Only the row with BAJA
    // equal to T3000 and no sample (SQLNULO) is read.
    odbc::TQuery q(*nucleo.Conexion);
    consulta::Prepara(q,
                      "SELECT VALOR, STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND PRUEBA=:PRUEBA "
                      "AND MUESTRA=:MUESTRA AND BAJA=" +
                          nucleo.T3000,
                      {Param("SID", StrToInt64Def(a->SID, 0)), Param("FECHA", StrToInt64Def(a->FECHA, 0)),
                       Param("PRUEBA", v), Param("MUESTRA", nucleo.SQLNULO)});
    consulta::Cierra c{q};
    q.Open();
    if (!q.Eof()) {
      existe = true;
      const std::string status = Trim(q.Field(1).AsString());
      const char s = status.empty() ? ' ' : status[0];
      const bool valor = anteriores::EsValorInforme(nucleo, encargo, s);
      if (!valor) {
        pendiente();
        return "";
      }
      return Trim(q.Field(0).AsString());
    }
    // The "+" and "\" around the code make the match exact: "GLU" is not found inside "+GLUCOSA\".
    // A test that is listed but has no stored result answers "+" and is not counted as pending.
    if (a->pruebas.find("+" + v + "\\") != std::string::npos) {
      existe = true;
      return "+";
    }
  }
  if (std::string* dato = TNucleus::xDatos(&nucleo, LowerCase(v), false)) {
    existe = true;
    return *dato;
  }
  return "";
}

// The pointer leads into lineas itself, so a write through it changes ResultadoScript at once, and
// it must not outlive lineas.
std::string* Datos(LineasInforme& lineas, const std::string& name, bool escritura) {
  if (escritura && UpperCase(name) != "RESULTADO") return nullptr;
  return &lineas.ResultadoScript;
}

std::string Formula(const TextosInforme& textos, SalidaInforme& salida, const LineasInforme& lineas,
                    const std::string& t) {
  salida.FLA.Tipo = tfNumerica;
  salida.FLA.Formula = Trim(t.substr(1));
  // FLAVariable adds to Tag during calcula(). Without this reset, a count left by an earlier
  // formula would print the pending text for a complete one.
  salida.FLA.Tag = 0;
  // FLAVariable passes this sample to BuscaMod, so a formula on a line of one sample reads the
  // results of that same sample.
  salida.FLA.Contexto = lineas.ItemActual ? lineas.ItemActual->Muestra : "";
  salida.FLA.calcula();
  // Tested before Error, because a pending result enters the formula as an empty text and may
  // itself make the calculation fail.
  if (salida.FLA.Tag >= 1) return Tipos::TrataHTML(textos.BuscaParam("PENDIENTE"));
  if (salida.FLA.Error >= 1) {
    RegLOG().Registra("¡¡error calculo "_w + t + "!!");
    return "<B>*****</B>";
  }
  return salida.FLA.Resultado;
}

// The text is split at colons, so neither the condition nor a label can contain one. In
// "?EDAD>14:A:B:C" the jump goes to A when true, to B when false and to C when the calculation
// fails.
std::string SaltoCondicional(const TNucleus& nucleo, const TextosInforme& textos, SalidaInforme& salida,
                             CursorInforme& cursor, LineasInforme& lineas, const std::string& t) {
  const std::string resto = t.substr(1);
  const std::string cond = Trim(Tipos::ExtraeCampo(resto, 1, ':'));
  std::string label;
  // This one condition is answered without the formula: field 2 is the label for a line without
  // reference values, field 3 the label for a line that has them.
  if (UpperCase(cond) == "VALREF=\"\"") {
    lineas.Busca("", cursor);
    const std::string valref = lineas.ItemActual ? valores::HazValRef(nucleo, textos, lineas, false) : "";
    label = Trim(Tipos::ExtraeCampo(resto, valref.empty() ? 2 : 3, ':'));
  } else {
    salida.FLA.Tipo = tfLogica;
    salida.FLA.Formula = cond;
    salida.FLA.Tag = 0;
    salida.FLA.calcula();
    label = Trim(Tipos::ExtraeCampo(resto, salida.FLA.Error >= 1 ? 4 : salida.FLA.Logico ? 2 : 3, ':'));
  }
  // Without a label, or once 300 jumps are used up, the expansion simply goes on after the token.
  // The limit ends a template that jumps back forever; the "!" token shares the counter.
  if (label.empty() || cursor.Saltos > 299) return "";
  salida.PARSER.Salta("#" + label);
  ++cursor.Saltos;
  return "<!--#" + label + "?-->";
}

}  // namespace formulas
