// The data core's SQL helpers: commands, readers of values, rows, columns,
// tables and blobs, the access log, the temporary-file counter and date
// literals.
#include <cctype>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

// Builds named parameters and runs SQL on the shared Comando, Consulta and Consulta2 objects. The
// readers follow one path: Prepara, a Cierra guard, Open, then turning the rows into text, and
// they differ mainly in the shape they return. EjecutaQuery and LeeBase can log a database error
// and go on, whereas the plain readers let it reach the caller. The word search and the statement
// check support the code that edits or screens SQL text before it runs.
odbc::TParameter Param(std::string name, std::string_view text) {
  odbc::TParameter p;
  p.name = std::move(name);
  p.SetText(std::string(text));
  return p;
}
// The text must not be null, since building the string_view measures it up to its terminating
// zero.
odbc::TParameter Param(std::string name, const char* text) { return Param(std::move(name), std::string_view(text)); }
odbc::TParameter Param(std::string name, std::int64_t number) {
  odbc::TParameter p;
  p.name = std::move(name);
  p.SetInteger(number);
  return p;
}
// Without this overload a literal 0 would fit both the 64-bit integer and the const char*
// versions, and the call would be ambiguous.
odbc::TParameter Param(std::string name, int number) { return Param(std::move(name), std::int64_t{number}); }
odbc::TParameter ParamFecha(std::string name, TDateTime when) {
  odbc::TParameter p;
  p.name = std::move(name);
  p.SetDateTime(when);
  return p;
}

namespace {

using consulta::Cierra;
using consulta::Prepara;

// The cast keeps letters above 127, such as accented ones, from turning negative where char is
// signed and so passing as blanks.
bool EsBlanco(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Position of the first word `word` (any case) with white space after it and
// before it (or the start of the text).
std::size_t BuscaPalabra(const std::string& sql, std::string_view word) {
  // The word must come in lower case, as only the SQL is converted. The position found here is
  // then used on the original text.
  const std::string low = LowerCase(sql);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = low.find(word, from);
    if (at == std::string::npos) return at;
    const std::size_t end = at + word.size();
    // "order_id" and "border " do not match "order", and neither does the word as the last thing
    // in the text, because a clause must follow it.
    if ((at == 0 || EsBlanco(low[at - 1])) && end < low.size() && EsBlanco(low[end])) return at;
    from = at + 1;
  }
}

// Outside quotes: no ";" but a final one.
bool UnaSolaSentencia(const std::string& sql) {
  // Holds the quote character that is open, or 0. A doubled quote closes and reopens at once, so a
  // ";" in 'it''s; x' still counts as quoted.
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      // The first ";" outside quotes decides: "select 1; " passes and "select 1; x" does not.
      return Trim(sql.substr(i + 1)).empty();
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // Both comment forms are refused outside quotes, because this scan does not follow quotes
      // and semicolons through a comment.
      return false;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      return false;
    }
  }
  return quote == 0;
}

}  // namespace

// With logErrors the failure is written to the log and the caller goes on as if the command had
// run; without it the caller gets an exception.
void TNucleus::EjecutaQuery(const std::string& sql, bool logErrors, const Parametros& params) {
  try {
    Prepara(*Comando, sql, params);
    Comando->ExecSQL();
  } catch (const std::exception& e) {
    // Only the message survives: the new exception no longer has the type that the database layer
    // threw.
    if (!logErrors) throw Exception(e.what());
    RegLOG().Registra(std::string("Error en: ") + e.what() + "\r\n" + sql);
  }
}

// The condition is joined with "and", so the statement must already have a WHERE. "... where A=1
// order by X" becomes "... where A=1 and baja=" plus T3000 plus " order by X".
std::string TNucleus::ConFilasVivas(const std::string& sql) const {
  // Before ORDER BY (any case, on any line); else before a row-limit suffix;
  // else on a line of its own at the end.
  std::size_t at = BuscaPalabra(sql, "order");
  if (at == std::string::npos && StartsText("LIMIT", Trim(SQLTOP))) at = BuscaPalabra(sql, "limit");
  if (at != std::string::npos && at > 0) {
    while (at > 0 && EsBlanco(sql[at - 1])) --at;  // before the white space that leads to the clause
    return sql.substr(0, at) + " and baja=" + T3000 + sql.substr(at);
  }
  return sql + "\r\nand baja=" + T3000;
}

