// One transaction on the data core's connection, for the writes of the
// administration forms that must happen together or not at all. Taking it
// serialises these writes across processes (SQLite: an immediate write
// transaction; PostgreSQL: a lock on the user tables that concurrent
// creations wait for), so that ids read as "largest plus one" inside it stay
// unique. Rolled back unless committed.
#pragma once

#include "labcore/Nucleus.h"

namespace administracion {

class TTransaccion {
 public:
  explicit TTransaccion(TNucleus& nucleo);
  ~TTransaccion();
  TTransaccion(const TTransaccion&) = delete;
  TTransaccion& operator=(const TTransaccion&) = delete;
  void Confirma();

 private:
  TNucleus& nucleo_;
  bool abierta_ = false;
};

}  // namespace administracion
