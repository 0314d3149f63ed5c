// Loading the analysis model: the analysis header (ADATOS, or XDATOS for a
// sequence), its second validation, the patient, the age at the analysis and
// the results with their audit data.
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/SysUtils.h"

using consulta::Cierra;
using consulta::Entero;
using consulta::Instante;
using consulta::Opcional;
using consulta::Prepara;
using consulta::Texto;

namespace {

char PrimeraDe(const std::string& text, char def) { return text.empty() ? def : text[0]; }

// The analysis keys enter statements as numbers; a key that is not a number
// names no analysis.
bool Claves(const std::string& sid, const std::string& fecha, std::int64_t& s, std::int64_t& f) {
  // The second key is not parsed when the first fails, so callers must give both numbers a
  // starting value.
  return TryStrToInt64(Trim(sid), s) && TryStrToInt64(Trim(fecha), f);
}

}  // namespace

// Fills Adatos in up to three reads: the header row, for a sequence the analysis it belongs to,
// and the second validation. The return value tells only whether the header row exists; Adatos is
// overwritten in either case, so check the result before using it.
bool TNucleus::LeeCabecera(const std::string& sid, const std::string& fecha, bool sequence, int secuencia) {
  // The results go first because Actual and PruebaScript point into them and would be left
  // dangling.
  Resultados.clear();
  Actual = nullptr;
  PruebaScript = nullptr;  // it pointed into the results just cleared
  Bloqueado = false;
  const std::string table = sequence ? "XDATOS" : "ADATOS";
  const bool layout3 = version == "3";
  Tadatos& a = *Adatos;
  std::int64_t nsid = 0, nfecha = 0;
  const bool keys = Claves(sid, fecha, nsid, nfecha);
  bool found = false;
  {
    std::string sql = "SELECT * FROM " + table + " WHERE SID=:SID AND FECHA=:FECHA";
    Parametros params{Param("SID", nsid), Param("FECHA", nfecha)};
    if (sequence) {
      sql += " AND SECUENCIA=:SECUENCIA";
      params.push_back(Param("SECUENCIA", secuencia));
    }
    sql += " AND BAJA=" + T3000;
    Prepara(*Consulta, sql, params);
    Cierra c{*Consulta};
    // With keys that are not numbers the query is never opened, and the else branch below resets
    // the header instead.
    if (keys) Consulta->Open();
    const odbc::TQuery& q = *Consulta;
    found = keys && !q.Eof();
    a.SID = sid;
    a.FECHA = fecha;
    // This runs even when no row was found: the readers then give empty texts and zeros, which
    // wipe the values of the analysis loaded before.
    if (keys) {
      // The DEMOS column holds lines of name=value. The array `demos` comes from its names "0" to
      // "19", whereas `demo` further down comes from the separate columns DEMO0 to DEMO19.
      const TStringList demos(Texto(q, "DEMOS"));
      a.IDIOMA = demos.Values("IDIOMA");
      a.AUXFECHA = demos.Values("AUXFECHA");
      a.NF = demos.Values("NF");
      a.SF = demos.Values("SF");
      for (int i = 0; i < 20; ++i) a.demos[i] = demos.Values(IntToStr(i));
      for (int i = 0; i < 10; ++i) a.F[i] = demos.Values("F" + IntToStr(i));
      if (!sequence) a.pid = Texto(q, "PID");
      a.comana = Texto(q, "COMANA");
      a.pruebas = Texto(q, "PRUEBAS");
      // Here `global` is the member that holds the name of the column to read; a sequence gets the
      // fixed value "A" instead.
      a.global = sequence ? "A" : Texto(q, global);
      a.nfac = Texto(q, "NFAC");
      a.ffactura = Texto(q, "FFACTURA");
      a.items = Texto(q, "ITEMS");
      a.quien = Texto(q, "QUIEN");
      for (int i = 0; i < 20; ++i) a.demo[i] = Texto(q, "DEMO" + IntToStr(i));
      a.CENTRO = layout3 ? Texto(q, "CENTRO") : "";
      if (!sequence) {
        // Tables without FEXTRACCION fall back on the analysis date. The column has to be probed
        // with Opcional first, because Entero raises an error for a column that is missing.
        const odbc::TField* fext = Opcional(q, "FEXTRACCION");
        a.FEXTRACCION = fext != nullptr ? Entero(q, "FEXTRACCION") : Entero(q, "FECHA");
      }
      const odbc::TField* faux = Opcional(q, "FECHAUX");
      a.FECHAUX = faux != nullptr ? Texto(q, "FECHAUX") : "";
      a.alta = Instante(q, "ALTA");
      if (layout3) {
        a.estado = PrimeraDe(Texto(q, "ESTADO"), ' ');
        a.PREVISTA = Entero(q, "PREVISTA");
        a.VALIDADA = Entero(q, "VALIDADA");
        a.COMPLETADA = Entero(q, "COMPLETADA");
      }
      Bloqueado = Opcional(q, "BLOQUEADO") != nullptr && Texto(q, "BLOQUEADO") == "1";
    } else {
      // Not a number: nothing of the previous analysis stays.
      a = Tadatos{};
      a.SID = sid;
      a.FECHA = fecha;
      if (sequence) a.global = "A";
    }
  }
  Idioma = a.IDIOMA;
  if (sequence) {
    // The patient and the extraction date are those of the analysis the
    // sequence belongs to.
    a.pid.clear();
    a.FEXTRACCION = 0;
    if (keys) {
      Prepara(*Consulta, "SELECT * FROM ADATOS WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + T3000,
              {Param("SID", nsid), Param("FECHA", nfecha)});
      Cierra c{*Consulta};
      Consulta->Open();
      const odbc::TQuery& q = *Consulta;
      a.pid = Texto(q, "PID");
      a.FEXTRACCION = Opcional(q, "FEXTRACCION") != nullptr ? Entero(q, "FEXTRACCION") : Entero(q, "FECHA");
    }
  }
  // Cleared before the condition, since an analysis that needs no second validation skips the read
  // and would otherwise keep the validator of the previous one.
  a.Validador.clear();
  a.ComentarioVal.clear();
  a.AltaVal = 0;
  // The second validation is looked up only from the date FechaVal onwards and only when DobleVal
  // is not blank.
  if (keys && StrToIntDef(Trim(fecha), 0) >= AjustesProceso.FechaVal && !Trim(AjustesProceso.DobleVal).empty()) {
    Prepara(*Consulta, "SELECT QUIEN, ALTA, COMENTARIO FROM ADATOSVAL WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + T3000,
            {Param("SID", nsid), Param("FECHA", nfecha)});
    Cierra c{*Consulta};
    Consulta->Open();
    a.Validador = Texto(*Consulta, "QUIEN");
    a.AltaVal = Instante(*Consulta, "ALTA");
    a.ComentarioVal = Texto(*Consulta, "COMENTARIO");
  }
  return found;
}