// With liveRows each row is one line with "|" after every field, the last included. Otherwise
// every column gives a "name=value" line and the rows follow one another without a mark between
// them. After an error the lines already read are still returned.
TStringList TNucleus::LeeBase(const std::string& sql, bool liveRows, bool logErrors, const Parametros& params) {
  TStringList out;
  const std::string text = liveRows ? ConFilasVivas(sql) : sql;
  try {
    Prepara(*Consulta, text, params);
    Cierra c{*Consulta};
    Consulta->Open();
    while (!Consulta->Eof()) {
      if (liveRows) {
        std::string line;
        for (std::size_t i = 0; i < Consulta->FieldCount(); ++i) {
          const odbc::TField& f = Consulta->Field(i);
          if (f.FieldName() == "ZX3")
            line += FormatDateTime("yyyy-mm-dd-hh-nn-ss", f.AsDateTime()) + "|";
          else
            line += f.AsString() + "|";
        }
        // Every field adds at least its "|", so a line is empty only when the row has no columns.
        if (!line.empty()) out.Add(line);
      } else {
        for (std::size_t i = 0; i < Consulta->FieldCount(); ++i) {
          const odbc::TField& f = Consulta->Field(i);
          out.Add(f.FieldName() + "=" + f.AsString());
        }
      }
      Consulta->Next();
    }
  } catch (const std::exception& e) {
    if (logErrors) RegLOG().Registra(std::string(e.what()) + "\r\n" + text);
  }
  return out;
}

// Reads the first row only, joined by "|". No row and a single empty field both give an empty
// text, so the caller cannot tell them apart.
std::string TNucleus::Leetexto(const std::string& sql, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  std::string out;
  if (!Consulta->Eof())
    for (std::size_t i = 0; i < Consulta->FieldCount(); ++i)
      out += (i ? "|" : "") + Consulta->Field(i).AsString();
  return out;
}

// Like Leetexto, except that an ALTA column after the first goes through PasaFecha; as the first
// column it keeps its plain text.
std::string TNucleus::LeeDato(const std::string& sql, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  std::string out;
  if (!Consulta->Eof()) {
    for (std::size_t i = 0; i < Consulta->FieldCount(); ++i) {
      const odbc::TField& f = Consulta->Field(i);
      if (i == 0)
        out = f.AsString();
      else if (f.FieldName() == "ALTA")
        out += "|" + PasaFecha(f.AsDateTime());
      else
        out += "|" + f.AsString();
    }
  }
  return out;
}

// Turns the first row into "name=value" entries for lookup by column name.
TStringList TNucleus::LeeRegistro(const std::string& sql, bool altaAsNumber, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  TStringList out;
  if (!Consulta->Eof()) {
    for (std::size_t i = 0; i < Consulta->FieldCount(); ++i) {
      const odbc::TField& f = Consulta->Field(i);
      const std::string text = f.AsString();
      // Empty columns are left out, which also keeps an empty ALTA from being converted to a
      // number below.
      if (text.empty()) continue;
      if (altaAsNumber && f.FieldName() == "ALTA")
        out.SetValue(f.FieldName(), FloatToStr(f.AsDateTime()));
      else
        out.SetValue(f.FieldName(), text);
    }
  }
  return out;
}

// Gives one line per row. Empty fields still get their separator, so a column keeps its position
// in every line.
TStringList TNucleus::LeeTabla(const std::string& sql, char sep, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  TStringList out;
  while (!Consulta->Eof()) {
    std::string line;
    for (std::size_t i = 0; i < Consulta->FieldCount(); ++i) {
      if (i) line += sep;
      line += Consulta->Field(i).AsString();
    }
    out.Add(line);
    Consulta->Next();
  }
  return out;
}

// Collects the first column of all rows with a comma after each, as in "A,B,".
std::string TNucleus::LeeVarios(const std::string& sql, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  std::string out;
  while (!Consulta->Eof()) {
    if (Consulta->FieldCount() > 0) out += Consulta->Field(0).AsString() + ",";
    Consulta->Next();
  }
  return out;
}

// Raw is used instead of AsString to return the field's content as stored; no row gives an empty
// text.
std::string TNucleus::LeeBinario(const std::string& sql, const Parametros& params) {
  Prepara(*Consulta, sql, params);
  Cierra c{*Consulta};
  Consulta->Open();
  if (Consulta->Eof() || Consulta->FieldCount() == 0) return "";
  return Consulta->Field(0).Raw();
}

// The output is emptied first, so a refused statement or a query without rows leaves no earlier
// picture in it. One leading "#" is dropped before the text is examined.
void TNucleus::CargaGrafico(const std::string& text, std::string& bytes) {
  bytes.clear();
  std::string sql = text;
  if (!sql.empty() && sql[0] == '#') sql.erase(0, 1);
  // A picture source may only read: one SELECT and nothing after it.
  const std::string t = Trim(sql);
  // StartsText alone would also accept "selection", hence the look at the seventh character.
  if (!StartsText("select", t) || (t.size() > 6 && !EsBlanco(t[6])) || !UnaSolaSentencia(t)) {
    RegLOG().Registra("CargaGrafico: sentencia rechazada: " + t);
    return;
  }
  Prepara(*Consulta, sql, {});
  Cierra c{*Consulta};
  Consulta->Open();
  if (Consulta->Eof() || Consulta->FieldCount() == 0) return;
  const odbc::TField& f = Consulta->Field(0);
  bytes = f.DataType() == odbc::FieldType::Blob ? f.Raw() : f.AsString();
}

