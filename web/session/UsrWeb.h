// The session user of one request: who is asking, what kind of user it is,
// what it may see (an SQL access condition over the analyses) and do (rights).
#pragma once

#include <array>
#include <string>

struct TUSRWEB {
  std::string SesionID;
  std::string AccionID;
  std::string Codigo;
  std::string Clave;
  std::string IdLOPD;
  std::string Grupo;
  std::string UltimoAcceso;
  std::string Descripcion;
  std::string DescGrupo;
  // -1 none (patients), 0 web user, 1 administrator, 2 group, 3 directory user, 4 automatic
  int Tipo = -1;
  std::string Filtros;
  std::string Condicion;
  std::string Completos;
  std::string Modelo1, Modelo2, Modelo3;
  std::string DemosL;
  bool ImprimePDF = false;
  bool VerConsulta = false, VerEstado = false, VerMonitor = false, VerPeticiones = false;
  bool VerInformes = true;
  bool VerCatalogo = false;
  std::string Directo;
  bool Repetida = false;
  bool Propias = false;
  bool Valida = false;
  bool ConLogo = false;
  std::array<std::string, 10> Demos;

  // Reset at the start of every request; the own folder and the VALIDA and
  // letterhead marks are kept.
  void Limpia();
};
