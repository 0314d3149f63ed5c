// The per-request web data module: the request field list, the session user,
// the configuration read at set-up and every output of the request.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "labcore/Nucleus.h"
#include "languages/Formula.h"
#include "platform/StringList.h"
#include "web/UsrWeb.h"

class TDMVEREDADU {
 public:
  TDMVEREDADU();
  ~TDMVEREDADU();
  TDMVEREDADU(const TDMVEREDADU&) = delete;
  TDMVEREDADU& operator=(const TDMVEREDADU&) = delete;

  // Set-up: folders, kib.txt replacements, the program's ini file.
  void Inicializa(bool cgi);
  // Processes the request in Campos; leaves the answer in HTMLRespuesta or FicheroEnvio.
  void Procesa();
  // The text with every kib.txt replacement pair applied.
  std::string cambiaidioma(const std::string& text) const;
  // Session check or login; true when accepted. `motivo` gets the refusal reason.
  bool CompruebaUSR(const std::string& password, const std::string& ip, std::string& motivo);
  // The directory check: 0 when the directory accepted the bind, else its error code.
  int CheckLDAP(const std::string& codigo, const std::string& password, const TStringList& ajustes);
  // The tag handler of the page producer.
  std::string PageProducerHTMLTag(const std::string& tag, const TStringList& params);

  // Configuration
  std::array<std::string, 10> EtiquetasDemos;
  TUSRWEB Usuario;
  TStringList IPsConfianza;
  TStringList ListaTrabajo;
  int MaxIntentos = 5;
  int TiempoSesion = 15;
  bool CatalogoPublico = true;
  bool Detalle = true;
  std::string PaginaSalir, PaginaMenu, PaginaPrincipal;
  bool ModoCGI = true;

  // Request state and outputs
  std::string Accion;
  std::string TextoAviso;
  std::string EnlaceAnterior, EnlaceSiguiente;
  int Cita = 0;
  std::string DirRaiz, DirTemporal, DirPrograma, DirPlantillas, DirSesiones, DirPDF;
  std::string URLPDF;
  std::string HTMLPropio;
  std::string NombreDescarga;
  std::string TextoError;
  std::string FiltroListas, FiltroListasB;
  TStringList Campos;
  std::string FicheroEnvio;
  std::string HTMLRespuesta;
  std::string IPCliente;
  std::unique_ptr<TStringList> Reemplazos;
  // The data core of this request (also reached through the process-wide Nucleo).
  std::unique_ptr<TNucleus> Nucleus;
  // Set when the request's session (or login) was accepted; a requested
  // generated file is only sent then.
  bool SesionAceptada = false;

  // Page tags
  // The builders of the lists and embedded pages that page tags show (each
  // answers the whole HTML text of its tag); a builder not set answers nothing.
  struct TListas {
    std::function<std::string()> HazListado, HazListado2, HazDirector, HazMonitor, ListaEstado,
        ListaPet, ListaPetLT, HazCatalogoM, ListaGrupos, ListaUSR, ListaCitas, ListaUltimos;
    std::function<std::string(bool publicado)> HazCatalogo;
    std::function<std::string(int desplaza)> PintaHoja;
    // Computed texts of the special request fields (SECCION, TUBO, COMPO...).
    std::function<std::string(const std::string& nombre)> CamposEspeciales;
  };
  TListas Listas;
  // List mode of the analysis lists: "A" or "X" show the patient table.
  char ModoLista = ' ';
  // A request field prepared for display; with a key, that key inside the field.
  std::string LeeCampo(const std::string& campo, const std::string& clave);
  // Variable handler of the access-condition formulas: DEMO0..DEMO9 and FECHA.
  std::string FLAVariable(TFormula& Sender, const std::string& Variable, bool& Existe);
  // Set while the second page producer (header, catalogue body) is at work.
  bool EnCabeza = false;

 private:
  void Preparacion();
  void PruebaConexion();
  void Limpieza();
  void CaminoOrdinario();
  void ProducePlantilla(const std::string& plantilla);
  void PaginaDeError(const std::string& mensaje);
  bool CaminoSesion(const std::string& ip, int& estado, std::string& motivo);
  void GrabaSesion(const std::string& ip);
};

// Codes of web users and groups: 1 to 25 of # % + - . 0-9 A-Z _ Ç Ñ.
bool EsCodigoLargo(const std::string& text);
// A stored document saved as Base64 ("B64" + text) turned into its bytes.
std::string PasaPDF64(const std::string& text);
// The MD5 digest of the text's bytes in upper-case hexadecimal.
std::string MD5(const std::string& text);
// A session id as the log may show it: its user part only (the id is a credential).
std::string SesionParaLog(const std::string& id);
// The session id syntax: login time "YYYYmmddhhnnss", "_" and a code; or "XSID".
bool EsSesionValida(const std::string& id);
