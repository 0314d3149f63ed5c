// The per-request web data module. It owns the request's state, each part an
// object of its own header (the settings read at set-up, the request, the
// session, the list, the answer being built), and runs the request through
// its methods; the parts that need only some of that state take it as
// arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Nucleus.h"
#include "languages/Formula.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/Ajustes.h"
#include "web/ErroresWeb.h"
#include "web/session/EstadoAcceso.h"
#include "web/Pagina.h"
#include "web/PaginaSencilla.h"
#include "web/Peticion.h"
#include "web/Respuesta.h"
#include "web/ValoresPagina.h"
#include "web/dispatch/Contestacion.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Entradas.h"
#include "web/session/SesionId.h"
#include "web/session/SesionWeb.h"
#include "web/session/UsrWeb.h"
#include "web/lists/Listado.h"

class TDMVEREDADU final : public TModuloPagina, public TModuloAcciones {
 public:
  TDMVEREDADU();
  ~TDMVEREDADU();
  TDMVEREDADU(const TDMVEREDADU&) = delete;
  TDMVEREDADU& operator=(const TDMVEREDADU&) = delete;

  // ---- What the web module calls.
  // Set-up: folders, kib.txt replacements, the program's ini file.
  void Inicializa(bool cgi);
  // Processes the request of these fields; leaves the answer in Respuesta().
  void Procesa(TStringList campos);
  // The error page of the request for an exception: the message goes to the
  // log, the page gets TextoParaPagina of it (in HTMLRespuesta); an
  // EMensajeSinDetalle gives the page without the request's details.
  void PaginaDeError(const std::exception& e);
  // Work left for after the answer (TRespuesta::TrasLaRespuesta), run once.
  void EjecutaTrasLaRespuesta();
  // What it left to a detached copy of the process (TRespuesta::Desprendido), run once.
  void EjecutaDesprendido();
  // What the request made, once Procesa or PaginaDeError has run.
  const TRespuesta& Respuesta() const { return Respuesta_; }
  // The settings read at set-up.
  const TAjustes& Ajustes() const { return Ajustes_; }
  // Whether the request's session (or login) was accepted.
  bool SesionAceptada() const { return Sesion_.SesionAceptada; }
  // Whether `nombre` is a list file that this session wrote (ft hands out no other).
  bool EsFicheroDeLaSesion(const std::string& nombre) const;
  // The mark of a session in the names of its list files.
  static std::string MarcaDeSesion(const std::string& sesion);

  // ---- The session: check or login, its parts and the patient's confinement.
  // Session check or login; true when accepted. `motivo` gets the refusal reason.
  bool CompruebaUSR(const std::string& password, const std::string& ip, std::string& motivo) override;
  // The directory check: 0 when the directory accepted the bind, else its error code.
  int CheckLDAP(const std::string& codigo, const std::string& password, const TStringList& ajustes);
  // The web user and web group checks: an EstadoAcceso (0, 5, 6 or 7).
  int CheckUSR(const std::string& codigo, const std::string& password, const std::string& ip);
  int CheckGRP(const std::string& codigo, const std::string& password);
  // One row of the login log (status 4 accepted, 3 refused).
  void LOPD1(const std::string& ip, int status);
  // Completes the session user from the web users, groups and user ids.
  void CargaUSR();
  // Writes the session file of a patient login and sets its session id.
  bool GrabaUso() override;  // false when the session file could not be written
  // A session opened for a patient: every analysis it reaches is that patient's.
  bool SesionDePaciente() const override;
  // Raises the refusal when a patient session asks for another patient's data.
  void CompruebaPaciente(const std::string& pid) const override;
  // The session user's access condition, confined to the patient for a patient session.
  std::string CondicionAcceso() const override;

  // ---- Pages: the tag handler, texts and fields for display.
  // The tag handler of the page producer.
  std::string PageProducerHTMLTag(const std::string& tag, const TStringList& params) override;
  // The text with every kib.txt replacement pair applied.
  std::string cambiaidioma(const std::string& text) const;
  // A request field prepared for display; with a key, that key inside the field.
  std::string LeeCampo(const std::string& campo, const std::string& clave);
  // Variable handler of the access-condition formulas: DEMO0..DEMO9 and FECHA.
  std::string FLAVariable(TFormula& Sender, const std::string& Variable, bool& Existe);
  // The notice page (the AVISO text on the notice template).
  std::string EnviaAviso();

  // ---- Lists and the state of analyses.
  std::string HazListado();
  std::string HazListado2();
  std::string HazMonitor();
  void PreparaListado() override;
  void PreparaListado2() override;
  // The state letter of an analysis (N, P, C, I, or "-" for an unknown remote
  // state) and its icon.
  char CalculaEstado(std::int64_t sid, int fecha, const std::string& remoto, std::string& imagen);
  bool EsPendiente(std::int64_t sid, int fecha);
  void CalculaIncidencia(std::int64_t sid, int fecha, std::string& imagen);
  void CalculaWeb(const std::string& valor, std::string& imagen) const;
  void CalculaBloqueo(const std::string& valor, std::string& imagen) const;
  // The requested tests of an analysis as labels with their descriptions.
  std::string HazPruebas(const std::string& pruebas) override;
  std::string LeeDescPRU(const std::string& clave);
  // The busy flag around reports and lists; always free within one process.
  bool EsperaLibre() override;