bool TNucleus::LeeAdatos(const std::string& sid, const std::string& fecha) {
  return LeeCabecera(sid, fecha, false, 0);
}

bool TNucleus::LeeAdatosSecuencia(const std::string& sid, const std::string& fecha, int n) {
  return LeeCabecera(sid, fecha, true, n);
}

bool TNucleus::LeePaciente(const std::string& pid, bool live) {
  TPaciente& p = *Paciente;
  std::string sql = "SELECT * FROM PACIENTE WHERE PID=:PID";
  // With `live` only the current record will do. Otherwise the record with the greatest BAJA comes
  // first, and only that first row is read.
  sql += live ? " AND BAJA=" + T3000 : " ORDER BY BAJA DESC";
  Prepara(*Consulta, sql, {Param("PID", pid)});
  Cierra c{*Consulta};
  Consulta->Open();
  const odbc::TQuery& q = *Consulta;
  p.pid = pid;
  p.compac = Texto(q, "COMPAC");
  p.xpid = Texto(q, "XPID");
  p.fnac = Texto(q, "FNAC");
  p.sexo = Texto(q, "SEXO");
  // An empty sex becomes "X", also when the patient was not found.
  if (p.sexo.empty()) p.sexo = "X";
  p.quien = Texto(q, "QUIEN");
  p.ape1 = Texto(q, "APE1");
  p.ape2 = Texto(q, "APE2");
  p.nombre = Texto(q, "NOMBRE");
  p.PWD = Opcional(q, "PWD") != nullptr ? Texto(q, "PWD") : "";
  for (int i = 0; i < 10; ++i) p.extra[i] = Texto(q, "EXTRA" + IntToStr(i));
  const TStringList extras(Texto(q, "EXTRAS"));
  for (int i = 0; i < 10; ++i) p.extras[i] = extras.Values(IntToStr(i));
  p.alta = Instante(q, "ALTA");
  p.CENTRO = version == "3" ? Texto(q, "CENTRO") : "";
  // The value is worked out before the guard closes the query, so Eof still refers to the open
  // result.
  return !q.Eof();
}

