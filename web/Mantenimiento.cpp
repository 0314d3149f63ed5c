/*
 * Probes the database connection and reopens it when a query fails, recognises a lost connection
 * behind an exception already caught, and deletes generated files past their age.
 */
#include "web/Mantenimiento.h"

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/AjustesProceso.h"
#include "labcore/Nucleus.h"
#include "web/ErroresWeb.h"

void PruebaConexion(TNucleus& n) {
  try {
    // Opening the cursor is test enough, so no row is read; whatever the failure, the connection
    // is closed and opened again.
    n.Consulta->SetSQL("select * from accesos");
    n.Consulta->Open();
    n.Consulta->Close();
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    try {
      n.Conexion->Close();
      RegLOG().Registra("intenta abrir base");
      Leeclaves("nucleus.ini");
      n.Conexion->Open(AjustesProceso.UsuarioBase, AjustesProceso.ClaveBase);
      RegLOG().Registra("abierta");
    } catch (const std::exception& e2) {
      RegLOG().Registra(e2.what());
      throw EServicioNoDisponible();
    }
  }
}

bool BasePerdida(const TNucleus* n, const std::exception& e) {
  // The exception is looked at first, so a loss is recognised even while `n` is null.
  if (const auto* d = dynamic_cast<const odbc::EDatabaseError*>(&e); d != nullptr && d->ConexionPerdida()) return true;
  return n && n->Conexion && n->Conexion->Perdida();
}

void Limpieza(const TAjustes& ajustes) {
  Tipos::BorraFicherosT(ajustes.DirPDF + "*.pdf", 3);
  Tipos::BorraFicherosT(ajustes.DirPDF + "*.csv", 3);
  Tipos::BorraFicherosT(ajustes.DirTemporal + "*", 6);
  Tipos::BorraFicherosT(ajustes.DirSesiones + "*.AUTH", 720);
}
