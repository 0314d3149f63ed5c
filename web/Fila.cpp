/*
 * Runs a statement on the shared Consulta2 and reads its current row by column name, with empty
 * values where there is nothing to read.
 */
#include "web/Fila.h"

#include "labcore/NucleusConsulta.h"

TFila::TFila(TNucleus& nucleo, const std::string& sql, const Parametros& params)
    : q_(*nucleo.Consulta2) {
  // Each TFila of one nucleus uses this same query, so building a second closes the rows of the
  // first.
  q_.Close();
  consulta::Prepara(q_, sql, params);
  q_.Open();
}

TFila::~TFila() { q_.Close(); }

std::string TFila::Texto(std::string_view campo) const {
  if (q_.Eof()) return {};
  const odbc::TField* f = q_.FindField(campo);
  return f ? f->AsString() : std::string();
}

bool TFila::EsNulo(std::string_view campo) const {
  if (q_.Eof()) return true;
  const odbc::TField* f = q_.FindField(campo);
  return !f || f->IsNull();
}

std::int64_t TFila::Numero(std::string_view campo) const {
  if (q_.Eof()) return 0;
  const odbc::TField* f = q_.FindField(campo);
  if (!f || f->IsNull()) return 0;
  try {
    // A value that does not convert gives 0, like NULL; EsNulo tells them apart.
    return f->AsInteger();
  } catch (const EConvertError&) {
    return 0;
  }
}

TDateTime TFila::Fecha(std::string_view campo) const {
  if (q_.Eof()) return 0;
  const odbc::TField* f = q_.FindField(campo);
  if (!f || f->IsNull()) return 0;
  try {
    return f->AsDateTime();
  } catch (const EConvertError&) {
    return 0;
  }
}