namespace {

// The age code at the analysis date A of a patient born on B (integer dates).
void CalculaEdad(TPaciente& p, const std::string& fecha) {
  p.Edad.clear();
  const std::int64_t b = StrToIntDef(Trim(p.fnac), 0);
  if (b <= 0) {
    p.EdadAnos = 0;  // unknown birth date: no age
    return;
  }
  const std::int64_t a = StrToIntDef(Trim(fecha), 0);
  const std::int64_t d = a - b;
  // Subtracting dates written as yyyymmdd leaves the whole years in front of the last four digits:
  // 20240310 - 19800615 = 439695, so "43a", with the birthday of that year rightly not yet
  // counted. EdadAnos gets 43.9695, which is not an exact fraction of a year.
  p.EdadAnos = static_cast<double>(d) / 10000.0;
  // An analysis dated on or before the birth has an empty age code, though EdadAnos has been set.
  if (d <= 0) return;
  if (d / 10000 > 0) {
    p.Edad = IntToStr(d / 10000) + "a";
    return;
  }
  const std::int64_t am = a % 10000, bm = b % 10000;
  // Months work the same way on mmdd, borrowing 12 months when the year has changed: born 20231120
  // and analysed 20240310, 310 + 1200 - 1120 = 390, so "3m". Below one month the age is given in
  // days.
  const std::int64_t m = (am + (am < bm ? 1200 : 0) - bm) / 100;
  if (m > 0) {
    p.Edad = IntToStr(m) + "m";
    return;
  }
  p.Edad = IntToStr(DiasEntreFechas(static_cast<int>(b), static_cast<int>(a))) + "d";
}

}  // namespace

// The order matters: the patient is found through the pid of the header, and the age needs both
// the birth date and the analysis date. The results are read even if the header or patient is
// missing, but true means that all of it was loaded.
bool TNucleus::CargaAnalisis(const std::string& sid, const std::string& fecha) {
  Bloqueado = false;
  bool ok = LeeAdatos(sid, fecha);
  if (ok) ok = LeePaciente(Adatos->pid, true);
  if (ok) CalculaEdad(*Paciente, Adatos->FECHA);
  const bool completos = LeeResultados(nullptr);
  return ok && completos;
}

bool TNucleus::CargaAnalisisSecuencia(const std::string& sid, const std::string& fecha, int n) {
  Bloqueado = false;
  bool ok = LeeAdatosSecuencia(sid, fecha, n);
  if (ok) ok = LeePaciente(Adatos->pid, true);
  if (ok) CalculaEdad(*Paciente, Adatos->FECHA);
  // The filter is asked for after the header has been replaced by that of the sequence. The
  // results themselves come from the same table as those of the whole analysis.
  const TStringList filter = SacaPruebas();
  const bool completos = LeeResultados(&filter);
  return ok && completos;
}