  // ---- Reports, documents, batches, the catalogue and the folder.
  // The report of the analysis: its file, or the page the report producer made.
  TContestacion HazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) override;
  TContestacion NewHazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) override;
  // A stored document's file.
  TContestacion HazPDF(std::int64_t sid, int fecha, const std::string& prueba) override;
  std::string Evoluciona(const std::string& pid, int pos) override;
  // The day batch's file, or the notice page when it holds nothing.
  TContestacion HazLote(int fecha, char estado) override;
  // The dispatch table's page.
  std::string IniEnvios() override;
  // The rows of the group's dispatch status table (tag LISTAESTADO).
  std::string ListaEstado();
  // The rows of the group's published folder (tag DIR).
  std::string HazDirector();
  // The test catalogue: the section tree or a test list (published form or
  // the full one), and the microbiology list.
  std::string HazCatalogo(bool publicado);
  std::string HazCatalogoM();
  // The field lookup's answer (RTABLA).
  std::string TrataRTabla() override;

  // ---- Request forms and mailboxes.
  bool CargaPaciente(int fecha) override;
  // The form of a request, its tags filled.
  std::string CargaCita(const std::string& id, int fecha) override;
  void HazHojaCita() override;
  // Computed special fields, the input element of a field on the request
  // sheet, the sheet itself and the mailbox lists.
  std::string CamposEspeciales(const std::string& nombre);
  std::string TipoCampo(const std::string& campo, const std::string& valor, const std::string& codigos, int ancho);
  std::string PintaHoja(int desplaza);
  std::string ListaCitas();
  std::string ListaUltimos();
  std::string ListaPet();
  std::string ListaPetLT();

  // ---- Web user and group administration (web/admin/Administracion.h):
  // the two lists, the saves of the forms (an error text, empty on success)
  // and the check of a condition written in the formula language, which it
  // turns into SQL.
  std::string ListaGrupos();
  std::string ListaUSR();
  std::string ActualizaUSR();
  std::string ActualizaGRUPO();
  bool CheckCond(std::string& condicion, std::string& mensaje);

  // ---- The patient portal: registration, new password, login, the
  // identity confirmation, one mail from a mail description (true when it
  // names no recipient or was sent), the portal event log and the state
  // letter of one analysis (N, P, C or I).
  std::string HazRegistro(const std::string& codigo, const std::string& clave, const std::string& email,
                          const std::string& code, const std::string& publi) override;
  std::string HazNuevaClave(const std::string& codigo, const std::string& clave, const std::string& email) override;
  std::string HazEntradaWEB(const std::string& codigo, const std::string& clave) override;
  std::string HazConfirmaDNI(const std::string& dni, const std::string& confirma) override;
  bool EnvioEmail(const std::string& descripcion);
  void registraintento(const std::string& codigo, const std::string& que, const std::string& sid,
                       const std::string& fecha);
  void registraintentoerrorneo(const std::string& dni, const std::string& evento);
  char CalculaEstado2(std::int64_t sid, int fecha);

 private:
  // The unit tests of the module's parts set its state through this.
  friend struct TAccesoModulo;
  TAjustes Ajustes_;
  TPeticion Peticion_;
  TSesionWeb Sesion_;
  TRespuesta Respuesta_;
  TListado Listado_;
  // The data core of this request, owned here; the report producer and the
  // report builder get it by reference.
  std::unique_ptr<TNucleus> Nucleus;
  // The builders of the lists and embedded pages that page tags show, each
  // bound to this module's own method at construction.
  TListasPagina Listas;
  // Set while the second page producer (header, catalogue body) is at work.
  bool EnCabeza = false;
  std::string CSVNombre_;
  // Descriptions of requested tests already read in this request.
  std::map<std::string, std::string> DescPRU_;
  // The list filter condition that the request chose, when it is one of the user's.
  std::string FiltroAplicado_;
  bool Ocupado = false;

  // The request's fields as the module's work reads them (CamposLeidos).
  TStringList Campos() const { return CamposLeidos(Peticion_, Respuesta_.ValoresPagina); }
  // The view of this request's state that page tags and list cells read.
  TPagina Pagina() { return {*this, Ajustes_, Peticion_, Sesion_, Respuesta_, Listado_, Nucleus.get(), Listas}; }
  // The name in pdf/ of this request's CSV list: random, never the session id.
  const std::string& FicheroCSV() override;
  // A page of the second page producer (the header, a catalogue body), its
  // tags filled by this same handler; "" while one is at work already (they
  // do not nest) or when `documento` gives no text.
  std::string ProduceAnidada(const std::function<std::string()>& documento) override;
  void Libera() override;

  // The road of a request (web/dispatch/Procesa.cpp).
  void Preparacion(const entradas::TEntrada& fila);
  void ProcesaPeticion();
  // The row's checks and handler: what the request answers.
  TContestacion Entra(const entradas::TEntrada& fila);
  // The answer of the request made from what the row's handler answered.
  void Contesta(const TContestacion& contestacion, const entradas::TEntrada& fila);
  // A page of `nombre` (a template, or "-" for a handler's own HTML), its
  // tags filled, as the answer.
  void Produce(const std::string& nombre, const std::function<std::string()>& documento);
  void ProducePlantilla(const std::string& plantilla);
  void PaginaDeError(const std::exception& e, contesta::Detalle detalle);

  // Whether the session user may run the action of that name (the rights of its row).
  bool PuedeAccion(const std::string& accion) const;
  // Steps shared by both reports: rights, output file, profile, the group of
  // directory users and the access check. Returns the output file.
  std::string PreparaInforme(std::int64_t sid, int fecha);
  bool GrabaSesion(const std::string& ip);
  // Every old eight-character value of WEBUSR and WEBGRUPOS becomes the
  // derived form of itself, unless the site keeps the old form.
  void ConvierteClavesAntiguas();
};

// The MD5 digest of the text's bytes in upper-case hexadecimal.
std::string MD5(const std::string& text);
