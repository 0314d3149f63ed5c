// What the report reads of the catalogue and the patient for one line: the
// test's catalogue rows valid on the analysis date, and the sex and age that
// the reference ranges take.
#include "reports/builder/FichasInforme.h"

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/db/Odbc.h"
#include "reports/builder/state/TextosInforme.h"

using consulta::Texto;

namespace {

// Null, no row and text that is not a number all give def, so a caller cannot tell a missing
// number from an unreadable one.
double Flotante(const odbc::TQuery& q, const char* name, double def) {
  const odbc::TField& f = q.FieldByName(name);
  if (q.Eof() || f.IsNull()) return def;
  double v = def;
  return TryStrToFloat(Trim(f.AsString()), v) ? v : def;
}

int EnteroDef(const odbc::TQuery& q, const char* name, int def) {
  const odbc::TField& f = q.FieldByName(name);
  if (q.Eof() || f.IsNull()) return def;
  return StrToIntDef(Trim(f.AsString()), def);
}

}  // namespace

namespace fichas {

// Samples that count as none become empty text here, so later code has one case to test; an empty
// SQLNULO is left out of the comparison.
std::string MuestraDe(const TNucleus& nucleo, const std::string& stored) {
  // The data core's rule: "-" (or the installation's null text) is no sample.
  if (stored == "-" || (!nucleo.SQLNULO.empty() && stored == nucleo.SQLNULO)) return "";
  return stored;
}

TDateTime FechaAnalisis(const TNucleus& nucleo) {
  // FECHA is held as text: a missing analysis, text that is not a number and a negative number all
  // end as 0.
  const int f = nucleo.Adatos ? StrToIntDef(Trim(nucleo.Adatos->FECHA), 0) : 0;
  return f > 0 ? FechaToInstante(f) : 0;
}

std::string SexoPaciente(const TNucleus& nucleo, const TextosInforme& textos) {
  std::string s = nucleo.Paciente && !nucleo.Paciente->sexo.empty() ? nucleo.Paciente->sexo.substr(0, 1) : "X";
  // A stored "X" is treated like a missing sex, so SEXODEFECTO replaces it too; "X" stays only
  // when that parameter is empty.
  if (s == "X") {
    const std::string d = textos.BuscaParam("SEXODEFECTO");
    if (!d.empty()) s = d.substr(0, 1);
  }
  return s;
}

std::string EdadPaciente(const TNucleus& nucleo, const TextosInforme& textos) {
  std::string e = nucleo.Paciente ? nucleo.Paciente->Edad : "";
  if (e.empty()) e = textos.BuscaParam("EDADDEFECTO");
  return e;
}

// Several rows of one code can end after the analysis date; ordering by BAJA and keeping one row
// picks the one that ends soonest. With rows ending in 2020 and 3000, an analysis of 2019 takes
// the first and one of 2021 the second. The comparison is strict, so a row whose BAJA equals the
// analysis date is no longer valid.
FichaPrueba LeeFicha(TNucleus& nucleo, odbc::TQuery& q, const std::string& code) {
  FichaPrueba f;
  const std::string sql = nucleo.LimitaFilas(
      "SELECT BAJA, SECCION1, SECCION2, SECCION3, DESCRIPCION, TITULO, UNIDADES, UI, FACTORUI, DECIMALESUI, ITEMS, "
      "ASOCIADA, IMPRESION, IMPRESO, GRUPO, ORDEN, ACREDITADA FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA>:FECHA "
      "ORDER BY BAJA",
      1);
  consulta::Prepara(q, sql, {Param("CODIGO", code), ParamFecha("FECHA", FechaAnalisis(nucleo))});
  consulta::Cierra c{q};
  q.Open();
  if (q.Eof()) return f;
  f.Existe = true;
  f.SECCION1 = Texto(q, "SECCION1");
  f.SECCION2 = Texto(q, "SECCION2");
  f.SECCION3 = Texto(q, "SECCION3");
  f.DESCRIPCION = Texto(q, "DESCRIPCION");
  f.TITULO = Texto(q, "TITULO");
  f.UNIDADES = Texto(q, "UNIDADES");
  f.UI = Texto(q, "UI");
  // A factor of 1.0 leaves a value unchanged when multiplied, so a row without a usable factor
  // does not zero the converted result.
  f.FACTORUI = Flotante(q, "FACTORUI", 1.0);
  f.DECIMALESUI = EnteroDef(q, "DECIMALESUI", 2);
  f.ITEMS = Texto(q, "ITEMS");
  f.ASOCIADA = Texto(q, "ASOCIADA");
  f.IMPRESION = Texto(q, "IMPRESION");
  f.IMPRESO = Texto(q, "IMPRESO");
  f.GRUPO = EnteroDef(q, "GRUPO", 0);
  f.ORDEN = EnteroDef(q, "ORDEN", 0);
  // ConAcreditada keeps apart a field that was not obtained and one that was obtained but is
  // empty.
  if (const odbc::TField* a = consulta::Opcional(q, "ACREDITADA")) {
    f.ConAcreditada = true;
    f.ACREDITADA = a->AsString();
  }
  return f;
}

// Picks the row as LeeFicha does, within one language. No other language is tried: Existe stays
// false and the caller must choose what to show instead.
FichaIdioma LeeFichaIdioma(TNucleus& nucleo, odbc::TQuery& q, const std::string& code, const std::string& idioma) {
  FichaIdioma f;
  const std::string sql = nucleo.LimitaFilas(
      "SELECT BAJA, TITULO, UNIDADES, FACTOR, DECIMALES, TEXTO, IMPRESO FROM IPRUEBAS WHERE CODIGO=:CODIGO AND "
      "BAJA>:FECHA AND IDIOMA=:IDIOMA ORDER BY BAJA",
      1);
  consulta::Prepara(q, sql,
                    {Param("CODIGO", code), ParamFecha("FECHA", FechaAnalisis(nucleo)), Param("IDIOMA", idioma)});
  consulta::Cierra c{q};
  q.Open();
  if (q.Eof()) return f;
  f.Existe = true;
  f.TITULO = Texto(q, "TITULO");
  f.UNIDADES = Texto(q, "UNIDADES");
  f.FACTOR = Flotante(q, "FACTOR", 1.0);
  f.DECIMALES = EnteroDef(q, "DECIMALES", 2);
  f.TEXTO = Texto(q, "TEXTO");
  f.IMPRESO = Texto(q, "IMPRESO");
  return f;
}

}  // namespace fichas