bool TNucleus::LeeResultados(const TStringList* filter) {
  Resultados.clear();
  Actual = nullptr;
  PruebaScript = nullptr;  // it pointed into the results just cleared
  std::int64_t nsid = 0, nfecha = 0;
  // The keys come from Adatos, so a header must have been loaded before this is called.
  const bool keys = Claves(Adatos->SID, Adatos->FECHA, nsid, nfecha);
  std::string sql = "SELECT * FROM AVALOR WHERE FECHA=:FECHA AND SID=:SID AND BAJA=" + T3000;
  // INFORMIX gets no ordering in the statement; the sorted insertion below provides it.
  if (Tipo != "INFORMIX") sql += " order by orden";
  RegLOG().Registra(sql);
  const bool layout3 = version == "3" && Adatos->FECHA > versionfecha;
  std::vector<tResultado> leidos;
  bool completos = true;
  if (keys) {
    try {
      Prepara(*Consulta, sql, {Param("FECHA", nfecha), Param("SID", nsid)});
      Cierra c{*Consulta};
      Consulta->Open();
      const odbc::TQuery& q = *Consulta;
      for (; !q.Eof(); Consulta->Next()) {
        tResultado r;
        r.PRUEBA = Texto(q, "PRUEBA");
        r.MUESTRA = Texto(q, "MUESTRA");
        const std::string key =
            r.MUESTRA.empty() || r.MUESTRA == "-" ? r.PRUEBA : r.PRUEBA + "@" + r.MUESTRA;
        // The filter holds keys such as "GLU" or "GLU@S", where a sample of "-" counts as none.
        if (filter != nullptr && filter->IndexOf(key) < 0) continue;
        r.ORDEN = Entero(q, "ORDEN");
        r.STATUS = PrimeraDe(Texto(q, "STATUS"), 'P');
        r.statusLeido = r.STATUS;
        r.VALOR = r.ValorLeido = Texto(q, "VALOR");
        r.COMENTARIO = r.ComentarioLeido = Texto(q, "COMENTARIO");
        r.BINARIO = Texto(q, "BINARIO");
        r.TIPOBIN = PrimeraDe(Texto(q, "TIPOBIN"), 'X');
        r.ALTA = Instante(q, "ALTA");
        if (layout3) {
          r.CENTRO = Texto(q, "CENTRO");
          r.QMOD = Texto(q, "BQMOD");
          r.QVAL = Texto(q, "BQVAL");
          r.QINF = Texto(q, "BQINF");
          r.FHMOD = Instante(q, "BFHMOD");
          r.FHVAL = Instante(q, "BFHVAL");
          r.FHINF = Instante(q, "BFHINF");
          r.ANALIZAUX = Texto(q, "ANALIZAUX");
          r.FECHAUX = Texto(q, "FECHAUX");
          // At this stage the flag means "still to be looked up in BVALOR". The second pass clears
          // it and sets it again only where a row is found.
          r.auditado = r.FHMOD == 0;  // the row carries no audit data
        }
        // Before the first result of a greater ORDEN: ascending, ties in
        // reading order, whatever order the database returns.
        const auto at = std::upper_bound(leidos.begin(), leidos.end(), r.ORDEN,
                                         [](int orden, const tResultado& x) { return orden < x.ORDEN; });
        // Numero follows the reading order of the accepted rows, so it can differ from the
        // position that SeleccionaValor uses.
        r.Numero = static_cast<int>(leidos.size()) + 1;
        leidos.insert(at, std::move(r));
      }
    } catch (const std::exception& e) {
      // The error is logged and not passed on. Rows read before it are kept in Resultados, and the
      // false result tells the caller that the list may be incomplete.
      RegLOG().Registra(std::string("Error 1:") + e.what());
      completos = false;
    }
  }
  RegLOG().Registra("version " + version);
  Resultados = std::move(leidos);

  // Audit data from BVALOR: for the results whose row carried none (layout
  // 3), or for every result (earlier layouts).
  const bool todos = version != "3";
  if (!keys || Resultados.empty()) return completos;
  if (version == "3" && !layout3) return completos;
  if (!todos && std::none_of(Resultados.begin(), Resultados.end(), [](const tResultado& x) { return x.auditado; }))
    return completos;
  // A multimap, because the same test and sample can occur in more than one result. It stores
  // positions, so Resultados must not grow or be reordered until the loop below ends.
  std::multimap<std::pair<std::string, std::string>, std::size_t> pendientes;
  for (std::size_t i = 0; i < Resultados.size(); ++i)
    if (todos || Resultados[i].auditado) {
      pendientes.emplace(std::make_pair(Resultados[i].PRUEBA, Resultados[i].MUESTRA), i);
      Resultados[i].auditado = false;
    }
  Prepara(*Consulta,
          "SELECT PRUEBA, MUESTRA, FHMOD, FHVAL, FHINF, QMOD, QVAL, QINF FROM BVALOR WHERE FECHA=:FECHA AND "
          "SID=:SID AND BAJA=" + T3000,
          {Param("FECHA", nfecha), Param("SID", nsid)});
  Cierra c{*Consulta};
  Consulta->Open();
  const odbc::TQuery& q = *Consulta;
  for (; !q.Eof(); Consulta->Next()) {
    const auto key = std::make_pair(Texto(q, "PRUEBA"), Texto(q, "MUESTRA"));
    // Each audit row is given to all results with its key; if BVALOR has several rows for one key,
    // the last one read stays.
    for (auto it = pendientes.lower_bound(key); it != pendientes.end() && it->first == key; ++it) {
      tResultado& r = Resultados[it->second];
      r.auditado = true;
      r.FHMOD = Instante(q, "FHMOD");
      r.FHVAL = Instante(q, "FHVAL");
      r.FHINF = Instante(q, "FHINF");
      r.QMOD = Texto(q, "QMOD");
      r.QVAL = Texto(q, "QVAL");
      r.QINF = Texto(q, "QINF");
    }
  }
  return completos;
}

// Positions start at 1. Out of range, Actual stays null while IndiceActual still keeps the number
// asked for. The pointer holds only until the results are loaded again.
bool TNucleus::SeleccionaValor(int n) {
  Actual = nullptr;
  IndiceActual = n;
  if (n < 1 || static_cast<std::size_t>(n) > Resultados.size()) return false;
  Actual = &Resultados[static_cast<std::size_t>(n) - 1];
  return true;
}

std::string PasaBinario(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  const std::string t = Trim(text);
  std::string out;
  out.reserve(t.size() * 2 + t.size() / 40 * 2);
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A line break goes before every 40th byte after the first, so full lines have 80 hex digits
    // and the text does not end in a break.
    if (i > 0 && i % 40 == 0) out += "\r\n";
    // A plain char may be signed, and a byte above 127 would then give a negative index into kHex.
    const auto b = static_cast<unsigned char>(t[i]);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}
