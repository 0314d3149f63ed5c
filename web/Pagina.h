// What the parts of a page read: the site's settings, the request, the
// session, the answer so far, the list, the data core and the builders of
// the lists that page tags show; and the module for what its methods
// compute (the text replacement, a field for display, the CSV name, the
// second page producer).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/Respuesta.h"
#include "web/ValoresPagina.h"
#include "web/session/SesionWeb.h"
#include "web/lists/Listado.h"

class TNucleus;

// The builders of the lists and embedded pages that page tags show (each
// answers the whole HTML text of its tag); a builder not set answers nothing.
struct TListasPagina {
  std::function<std::string()> HazListado, HazListado2, HazDirector, HazMonitor, ListaEstado,
      ListaPet, ListaPetLT, HazCatalogoM, ListaGrupos, ListaUSR, ListaCitas, ListaUltimos;
  std::function<std::string(bool publicado)> HazCatalogo;
  std::function<std::string(int desplaza)> PintaHoja;
  // Computed texts of the special request fields (SECCION, TUBO, COMPO...).
  std::function<std::string(const std::string& nombre)> CamposEspeciales;
};

// What the module computes for a page from more than the view holds: the
// session kind, the list's CSV name, the second page producer and the
// descriptions of codes and tests that it reads once per request.
class TModuloPagina {
 public:
  virtual bool SesionDePaciente() const = 0;
  virtual const std::string& FicheroCSV() = 0;
  virtual std::string ProduceAnidada(const std::function<std::string()>& documento) = 0;
  virtual std::string HazPruebas(const std::string& pruebas) = 0;

 protected:
  ~TModuloPagina() = default;
};

// The page's view of one request; the data core is null before set-up.
struct TPagina {
  TModuloPagina& dm;
  const TAjustes& ajustes;
  const TPeticion& peticion;
  const TSesionWeb& sesion;
  const TRespuesta& respuesta;
  const TListado& listado;
  TNucleus* nucleus;
  const TListasPagina& listas;

  // The request's fields as the page reads them (CamposLeidos), and one of them.
  TStringList Campos() const { return CamposLeidos(peticion, respuesta.ValoresPagina); }
  std::string Campo(std::string_view nombre) const { return CampoLeido(peticion, respuesta.ValoresPagina, nombre); }
};
