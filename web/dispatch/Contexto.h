// What a row's handler works with: the work of the request that only the
// module does (the session check, reports, lists, the session file, the
// pages' tags), and this request's parts, each named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/Respuesta.h"
#include "web/ValoresPagina.h"
#include "web/dispatch/Contestacion.h"
#include "web/lists/Listado.h"
#include "web/session/SesionWeb.h"

class TNucleus;

// The module's work as the handlers ask for it (TDMVEREDADU's methods of
// the same names).
class TModuloAcciones {
 public:
  virtual bool CompruebaUSR(const std::string& password, const std::string& ip, std::string& motivo) = 0;
  virtual bool GrabaUso() = 0;
  virtual bool SesionDePaciente() const = 0;
  virtual std::string CondicionAcceso() const = 0;
  virtual void CompruebaPaciente(const std::string& pid) const = 0;
  virtual std::string PageProducerHTMLTag(const std::string& tag, const TStringList& params) = 0;
  virtual TContestacion HazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) = 0;
  virtual TContestacion NewHazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) = 0;
  virtual TContestacion HazPDF(std::int64_t sid, int fecha, const std::string& prueba) = 0;
  virtual TContestacion HazLote(int fecha, char estado) = 0;
  virtual std::string IniEnvios() = 0;
  virtual std::string Evoluciona(const std::string& pid, int pos) = 0;
  virtual void PreparaListado() = 0;
  virtual void PreparaListado2() = 0;
  virtual std::string TrataRTabla() = 0;
  virtual bool CargaPaciente(int fecha) = 0;
  virtual std::string CargaCita(const std::string& id, int fecha) = 0;
  virtual void HazHojaCita() = 0;
  virtual std::string HazRegistro(const std::string& codigo, const std::string& clave, const std::string& email,
                                  const std::string& code, const std::string& publi) = 0;
  virtual std::string HazNuevaClave(const std::string& codigo, const std::string& clave, const std::string& email) = 0;
  virtual std::string HazEntradaWEB(const std::string& codigo, const std::string& clave) = 0;
  virtual std::string HazConfirmaDNI(const std::string& dni, const std::string& confirma) = 0;
  // The busy flag around reports and lists (TOcupado).
  virtual bool EsperaLibre() = 0;
  virtual void Libera() = 0;

 protected:
  ~TModuloAcciones() = default;
};

// The busy flag held around one report or list: taken when made, cleared on
// every way out.
class TOcupado {
 public:
  explicit TOcupado(TModuloAcciones& m) : m_(m) { m_.EsperaLibre(); }
  ~TOcupado() { m_.Libera(); }
  TOcupado(const TOcupado&) = delete;
  TOcupado& operator=(const TOcupado&) = delete;

 private:
  TModuloAcciones& m_;
};

struct TContexto {
  TModuloAcciones& modulo;
  // The data core; null only before set-up.
  TNucleus* nucleus;
  const TAjustes& ajustes;
  TPeticion& peticion;
  TSesionWeb& sesion;
  // The texts the page shows (ERROR, AVISO), the values handlers give its
  // fields, and the work left for after the answer.
  TRespuesta& respuesta;
  TListado& listado;

  // The request's fields as the handlers' work reads them (CamposLeidos), and one of them.
  TStringList Campos() const { return CamposLeidos(peticion, respuesta.ValoresPagina); }
  std::string Campo(std::string_view nombre) const { return CampoLeido(peticion, respuesta.ValoresPagina, nombre); }
};
