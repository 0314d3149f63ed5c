// The variables of the report scripts and formulas: the resolver that the
// script interpreter calls for every name it does not know itself, the
// per-report variables and the host functions of the scripts.
//
// Numbers are written and read with "." everywhere in this system, so the
// resolver has no decimal separator to set.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusVariables.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace {

// Connects the script interpreter to the report's data by turning a name into a pointer to a text.
// The pointer leads either to a live cell, which a script may also assign, or to Escrito, where
// computed values are placed for reading. xDatos tries its forms in a fixed order, so an earlier
// meaning hides a later one, and DevuelveToken is the last resort. InixDatos loads the numbered
// cells from the patient and the analysis, so it has to run before a script reads them.
// ConectaScript installs xDatos and EjecutaAccion as the interpreter's callbacks.
std::vector<std::string> Campos(const std::string& name) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t dot = name.find('.', pos);
    // There is at least one field even for an empty name, which is why callers can use the first
    // without a check. "A..B" gives "A", "" and "B".
    out.push_back(name.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
    if (dot == std::string::npos) return out;
    pos = dot + 1;
  }
}

bool EsDigitos(const std::string& s) {
  // An empty text has to be refused here, as the loop below would accept it.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string SinComas(const std::string& s) { return StringReplace(s, ",", "", rfReplaceAll); }

// Lines of a value that are neither empty nor begin with "*".
int LineasUtiles(const std::string& text) {
  int n = 0;
  for (const std::string& line : TStringList(text))
    if (!line.empty() && line[0] != '*') ++n;
  return n;
}

// DATE.FECHA: a day/month/year date as yyyymmdd (short years in this century).
std::string FechaDMA(const std::string& value) {
  const std::string d = Tipos::ExtraeCampo(value, 1, '/');
  const std::string m = Tipos::ExtraeCampo(value, 2, '/');
  const std::string y = Tipos::ExtraeCampo(value, 3, '/');
  // The date is built from right to left, padding after each part. For "1/2/34" it goes "01",
  // "0201", "340201", and the six digits then get "20" in front: "20340201".
  std::string r = d;
  while (r.size() < 2) r.insert(0, "0");
  r = m + r;
  while (r.size() < 4) r.insert(0, "0");
  r = y + r;
  while (r.size() < 6) r.insert(0, "0");
  if (r.size() == 6) r.insert(0, "20");
  return r;
}

// MUESTRAPET: the requested-test list cut at every "@", each piece up to its
// first "\", up to the first empty one, joined by ",".
std::string MuestrasPedidas(const std::string& pruebas) {
  // Cutting happens at "@" and not at the items: "+GLU@S\+URE@O\" gives the pieces "+GLU",
  // "S\+URE" and "O\", hence "+GLU,S,O".
  if (pruebas.find('@') == std::string::npos) return "";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = pruebas.find('@', pos);
    const std::string piece = pruebas.substr(pos, at == std::string::npos ? std::string::npos : at - pos);
    const std::string part = piece.substr(0, piece.find('\\'));
    if (part.empty()) break;
    out += (out.empty() ? "" : ",") + part;
    if (at == std::string::npos) break;
    pos = at + 1;
  }
  return out;
}

// EDAD: "44 años", "3 meses", "12 dias".
std::string EdadEnPalabras(const std::string& edad) {
  if (edad.empty()) return "";
  std::string number = edad;
  std::string unit;
  // The last letter is the unit. A text that ends in something else is returned unchanged.
  switch (edad.back()) {
    case 'a': unit = " años"_w; break;
    case 'm': unit = " meses"; break;
    case 'd': unit = " dias"; break;
    default: return edad;
  }
  number.pop_back();
  return number + unit;
}

}  // namespace

