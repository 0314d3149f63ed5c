// One row read by the web module: a statement on the data core's second
// query with its parameters bound, open while the object lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "labcore/Nucleus.h"

class TFila {
 public:
  TFila(TNucleus& nucleo, const std::string& sql, const Parametros& params = {});
  ~TFila();
  TFila(const TFila&) = delete;
  TFila& operator=(const TFila&) = delete;

  bool Existe() const { return !q_.Eof(); }
  void Siguiente() { q_.Next(); }
  // The column's value; "" (0) for NULL, a missing column or no row.
  std::string Texto(std::string_view campo) const;
  std::int64_t Numero(std::string_view campo) const;
  bool EsNulo(std::string_view campo) const;
  TDateTime Fecha(std::string_view campo) const;

 private:
  odbc::TQuery& q_;
};
