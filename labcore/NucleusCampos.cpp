// The report variables of one result: its cells, previous results, catalogue
// data, pathological level and profile; and the status letter of the whole
// analysis. Catalogue data and previous results are read once per result.
#include <cstring>
#include <string>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "labcore/NucleusVariables.h"
#include "labcore/results/Referencias.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

using consulta::Cierra;
using consulta::Prepara;

namespace {

// This text stands for the day count when no earlier result qualifies. It must not be empty,
// because CargaAnterior and CargaAnterior2 take a non-empty day count as the sign that the search
// was already made.
const char* const kSinAnterior = "10000";

// strchr also finds the terminating zero of the set, so without the first test a '\0' status would
// belong to every set.
bool EsEstado(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// First line of a comment: up to its first CR, its first LF removed, a
// leading "*" removed, trimmed.
std::string PrimeraLinea(const std::string& text) {
  // With no CR, find gives npos and the whole text is kept, so a text broken by LF alone is not
  // cut here.
  std::string s = text.substr(0, text.find('\r'));
  if (const std::size_t lf = s.find('\n'); lf != std::string::npos) s.erase(lf, 1);
  if (!s.empty() && s[0] == '*') s.erase(0, 1);
  return Trim(s);
}

// `fecha` and the texts mean something only when `found` is true; callers turn a miss into empty
// texts and kSinAnterior.
struct Previo {
  bool found = false;
  std::string valor, comentario;
  int fecha = 0;
};

// The newest accepted result of the test and sample among the patient's
// analyses dated before `antesDe`: of each analysis only its first row of
// that test counts. The previous result refuses comments that begin with "*";
// the one before it allows them.
Previo BuscaPrevio(TNucleus& n, const std::string& prueba, const std::string& muestra, int antesDe, bool segundo) {
  Previo out;
  // The ORDER BY carries the logic of the loop below: newest analysis first, and the rows of one
  // analysis together in ORDEN order, so remembering the last analysis seen is enough to skip its
  // further rows. The statement takes over the shared Consulta, so do not call this while another
  // read of that query is in progress.
  Prepara(*n.Consulta,
          "SELECT A.FECHA, A.SID, V.VALOR, V.COMENTARIO FROM ADATOS A, AVALOR V WHERE A.PID=:PID AND "
          "A.FECHA<:ANTES AND A.BAJA=" + n.T3000 +
              " AND V.SID=A.SID AND V.FECHA=A.FECHA AND V.PRUEBA=:PRUEBA AND V.MUESTRA=:MUESTRA AND V.BAJA=" +
              n.T3000 + " ORDER BY A.FECHA DESC, A.ALTA DESC, A.SID DESC, V.ORDEN",
          {Param("PID", n.Paciente->pid), Param("ANTES", antesDe), Param("PRUEBA", prueba),
           Param("MUESTRA", muestra)});
  Cierra c{*n.Consulta};
  n.Consulta->Open();
  const odbc::TQuery& q = *n.Consulta;
  std::string visto;
  for (; !q.Eof(); n.Consulta->Next()) {
    const std::string analisis = q.Field(0).AsString() + "|" + q.Field(1).AsString();
    if (analisis == visto) continue;  // not the analysis's first row of the test
    // The analysis is marked as seen before its row is judged. If its first row is refused, its
    // second row is not tried and the search goes on to an older analysis.
    visto = analisis;
    const std::string valor = q.Field(2).AsString();
    const std::string comentario = q.Field(3).AsString();
    const bool asterisco = !comentario.empty() && comentario[0] == '*';
    // The comparison with " " refuses an empty value and a single blank. A comment containing
    // "fecha" is refused in both modes, one starting with "*" only when looking for the previous
    // result.
    if ((!segundo && asterisco) || ContainsText(comentario, "fecha") || !(valor > " ")) continue;
    out.found = true;
    out.valor = valor;
    out.comentario = comentario;
    out.fecha = static_cast<int>(q.Field(0).AsInteger());
    break;
  }
  return out;
}

int FechaCargada(const TNucleus& n) { return StrToIntDef(Trim(n.Adatos->FECHA), 0); }

void CargaAnterior(TNucleus& n, tResultado& r) {
  // Both outcomes below fill DiasAnterior, so this test makes the search run once per result, even
  // when it found nothing.
  if (!r.DiasAnterior.empty()) return;
  const Previo p = BuscaPrevio(n, r.PRUEBA, r.MUESTRA, FechaCargada(n), false);
  r.Anterior = p.valor;
  r.AComentario = p.comentario;
  r.FechaAnterior = p.found ? IntToStr(p.fecha) : "";
  r.FAnterior = p.found ? FechaToStr(p.fecha) : "";
  r.DiasAnterior = p.found ? IntToStr(DiasEntreFechas(p.fecha, FechaCargada(n))) : kSinAnterior;
}

void CargaAnterior2(TNucleus& n, tResultado& r) {
  if (!r.DiasAnterior2.empty()) return;
  // The previous result must be known first, since its date is the upper limit of this second
  // search.
  CargaAnterior(n, r);
  r.Anterior2.clear();
  r.AComentario2.clear();
  r.FechaAnterior2.clear();
  r.FAnterior2.clear();
  // The "none" values are set before the early returns, so each of them still leaves the search
  // marked as done.
  r.DiasAnterior2 = kSinAnterior;
  const int antes = StrToIntDef(r.FechaAnterior, 0);
  if (n.Paciente->pid == "-" || antes <= 0) return;
  // The limit is exclusive: another analysis on the very date of the previous result is not
  // considered. The days stored below still count up to the loaded analysis, not up to the
  // previous result.
  const Previo p = BuscaPrevio(n, r.PRUEBA, r.MUESTRA, antes, true);
  if (!p.found) return;
  r.Anterior2 = p.valor;
  r.AComentario2 = p.comentario;
  r.FechaAnterior2 = IntToStr(p.fecha);
  r.FAnterior2 = FechaToStr(p.fecha);
  r.DiasAnterior2 = IntToStr(DiasEntreFechas(p.fecha, FechaCargada(n)));
}

void CargaCatalogo(TNucleus& n, tResultado& r) {
  // The flag is set on the last line only, so a load that ends in an exception is tried again at
  // the next request.
  if (r.CatalogoLeido) return;
  std::string items;
  {
    Prepara(*n.Consulta,
            "SELECT UNIDADES, SECCION1, SECCION2, SECCION3, DESCRIPCION, ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO "
            "AND BAJA=" + n.T3000,
            {Param("CODIGO", r.PRUEBA)});
    Cierra c{*n.Consulta};
    n.Consulta->Open();
    const odbc::TQuery& q = *n.Consulta;
    r.UNIDADES = consulta::Texto(q, "UNIDADES");
    r.SECCION1 = consulta::Texto(q, "SECCION1");
    r.SECCION2 = consulta::Texto(q, "SECCION2");
    r.SECCION3 = consulta::Texto(q, "SECCION3");
    r.DESCRIPCION = consulta::Texto(q, "DESCRIPCION");
    items = consulta::Texto(q, "ITEMS");
  }
  r.DSECCION = n.Leetexto("SELECT DESCRIPCION FROM SECCION WHERE SECCION1=:S1 AND SECCION2=:S2 AND SECCION3=:S3 "
                          "AND BAJA=" + n.T3000,
                          {Param("S1", r.SECCION1), Param("S2", r.SECCION2), Param("S3", r.SECCION3)});
  const TPaciente& p = *n.Paciente;
  // These defaults serve only to choose a reference range: a patient without an age is taken as
  // "35a", and sex "X" as "H". The patient record itself is not changed.
  const std::string edad = p.Edad.empty() ? "35a" : p.Edad;
  const std::string sexo = p.sexo == "X" ? "H" : p.sexo;

  r.QREF = Tipos::TextosRef(sexo, edad, items);
  r.QREF1 = r.QREF;
  // QREF1 drops a one-line reference that is only a range: "(3 - 5)" leaves nothing after the
  // bracket and is cleared, while "(3 - 5) adultos" is kept whole. A reference of several lines is
  // kept as it is.
  if (r.QREF.find('\r') == std::string::npos) {
    const std::size_t close = r.QREF.find(')');
    if (Trim(close == std::string::npos ? r.QREF : r.QREF.substr(close + 1)).empty()) r.QREF1.clear();
  }

  // The limits of the first printed range: "(lo - hi)", "(Inf. hi)",
  // "(Sup. lo)" or "=text" (an exact value).
  std::string t = AnsiUpperCase(Tipos::TextoPato(sexo, edad, items));
  r.ValorExacto = !t.empty() && t[0] == '=';
  // Text that starts with neither "(" nor "=" has no limits to read. MIN and MAX then end up
  // empty, which NivelPatologia reports as "0".
  if (t.empty() || (t[0] != '(' && t[0] != '=')) t.clear();
  if (!t.empty()) t.erase(0, 1);
  t = t.substr(0, t.find(')'));
  // "(Inf. 5)" has become "INF. 5" here and turns into " 0 - 5", giving MIN "0" and MAX "5".
  // "(Sup. 10)" turns into "10 -", giving MIN "10" and an empty MAX.
  if (const std::size_t inf = t.find("INF."); inf != std::string::npos) t.replace(inf, 4, " 0 -");
  if (const std::size_t sup = t.find("SUP."); sup != std::string::npos) {
    t.erase(sup, 4);
    t += " -";
  }
  t = Trim(t);
  const std::size_t guion = t.find('-');
  r.MIN = Trim(t.substr(0, guion));
  r.MAX = guion == std::string::npos ? "" : Trim(t.substr(guion + 1));
  // An exact value is stored in both limits, so that the test for an empty MAX in NivelPatologia
  // lets it through to the comparison.
  if (r.ValorExacto) r.MAX = r.MIN;
  r.TRADUCIDO.clear();  // translations need a report-language key this system does not set
  r.CatalogoLeido = true;
}

std::string NivelPatologia(TNucleus& n, tResultado& r) {
  CargaCatalogo(n, r);
  if (Trim(r.MAX).empty()) return "0";
  // MIN was cut from upper-cased text, so the value is upper-cased too before comparing. An exact
  // value knows only the levels "0" and "1".
  if (r.ValorExacto) return AnsiUpperCase(r.VALOR) != r.MIN ? "1" : "0";
  std::string v = r.VALOR;
  // A value such as "<5" is judged as the number 5.
  if (!v.empty() && (v[0] == '<' || v[0] == '>')) v.erase(0, 1);
  double x = 0, lo = 0, hi = 0;
  if (!TryStrToFloat(Trim(v), x) || !TryStrToFloat(r.MIN.empty() ? "0" : r.MIN, lo) || !TryStrToFloat(r.MAX, hi))
    return "0";
  if (x >= lo && x <= hi) return "0";
  // The margin is a quarter of the sum of the limits. For 10 to 30 it is 10, so 35 is level "1"
  // and 45, being above 40, is level "2"; the limits themselves count as normal.
  const double e = (lo + hi) / 4;
  return x < lo - e || x > hi + e ? "2" : "1";
}

// The profile that requested each result, for every result at once.
void AsignaPerfiles(TNucleus& n) {
  // The state of the current result decides for the whole list: with no current result, or once it
  // has a profile, nothing is assigned again.
  if (n.Actual == nullptr || !(n.Actual->Perfil.empty() || n.Actual->Perfil == " ")) return;
  for (const std::string& code : variables::ItemsPedidos(n.Adatos->pruebas)) {
    std::string members = n.DesglosaPerfil(code);
    // A requested code that breaks down into nothing stands for itself, so a single test is
    // matched as a list of one.
    if (members.empty()) members = code;
    // Commas around both the list and the key make the search match whole keys: "GLU" is not found
    // inside ",GLUC,".
    const std::string lista = "," + members + ",";
    for (tResultado& r : n.Resultados) {
      // A stored "-" is the empty sample, as in the keys of the loading.
      const std::string key = r.MUESTRA.empty() || r.MUESTRA == "-" ? r.PRUEBA : r.PRUEBA + "@" + r.MUESTRA;
      // A later requested code that contains the key replaces an earlier one. The result's own key
      // is only a stopgap, put in while the profile is empty and overwritten by any later match.
      if (lista.find("," + key + ",") != std::string::npos)
        r.Perfil = code;
      else if (r.Perfil.empty())
        r.Perfil = key;
    }
  }
}

// COMENTARIO2 with every line longer than 40 characters cut into pieces.
std::string Corta40(const std::string& text) {
  std::string out;
  for (const std::string& line : TStringList(text)) {
    std::size_t pos = 0;
    // The body runs at least once, so an empty line between others survives as an empty line;
    // empty lines at the very start add nothing. A line of 85 characters gives pieces of 40, 40
    // and 5.
    do {
      out += (out.empty() ? "" : "\r\n") + line.substr(pos, 40);
      pos += 40;
    } while (pos < line.size());
  }
  return out;
}

std::string FechaISO(TDateTime t, const char* format) { return FormatDateTime(format, t); }

}  // namespace

// This takes the test and sample directly and keeps nothing, so each call runs the search again;
// CargaAnterior is the way that remembers its answer.
std::string variables::DiasPrevios(TNucleus& n, const std::string& prueba, const std::string& muestra) {
  const Previo p = BuscaPrevio(n, prueba, muestra, FechaCargada(n), false);
  return p.found ? IntToStr(DiasEntreFechas(p.fecha, FechaCargada(n))) : kSinAnterior;
}

// Returns a pointer to the text of the variable, or null when the name is unknown or, with
// forWrite, not assignable. Cells point into the result itself and live as long as it does.
// Computed values all share n.Escrito, so a caller must use or copy one before asking for the
// next.
std::string* variables::CampoResultado(TNucleus& n, tResultado& r, const std::string& f, bool forWrite) {
  // Cells of the result, which scripts may also assign.
  if (f == "PRUEBA") return &r.PRUEBA;
  if (f == "MUESTRA") return &r.MUESTRA;
  if (f == "RESULTADO") return &r.VALOR;
  if (f == "COMENTARIO") return &r.COMENTARIO;
  // Scripts read and assign TextoEstado here; the STATUS letter used by VALIDADO and
  // EstadoAnalisis is a separate field.
  if (f == "ESTADO") return &r.TextoEstado;
  // Everything else is computed or read only.
  if (forWrite) return nullptr;
  auto calc = [&n](std::string v) {
    n.Escrito = std::move(v);
    return &n.Escrito;
  };
  // VALOR is the value as it was read from the database, while RESULTADO is the cell that scripts
  // may have changed since.
  if (f == "VALOR") return &r.ValorLeido;
  if (f == "MUESTRADESC")
    return calc(r.MUESTRA.empty() ? ""
                                  : n.Leetexto("SELECT DESCRIPCION FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000,
                                               {Param("CODIGO", r.MUESTRA)}));
  if (f == "RESULTADOINT") {
    // There is no filter on live rows here: the row with the greatest BAJA is taken, so a test
    // that has no live catalogue row can still be interpreted.
    const std::string items = n.Leetexto(
        n.LimitaFilas("SELECT ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO ORDER BY BAJA DESC", 1), {Param("CODIGO", r.PRUEBA)});
    const std::string sexo = n.Paciente->sexo.empty() ? "X" : n.Paciente->sexo;
    const std::string t = Tipos::Interpreta(sexo, n.Paciente->Edad, r.VALOR, items);
    return calc(t.empty() ? r.VALOR : t);
  }
  if (f == "COMENTARIO2") return calc(Tipos::LimpiaComenta(r.COMENTARIO));
  if (f == "COMENTARIO40") return calc(Corta40(Tipos::LimpiaComenta(r.COMENTARIO)));
  if (f == "ESNUMERO") {
    double d;
    return calc(TryStrToFloat(r.VALOR, d) ? "1" : "0");
  }
  if (f == "DIAS" || f == "ANTERIOR" || f == "ACOMENTARIO" || f == "FANTERIOR" || f == "ANCOMENTA") {
    CargaAnterior(n, r);
    if (f == "DIAS") return calc(r.DiasAnterior);
    if (f == "ANTERIOR") return calc(r.Anterior);
    if (f == "ACOMENTARIO") return calc(r.AComentario);
    if (f == "FANTERIOR") return calc(r.FAnterior);
    return calc(PrimeraLinea(r.AComentario));
  }
  if (f == "DIAS2" || f == "ANTERIOR2" || f == "ACOMENTARIO2" || f == "FANTERIOR2" || f == "ANCOMENTA2") {
    CargaAnterior2(n, r);
    if (f == "DIAS2") return calc(r.DiasAnterior2);
    if (f == "ANTERIOR2") return calc(r.Anterior2);
    if (f == "ACOMENTARIO2") return calc(r.AComentario2);
    if (f == "FANTERIOR2") return calc(r.FAnterior2);
    return calc(PrimeraLinea(r.AComentario2));
  }
  // Any status outside this set counts as validated, not only the letters EstadoAnalisis knows.
  if (f == "VALIDADO") return calc(EsEstado(r.STATUS, "DFPRdr") ? "N" : "S");
  if (f == "PPERFIL") {
    AsignaPerfiles(n);
    return calc(r.Perfil);
  }
  if (f == "EFECHA") {
    const TDateTime d = FechaToInstante(FechaCargada(n));
    return calc(d == 0 ? "" : FechaISO(d, "yyyy-mm-dd") + " 12:00:00");
  }
  if (f == "NCOMENTA") return calc(PrimeraLinea(r.COMENTARIO));
  if (f == "EVALIDA") return calc(FechaISO(r.FHVAL, "yyyy-mm-dd hh:nn:ss"));
  if (f == "ZVALIDA") {
    std::string z = FechaISO(r.FHVAL, "yyyy-mm-dd hh:nn:ss.zzz");
    // The last digit of the milliseconds gives way to the "Z": "2024-03-05 10:20:30.123" becomes
    // "2024-03-05T10:20:30.12Z". The time itself is not converted.
    if (!z.empty()) z.back() = 'Z';
    if (const std::size_t blank = z.find(' '); blank != std::string::npos) z[blank] = 'T';
    return calc(z);
  }
  if (f == "EVALIDA2") return calc(FechaISO(r.FHVAL, "ddmmyyyy hh:nn:ss"));
  if (f == "DECIMALES") {
    const std::size_t dot = r.VALOR.find('.');
    // Characters after the first point are counted, so "3.25" gives 2 and a value without a point
    // gives 0.
    return calc(IntToStr(dot == std::string::npos ? 0 : static_cast<std::int64_t>(r.VALOR.size() - dot - 1)));
  }
  if (f == "NIVELPATOLOGIA") return calc(NivelPatologia(n, r));

  // Catalogue members.
  static const char* const kCatalogo[] = {"SECCION",  "SECCION1", "SECCION2",    "SECCION3", "DSECCION1",
                                          "DSECCION2", "DSECCION3", "QREF",       "QREF1",    "MIN",
                                          "MAX",       "UNIDADES",  "DESCRIPCION", "TRADUCIDO"};
  bool catalogo = false;
  for (const char* name : kCatalogo) catalogo = catalogo || f == name;
  // Unknown names leave here, before CargaCatalogo would run its queries for nothing.
  if (!catalogo) return nullptr;
  CargaCatalogo(n, r);
  if (f == "SECCION") return calc(r.DSECCION);
  if (f == "SECCION1") return calc(r.SECCION1);
  if (f == "SECCION2") return calc(r.SECCION2);
  if (f == "SECCION3") return calc(r.SECCION3);
  if (f == "QREF") return calc(r.QREF);
  if (f == "QREF1") return calc(r.QREF1);
  if (f == "MIN") return calc(r.MIN);
  if (f == "MAX") return calc(r.MAX);
  if (f == "UNIDADES") return calc(r.UNIDADES);
  if (f == "DESCRIPCION") return calc(r.DESCRIPCION);
  if (f == "TRADUCIDO") return calc(r.TRADUCIDO);
  // DSECCION1..3: the description of the first live section with that code at
  // its level.
  const int level = f.back() - '0';
  const std::string& code = level == 1 ? r.SECCION1 : level == 2 ? r.SECCION2 : r.SECCION3;
  // Levels 2 and 3 may be unused; a blank code then gives an empty text without a query.
  if (level > 1 && Trim(code).empty()) return calc("");
  const std::string column = "SECCION" + IntToStr(level);
  return calc(n.Leetexto(n.LimitaFilas("SELECT DESCRIPCION FROM SECCION WHERE " + column + "=:CODIGO AND BAJA=" +
                                           n.T3000 + " ORDER BY SECCION1, SECCION2, SECCION3",
                                       1),
                         {Param("CODIGO", code)}));
}

std::string variables::EstadoAnalisis(TNucleus& n) {
  const std::size_t total = n.Resultados.size();
  std::size_t informados = 0, validados = 0, pendientes = 0, p = 0, vacios = 0;
  // The letter sets do not overlap, so each result is counted at most once, and a letter in none
  // of them adds only to the total. That is what later keeps the analysis from being "I" or "V".
  for (const tResultado& r : n.Resultados) {
    if (EsEstado(r.STATUS, "HIYhiy")) ++informados;
    else if (EsEstado(r.STATUS, "GJVWvw")) ++validados;
    else if (EsEstado(r.STATUS, "DFd")) ++pendientes;
    else if (r.STATUS == 'P') ++p;
    if ((r.VALOR.empty() || r.VALOR == "-") && r.COMENTARIO.empty()) ++vacios;
  }
  std::string letra;
  // With no result in the three counted groups, which includes an analysis without results, the
  // answer is "P".
  if (informados + validados + pendientes == 0) return "P";
  // Of five results, five "H" give "I"; three "H" and two "G" give "V"; three "H" and two "P" give
  // "D"; three "H" and two "D" give "C".
  if (informados == total) letra = "I";
  else if (informados + validados == total) letra = "V";
  else return p > 0 ? "D" : "C";
  // Nothing to show at all: no values, no documents, no molecular pages.
  if (vacios == total) {
    const Parametros keys{Param("SID", StrToInt64Def(Trim(n.Adatos->SID), 0)),
                          Param("FECHA", StrToInt64Def(Trim(n.Adatos->FECHA), 0))};
    const std::string docs =
        n.Leetexto("SELECT COUNT(*) FROM DOCUMENTOS WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000, keys);
    const std::string gen =
        n.Leetexto("SELECT COUNT(*) FROM GENVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000, keys);
    // Only an analysis that would be "I" or "V" can become "O", since the other letters have
    // already returned.
    if (StrToIntDef(docs, 0) == 0 && StrToIntDef(gen, 0) == 0) letra = "O";
  }
  return letra;
}