// Returns null for a name that is unknown or cannot be assigned. A computed result lives in
// Escrito only until the next computed read, so copy it before resolving another name. Paciente
// and Adatos must be set.
std::string* TNucleus::xDatos(void* data, const std::string& name, bool forWrite) {
  TNucleus& n = *static_cast<TNucleus*>(data);
  // Names inside names nest one level each: a name built to nest without end
  // is unknown rather than a stack overflow.
  struct Nivel {
    int& d;
    explicit Nivel(int& depth) : d(++depth) {}
    // Lowering the count in the destructor covers every return below as well as exceptions.
    ~Nivel() { --d; }
    // A copy would lower the shared counter a second time.
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;
  } nivel(n.profundidadDatos_);
  if (nivel.d > 64) return nullptr;
  TPaciente& p = *n.Paciente;
  Tadatos& a = *n.Adatos;
  // Computed values answer in Escrito, and only when reading: a script can
  // assign cells only.
  auto calc = [&n, forWrite](std::string v) -> std::string* {
    if (forWrite) return nullptr;
    n.Escrito = std::move(v);
    return &n.Escrito;
  };
  // Inner names are resolved for reading even when the outer one is being assigned.
  auto resuelve = [&n](const std::string& inner) { return xDatos(&n, inner, false); };

  // Comparisons use the upper-case copy; inner names are cut from the name as written.
  std::string N = AnsiUpperCase(name);
  const std::vector<std::string> f = Campos(N);
  const auto campo = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };

  // 1. Pathological flag of the report.
  if (N == "PATOLOGICOS") return &n.Variables[114];

  // 2. DATE.<kind>.<name>
  if (f[0] == "DATE") {
    const std::string kind = campo(1);
    // 5 is the first position after "DATE.", so this finds the end of the kind. All that follows
    // is the inner name, points included: "DATE.SP.X.Y" resolves "X.Y".
    const std::size_t second = N.find('.', 5);
    const std::string inner = second == std::string::npos ? "" : name.substr(second + 1);
    const std::string* v = inner.empty() || (kind != "FECHA" && kind != "SP") ? nullptr : resuelve(inner);
    // An unknown inner name or kind reads as empty here, so the script does not see an unknown
    // variable.
    if (v == nullptr) return calc("");
    // Copied because v may point at Escrito, the very cell that calc is going to overwrite.
    const std::string value = *v;
    return calc(kind == "SP" ? StringReplace(value, "/", "", rfReplaceAll) : FechaDMA(value));
  }

  // 3. DEMO<n>.<key>: an assignment of the demographic code.
  if (f.size() >= 2 && f[0].size() >= 5 && f[0].size() <= 6 && f[0].compare(0, 4, "DEMO") == 0 &&
      EsDigitos(f[0].substr(4)) && StrToInt(f[0].substr(4)) < 20) {
    // The condition above admits one or two digits below 20. DEMO7.X takes the code in column 7,
    // finds its row in block DEMO7 and returns the line X of ASIGNACIONES.
    const int i = StrToInt(f[0].substr(4));
    std::string value = a.demo[static_cast<std::size_t>(i)];
    // Without a code there is nothing to look up, and the answer is empty without a query.
    if (!value.empty()) {
      const std::string memo =
          n.Leetexto("SELECT ASIGNACIONES FROM CODIGOS WHERE BLOQUE=:BLOQUE AND CODIGO=:CODIGO",
                     {Param("BLOQUE", "DEMO" + IntToStr(i)), Param("CODIGO", value)});
      value = TStringList(memo).Values(f[1]);
    }
    return calc(value);
  }

  // 4. Working cells and the profiles requested.
  if (N == "NUMEROENVIO") return &n.NUMEROENVIO;
  if (N == "MDATOS") return &n.MDATOS;
  if (N == "NOMBREFICHERO") return &n.NOMBREFICHERO;
  if (N == "MDATOS1") return &n.MDATOS1;
  if (N == "MDATOS2") return &n.MDATOS2;
  if (N == "PERFIL") {
    // Assignment is refused before the loop, which would otherwise run one query per requested
    // item for nothing.
    if (forWrite) return nullptr;
    std::string out;
    for (const std::string& item : variables::ItemsPedidos(a.pruebas)) {
      const std::string clase = n.Leetexto(
          "SELECT CLASE FROM PRUEBAS WHERE CODIGO=:CODIGO AND CLASE='#' AND BAJA=" + n.T3000, {Param("CODIGO", item)});
      // Builds a quoted list such as "A","B"; requested items that are not live profiles are left
      // out.
      if (clase == "#") out += (out.empty() ? "\"" : ",\"") + item + "\"";
    }
    return calc(out);
  }
  if (N == "CENTRO") return &a.CENTRO;
  if (N == "NOMBREFICHERO1") return &n.NOMBREFICHERO1;
  if (N == "NOMBREFICHERO2") return &n.NOMBREFICHERO2;
  if (N == "NOMBREFICHEROZIP") return &n.NOMBREFICHEROZIP;
  if (N == "SUTIPO") return &n.SUTIPO;
  if (N == "INCLUYE") return &n.INCLUYE;
  if (N == "QUITAR") return &n.QUITAR;

  // 5.-8. Forms over a token's value.
  if (N.compare(0, 13, "FORMATOFECHA.") == 0) {
    if (forWrite) return nullptr;
    // The name is cut at every point, so the format itself cannot contain one.
    const std::string format = AnsiLowerCase(campo(1));
    // The token has to give a bare yyyymmdd number, as "ffecha" does; "fecha" comes already
    // formatted and would count as 0.
    const int fecha = StrToIntDef(Trim(n.DevuelveToken(AnsiLowerCase(campo(2)))), 0);
    const TDateTime t = FechaToInstante(fecha);
    return calc(t == 0 ? "" : FormatDateTime(format, t));
  }
  // The point belongs to the prefix, so that "DNI8." is not taken for "DNI.".
  const bool dni = N.compare(0, 4, "DNI.") == 0, dni8 = N.compare(0, 5, "DNI8.") == 0;
  const bool partes = N.compare(0, 5, "YEAR.") == 0 || N.compare(0, 6, "YEAR2.") == 0 ||
                      N.compare(0, 6, "MONTH.") == 0 || N.compare(0, 4, "DAY.") == 0;
  if ((dni || dni8 || partes) && f.size() >= 2) {
    if (forWrite) return nullptr;
    std::string value = n.DevuelveToken(AnsiLowerCase(f[1]));
    // "0" means that EsDNI accepts the value; "1" covers both a rejected and an empty one.
    if (dni) return calc(!value.empty() && Tipos::EsDNI(value) ? "0" : "1");
    if (dni8) {
      // Zeros fill the number up to a fixed width, 9 characters when it starts with a digit and 10
      // when it starts with a letter, which stays in front: "123L" gives "00000123L" and "X12L"
      // gives "X00000012L".
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        while (value.size() < 9) value.insert(0, "0");
      } else if (!value.empty() && value[0] >= 'A' && value[0] <= 'Z') {
        while (value.size() < 10) value.insert(1, "0");
      }
      return calc(value);
    }
    // The parts are cut by position from yyyymmdd: "20340201" gives 2034, 34, 02 and 01. A text
    // too short for the part gives an empty answer.
    if (f[0] == "YEAR") return calc(value.size() > 4 ? value.substr(0, 4) : "");
    if (f[0] == "YEAR2") return calc(value.size() > 4 ? value.substr(2, 2) : "");
    if (f[0] == "MONTH") return calc(value.size() > 6 ? value.substr(4, 2) : "");
    return calc(value.size() > 7 ? value.substr(6, 2) : "");
  }

  // 9. Names with ".": questions, lengths, lines and result fields.
  N = StringReplace(N, "DESCRIPCIÓN"_w, "DESCRIPCION", rfReplaceAll);
  if (N.find('.') != std::string::npos) {
    const std::vector<std::string> g = Campos(name);  // as written
    const std::vector<std::string> F = Campos(N);
    if (F[0] == "INPUT") {
      // Interactive questions: a server process asks nothing.
      return forWrite ? nullptr : &n.Escrito;
    }
    if (F[0] == "LONGITUD" || F[0] == "LINEAS") {
      // The name has a point, so g[1] exists. At most two parts are passed on, enough for a test
      // and its field.
      const std::string inner = g[1] + (g.size() > 2 ? "." + g[2] : "");
      const std::string* v = resuelve(inner);
      // Unlike LINEA, an unknown inner name makes the whole name unknown.
      if (v == nullptr) return nullptr;
      const std::string value = *v;
      return calc(IntToStr(F[0] == "LONGITUD" ? static_cast<std::int64_t>(value.size()) : LineasUtiles(value)));
    }
    if (F[0] == "LINEA") {
      if (forWrite) return nullptr;
      const std::string inner = (g.size() > 2 ? g[2] : "") + (g.size() > 3 ? "." + g[3] : "");
      std::string out;
      if (const std::string* v = inner.empty() ? nullptr : resuelve(inner)) {
        // The lines are taken before the index is resolved, since that second call may overwrite
        // Escrito, where v can point.
        const TStringList lines(*v);
        if (const std::string* index = g[1].empty() ? nullptr : resuelve(g[1])) {
          int i = -1;
          // The index is itself a name whose value counts from 0. Its decimals are cut, so "2.0"
          // selects the third line; a value out of range leaves the answer empty.
          if (TryStrToInt(index->substr(0, index->find('.')), i) && i >= 0 &&
              static_cast<std::size_t>(i) < lines.Count())
            out = lines[static_cast<std::size_t>(i)];
        }
      }
      return calc(out);
    }
    // With three parts or more the first two form the key, which allows a point inside a test
    // code: "A.B.VALOR" is field VALOR of test "A.B".
    const std::string key = F.size() > 2 ? F[0] + "." + F[1] : F[0];
    const std::string field = F.size() > 2 ? F[2] : F[1];
    const std::size_t at = key.find('@');
    const std::string code = key.substr(0, at);
    std::string sample = at == std::string::npos ? "" : key.substr(at + 1);
    // A name without "@" looks for the result stored with the null marker as its sample, not for a
    // result with just any sample.
    if (sample.empty()) sample = n.SQLNULO;
    // Counts from 1, the numbering passed to SeleccionaValor, so that 0 can mean not found. The
    // first match ends the search.
    int found = 0;
    for (std::size_t i = 0; i < n.Resultados.size() && found == 0; ++i)
      if (n.Resultados[i].PRUEBA == code && n.Resultados[i].MUESTRA == sample) found = static_cast<int>(i) + 1;
    // Answered before the selection below, so asking whether a test exists does not move the
    // current result.
    if (field == "EXISTE") return calc(found > 0 ? "S" : "N");
    // Reading a field has a side effect: the result found becomes the selected one, and the lines
    // below read it through Actual.
    if (found > 0) n.SeleccionaValor(found);
    if (field == "EXISTEDATO") return calc(found > 0 ? n.Actual->VALOR : "");
    // For a test missing from the analysis only DIAS has an answer; other fields are unknown.
    if (found == 0) return field == "DIAS" ? calc(variables::DiasPrevios(n, code, sample)) : nullptr;
    return variables::CampoResultado(n, *n.Actual, field, forWrite);
  }

  // 10. A field of the script's current result.
  if (n.PruebaScript != nullptr)
    if (std::string* r = variables::CampoResultado(n, *n.PruebaScript, N, forWrite)) return r;

  // 11.-14. Cells.
  if (N == "SUMA") return &n.SUMA;
  // These cells are copies made by InixDatos, so a script that assigns them does not alter the
  // analysis itself.
  if (N == "PRUEBAS") return &n.Variables[110];
  if (N == "SIFACT") return &n.Variables[112];
  if (N == "NOFACT") return &n.Variables[111];
  if (N == "IDIOMA") return &n.Variables[113];
  if (N == "SQLRESPUESTA") return &n.RespuestaSQL;
  if (N == "NOW") return calc(FormatDateTime("yyyymmddhhnnss", Now()));
  if (N == "NOW_T") return calc(FormatDateTime("dd_mm_yyyy_hh_nn_ss", Now()));
  if (N == "NOW_SQL") return calc(n.PasaFecha(Now()));
  // NumeroTras refuses a remainder that is not all digits, so DEMOCOD3 and DEMO3 go to different
  // cells. A number over the limit falls through to the later steps.
  if (const int i = variables::NumeroTras(N, "DEMOCOD"); i >= 0) {
    if (i < 20) return &n.Variables[20 + static_cast<std::size_t>(i)];
  } else if (const int t = variables::NumeroTras(N, "DEMOTRA"); t >= 0) {
    if (t < 20) {
      // Translations need a report-language key that this system does not
      // set: the display value is the column itself.
      std::string& cell = n.Variables[60 + static_cast<std::size_t>(t)];
      // Filled on first use from the code cell of the same column. InixDatos empties it again, so
      // that a new report does not keep the old text.
      if (cell.empty()) cell = n.Variables[20 + static_cast<std::size_t>(t)];
      return &cell;
    }
  } else if (N.size() == 8 && N.compare(0, 7, "AUXCODE") == 0 && N[7] >= '0' && N[7] <= '9') {
    return &n.Variables[80 + static_cast<std::size_t>(N[7] - '0')];
  } else if (const int d = variables::NumeroTras(N, "DEMO"); d >= 0) {
    if (d < 20) return &n.Variables[40 + static_cast<std::size_t>(d)];
  } else if (const int e = variables::NumeroTras(N, "EXTRACOD"); e >= 0) {
    // This is the patient's own field, not a copy: an assignment changes the patient in memory,
    // unlike one to DEMOCOD.
    if (e < 10) return &p.extra[static_cast<std::size_t>(e)];
  } else if (const int x = variables::NumeroTras(N, "EXTRA"); x >= 0) {
    if (x < 10) return &p.extras[static_cast<std::size_t>(x)];
  } else if (const int z = variables::NumeroTras(N, "POLIZA"); z >= 0) {
    if (z < 10) return &n.Variables[static_cast<std::size_t>(z)];
  }
  if (N == "FIRMA") return &n.FIRMA;
  if (N == "FONDO") return &n.FONDO;
  if (N == "DESTINO") return &n.DESTINO;
  if (N == "ACREDITADA") return &n.ACREDITADA;
  if (N == "PFX") return &n.PFX;
  if (N == "PFXPASSWORD") return &n.PFXPASSWORD;  // a secret: never logged
  if (N == "PID") return &p.pid;
  if (N == "COMANA") return &a.comana;
  if (N == "COMPAC") return &p.compac;

  // 15.-16. Read only.
  if (forWrite) return nullptr;
  if (N == "STATUS") return calc(variables::EstadoAnalisis(n));
  if (N == "DISCOCLIENTE") return calc(n.CalculaFichero());
  if (N == "SID") return calc(a.SID);
  if (N == "CSEXO" || N == "SEXO") return calc(p.sexo);
  if (N == "FNAC") return calc(FechaToStr(StrToIntDef(Trim(p.fnac), 0)));
  if (N == "SFECHA") return calc(FechaToStr(StrToIntDef(Trim(a.FECHA), 0)));
  if (N == "MUESTRAPET") return calc(MuestrasPedidas(a.pruebas));
  if (N == "NOMBRE") return calc(SinComas(p.nombre));
  if (N == "APE1") return calc(SinComas(p.ape1));
  if (N == "APE2") return calc(SinComas(p.ape2));
  // Reads the same column as EXTRACOD, but cannot be assigned.
  if (const int c = variables::NumeroTras(N, "CEXTRA"); c >= 0 && c < 10) return calc(p.extra[static_cast<std::size_t>(c)]);
  // Taken from the analysis, so it still gives the original code after a script has changed
  // DEMOCOD.
  if (const int c = variables::NumeroTras(N, "CDEMO"); c >= 0 && c < 20) return calc(a.demo[static_cast<std::size_t>(c)]);
  // A script gets the age in words; the template token of the same name gives the stored form,
  // such as "44a".
  if (N == "EDAD") return calc(EdadEnPalabras(p.Edad));
  if (N == "CEDAD") {
    // Subtracting two yyyymmdd numbers leaves the years in the ten thousands, and a birthday still
    // to come this year borrows one from them. A difference of 439593 gives 43 below, and 305
    // gives "0.0305".
    const std::int64_t d = StrToInt64Def(Trim(a.FECHA), 0) - StrToInt64Def(Trim(p.fnac), 0);
    // Under a year: "0." and the difference with at least four digits (a
    // negative one keeps its sign after the point).
    if (d < 10001) return calc("0." + Format("%.4d", d));
    return calc(IntToStr(d / 10000));
  }
  const std::string token = n.DevuelveToken(AnsiLowerCase(N));
  // The single zero character is DevuelveToken's sign for an unknown name; null passes that on to
  // the interpreter, while an empty token stays a valid value.
  if (token.size() == 1 && token[0] == '\0') return nullptr;
  return calc(token);
}

