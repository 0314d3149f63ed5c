/*
 * Puts a session user back to its blank state, with every right it resets withdrawn except
 * VerInformes; a field that Limpia does not name keeps its value.
 */
#include "web/session/UsrWeb.h"

void TUSRWEB::Limpia() {
  SesionID.clear();
  AccionID.clear();
  Codigo.clear();
  Clave.clear();
  IdLOPD.clear();
  Grupo.clear();
  UltimoAcceso.clear();
  Descripcion.clear();
  DescGrupo.clear();
  Tipo = TipoUsuario::Ninguno;
  Filtros.clear();
  Condicion.clear();
  Completos.clear();
  Modelo1.clear();
  Modelo2.clear();
  Modelo3.clear();
  DemosL.clear();
  ImprimePDF = VerConsulta = VerEstado = VerMonitor = VerPeticiones = false;
  VerCatalogo = Repetida = Propias = false;
  VerInformes = true;
  Demos.fill("");
}
