// Small helpers of the data core's own statements: binding parameters,
// closing a query on every way out, and reading columns by name.
#pragma once

#include <string>
#include <string_view>

#include "labcore/Nucleus.h"
#include "platform/db/Odbc.h"

namespace consulta {

// The statement on a query with its parameters bound.
inline void Prepara(odbc::TQuery& q, const std::string& sql, const Parametros& params) {
  q.SetSQL(sql);
  for (const auto& p : params) {
    odbc::TParameter& slot = q.ParamByName(p.name);
    const std::string name = slot.name;
    slot = p;
    slot.name = name;
  }
}

// Closes the query whatever happens inside.
struct Cierra {
  odbc::TQuery& q;
  ~Cierra() { q.Close(); }
};

// A column the statement must have: raises the field-not-found error when the
// table lacks it; the empty text (0) when there is no row.
inline std::string Texto(const odbc::TQuery& q, std::string_view name) {
  const odbc::TField& f = q.FieldByName(name);
  return q.Eof() ? std::string() : f.AsString();
}
inline int Entero(const odbc::TQuery& q, std::string_view name) {
  const odbc::TField& f = q.FieldByName(name);
  return q.Eof() ? 0 : static_cast<int>(f.AsInteger());
}
inline TDateTime Instante(const odbc::TQuery& q, std::string_view name) {
  const odbc::TField& f = q.FieldByName(name);
  return q.Eof() ? 0 : f.AsDateTime();
}
// An optional column: null when the table lacks it.
inline const odbc::TField* Opcional(const odbc::TQuery& q, std::string_view name) {
  return q.FindField(name);
}

}  // namespace consulta