// Prepares the state for a new report and needs Adatos and Paciente set. Cells not named here,
// such as MDATOS1 and NUMEROENVIO, keep their values.
void TNucleus::InixDatos() {
  for (std::string* cell : {&NOMBREFICHERO, &MDATOS, &NOMBREFICHERO1, &NOMBREFICHERO2, &NOMBREFICHEROZIP, &SUMA,
                            &FIRMA, &FONDO, &PFX, &PFXPASSWORD, &DESTINO, &Variables[114]})
    cell->clear();
  // The pointer leads into Resultados and must not outlive the report whose results it was chosen
  // from.
  PruebaScript = nullptr;
  const Tadatos& a = *Adatos;
  const TPaciente& p = *Paciente;
  Variables[0].clear();
  // Slots 1 to 8 take the policy columns of the same number; 0 and 9 start empty, although POLIZA0
  // and POLIZA9 can be used.
  for (std::size_t i = 1; i <= 8; ++i) Variables[i] = a.F[i];
  Variables[9].clear();
  // Each demographic column has three cells: the code at 20 + i, the text at 40 + i and the
  // translation at 60 + i. xDatos relies on the same offsets.
  for (std::size_t i = 0; i < 20; ++i) {
    Variables[20 + i] = a.demo[i];
    Variables[40 + i] = a.demos[i];
    Variables[60 + i].clear();
  }
  for (std::size_t i = 0; i < 10; ++i) {
    Variables[90 + i] = p.extra[i];
    Variables[100 + i] = p.extras[i];
  }
  Variables[110] = a.pruebas;
  Variables[111] = a.NF;
  Variables[112] = a.SF;
  Variables[113] = Idioma;
  // Clears what refers to earlier results and marks the catalogue data as not read, so nothing
  // from a previous run is taken for current.
  for (tResultado& r : Resultados) {
    for (std::string* m : {&r.Anterior, &r.DiasAnterior, &r.FAnterior, &r.AComentario, &r.FechaAnterior, &r.Anterior2,
                           &r.DiasAnterior2, &r.FAnterior2, &r.AComentario2, &r.FechaAnterior2})
      m->clear();
    r.CatalogoLeido = false;
    r.TextoEstado = std::string(1, r.STATUS);
  }
}

