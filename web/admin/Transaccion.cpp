/*
 * The constructor opens the transaction, Confirma commits it, and the destructor rolls back
 * whatever is still open, so an early return or an exception between the two leaves the tables as
 * they were.
 */
#include "web/admin/Transaccion.h"

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"

namespace administracion {

namespace {
bool EsPostgres(TNucleus& n) { return n.Conexion && SameText(n.Conexion->Dbms(), "POSTGRESQL"); }
bool EsSQLite(TNucleus& n) { return n.Conexion && StartsText("SQLITE", n.Conexion->Dbms()); }
}  // namespace

TTransaccion::TTransaccion(TNucleus& nucleo) : nucleo_(nucleo) {
  if (EsSQLite(nucleo_)) {
    nucleo_.EjecutaQuery("BEGIN IMMEDIATE", false);
    abierta_ = true;
    return;
  }
  nucleo_.EjecutaQuery("BEGIN", false);
  abierta_ = true;
  if (EsPostgres(nucleo_)) {
    try {
      nucleo_.EjecutaQuery("LOCK TABLE WEBUSR, WEBGRUPOS, CONSTS IN SHARE ROW EXCLUSIVE MODE", false);
    } catch (...) {
      // A constructor that throws gets no destructor call, so the rollback must be issued here.
      nucleo_.EjecutaQuery("ROLLBACK", true);
      abierta_ = false;
      throw;
    }
  }
}

TTransaccion::~TTransaccion() {
  if (!abierta_) return;
  try {
    nucleo_.EjecutaQuery("ROLLBACK", false);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("ROLLBACK: ") + e.what());
  }
}

void TTransaccion::Confirma() {
  nucleo_.EjecutaQuery("COMMIT", false);
  // Reached only when COMMIT did not throw; after a failed one the destructor still rolls back.
  abierta_ = false;
}

}  // namespace administracion