// Records who opened which module. A failure is only logged, so it does not stop the action being
// recorded.
void TNucleus::InsertLopd2(const std::string& user, const std::string& module) {
  try {
    std::string quien = Paciente ? Paciente->pid : "";
    // A patient identifier of more than 10 characters is replaced by the analysis SID; a user
    // name, when given, takes precedence over both.
    if (quien.size() > 10 && Adatos) quien = Adatos->SID;
    if (user > " ") quien = user;
    odbc::TParameter cuando;
    cuando.name = "CUANDO";
    cuando.SetDateTime(Now());
    cuando.text = PasaFecha(Now());
    // Errors are not logged inside EjecutaQuery, so that they arrive as an exception and the
    // handler below writes them once under its own heading.
    EjecutaQuery("INSERT INTO LOPD2 (CUANDO, QUIEN, FECHA, SID, MODULO) VALUES (:CUANDO, :QUIEN, :FECHA, :SID, :MODULO)",
                 false,
                 {cuando, Param("QUIEN", quien), Param("FECHA", StrToInt64Def(Adatos ? Adatos->FECHA : "", 0)),
                  Param("SID", StrToInt64Def(Adatos ? Adatos->SID : "", 0)), Param("MODULO", module)});
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error en LOPD2: ") + e.what());
  }
}

std::string TNucleus::FicheroTemporal() {
  // Taking the next number and storing it is one statement, so that two
  // processes never get the same number; the counter starts again at 1 once
  // it has passed 100000000.
  const std::string update =
      "WITH X AS (SELECT 1) UPDATE CONSTS SET VALORN = CASE WHEN COALESCE(VALORN,0) > 100000000 THEN 1 "
      "ELSE COALESCE(VALORN,0) + 1 END WHERE BLOQUE='SISTEMA' AND ITEMS='TEMPORAL' RETURNING VALORN";
  // Zero means that no number has been obtained: the update returned no row, and the counter row
  // has to be created.
  std::int64_t n = 0;
  for (int attempt = 0; attempt < 2 && n == 0; ++attempt) {
    {
      Cierra c{*Consulta2};
      Consulta2->SetSQL(update);
      Consulta2->Open();
      if (!Consulta2->Eof()) n = Consulta2->Field(0).AsInteger();
    }
    if (n != 0) break;
    try {
      // The row starts at 1 and that number is taken by this call, so the next update returns 2.
      Consulta2->SetSQL(
          "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) "
          "VALUES ('SISTEMA', 'TEMPORAL', 'Fichero Temporal', '', 1, NULL)");
      Consulta2->ExecSQL();
      n = 1;
    } catch (const odbc::EDatabaseError&) {
      // Another process made the row first: take the next number from it.
      if (attempt == 1) throw;
    }
  }
  // Pads the number to eight digits: 42 gives "00000042.tmp". The counter can reach 100000001
  // before it restarts, and that name has nine digits. The directory is put in front as it stands,
  // with no separator added.
  return Format("%s%.8d.tmp", DirectorioTemporal(), n);
}

// In these formats "nn" stands for minutes, because "mm" is the month.
std::string TNucleus::PasaFecha(TDateTime x) const {
  return FormatDateTime(formato.empty() ? "mm/dd/yyyy hh:nn:ss" : formato, x);
}

// C_cliente is the position of the client among the 20 demographic columns; a position outside 0
// to 19 means that there is none to look up.
std::string TNucleus::CalculaFichero() {
  if (C_cliente < 0 || C_cliente > 19 || !Adatos) return "";
  return LeeDato("select DISCO from CLIENTES where CODIGO=:CODIGO", {Param("CODIGO", Adatos->demo[C_cliente])});
}

bool TNucleus::LimiteAlFinal() const { return StartsText("LIMIT", Trim(SQLTOP)); }

// SQLTOP is a pattern that takes the row count. "LIMIT %d" with 5 rows goes at the end, while "TOP
// %d" turns "select X" into "select TOP 5 X". An empty pattern leaves the statement unlimited.
std::string TNucleus::LimitaFilas(const std::string& sql, int rows) const {
  if (Trim(SQLTOP).empty()) return sql;
  const std::string limit = Format(SQLTOP, rows);
  if (LimiteAlFinal()) return sql + " " + limit;
  const std::size_t at = BuscaPalabra(sql, "select");
  if (at == std::string::npos) return sql;
  // 6 is the length of "select"; the original blank after the word is kept behind the inserted
  // limit.
  const std::size_t after = at + 6;
  return sql.substr(0, after) + " " + limit + sql.substr(after);
}

// Oracle treats an empty string as NULL, which no equality test matches, so the root key needs a
// visible character there.
std::string TNucleus::ClaveSeccionRaiz() const { return Tipo == "ORACLE" ? "-" : ""; }
