// The session user of one request: who is asking, what kind of user it is,
// what it may see (an SQL access condition over the analyses) and do (rights).
#pragma once

#include <array>
#include <string>

// The kind of a session's user. The numbers are those that the session
// file keeps (TUSR); a number the file holds that names no kind is kept as
// it stands, a user with no administration and no patient's session.
enum class TipoUsuario : int {
  Ninguno = -1,  // none yet, and a patient's
  Web = 0,
  Administrador = 1,
  Grupo = 2,
  Directorio = 3,
  Automatico = 4,
};
// The kind of the number a session file keeps, and the number of a kind.
inline TipoUsuario TipoDeNumero(int n) { return static_cast<TipoUsuario>(n); }
inline int NumeroDeTipo(TipoUsuario t) { return static_cast<int>(t); }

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
  TipoUsuario Tipo = TipoUsuario::Ninguno;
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