// Runs one of three actions. An unknown name does nothing and still returns 1, which ConectaScript
// reports as success.
int TNucleus::EjecutaAccion(void* data, const std::string& name, const std::string& argument) {
  TNucleus& n = *static_cast<TNucleus*>(data);
  if (name == "test") {
    double v = -1;
    // Infinity and NaN are refused with the unreadable texts, so that -1 fails the range test
    // below and the current result stays as it was.
    if (!TryStrToFloat(argument, v) || !std::isfinite(v)) v = -1;
    const double k = RoundFixed(v, 0);  // the program's one rounding rule
    // Scripts count results from 1, so "2" selects the element at index 1. The range is tested
    // before the cast, as converting a negative number to an unsigned type is undefined.
    // Resultados must not be resized while the pointer is in use.
    if (k >= 1 && k <= static_cast<double>(n.Resultados.size()))
      n.PruebaScript = &n.Resultados[static_cast<std::size_t>(k) - 1];
  } else if (name == "sql") {
    // A failed command is logged and the script goes on, whereas an error in "select" below leaves
    // as an exception.
    n.EjecutaQuery(argument, true);
  } else if (name == "select") {
    // The script reads this answer as SQLRESPUESTA: the first row, with its fields joined by "|".
    n.RespuestaSQL = n.LeeDato(argument);
  }
  return 1;
}

// The interpreter keeps a plain pointer to this object, so the object must outlive its use of
// these callbacks. The lambdas capture nothing and get the object back through Data.
void TNucleus::ConectaScript(xTraductor& t) {
  t.LeeVariable.Data = this;
  t.LeeVariable.Code = [](void* data, const std::string& name, bool escritura) {
    return TNucleus::xDatos(data, name, escritura);
  };
  t.Funcion.Data = this;
  t.Funcion.Code = [](void* data, const std::string& name, const std::string& argument) {
    return TNucleus::EjecutaAccion(data, name, argument) == 1;
  };
}
