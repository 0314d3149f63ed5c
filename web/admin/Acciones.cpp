// The handlers of the administration actions: a web user's or group's row
// into the fields of its form, and the saves of the forms.
#include "platform/base/SysUtils.h"
#include "web/admin/Administracion.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

namespace {

// A form's save into the page's texts; the page is the row's own or the one
// the save leads to.
TContestacion Guardado(TContexto& c, const TEntrada& fila, const administracion::TGuardado& guardado) {
  c.respuesta.TextoError = guardado.error;
  if (!guardado.aviso.empty()) c.respuesta.TextoAviso = guardado.aviso;
  switch (guardado.pagina) {
    case administracion::Siguiente::Usuario: return contesta::Plantilla{entradas::PlantillaDe("USR")};
    case administracion::Siguiente::Grupo: return contesta::Plantilla{entradas::PlantillaDe("GRUPO")};
    case administracion::Siguiente::Menu: return contesta::Plantilla{entradas::PlantillaDe("MENU")};
    case administracion::Siguiente::Fila: break;
  }
  return contesta::Plantilla{fila.plantilla};
}

}  // namespace

TContestacion Usuario(TContexto& c, const TEntrada& fila) {
  c.respuesta.ValoresPagina.Pon(administracion::FilaUsuario(*c.nucleus, c.sesion.Usuario, c.Campo("CODIGO")));
  return contesta::Plantilla{fila.plantilla};
}

TContestacion Grupo(TContexto& c, const TEntrada& fila) {
  c.respuesta.ValoresPagina.Pon(administracion::FilaGrupo(*c.nucleus, c.sesion.Usuario, c.Campo("CODIGO")));
  return contesta::Plantilla{fila.plantilla};
}

// USRLIS: a web user's save, or his attempts count set; the form's INTENTOS
// field shows the count asked for.
TContestacion GuardaUsuario(TContexto& c, const TEntrada& fila) {
  c.respuesta.TextoError.clear();
  if (const auto intentos = administracion::IntentosPedidos(c.Campos()))
    c.respuesta.ValoresPagina.Pon("INTENTOS", IntToStr(*intentos));
  return Guardado(c, fila,
                  administracion::GuardaFormaUsuario(*c.nucleus, c.sesion.Usuario, c.ajustes, c.Campos()));
}

TContestacion GuardaGrupo(TContexto& c, const TEntrada& fila) {
  c.respuesta.TextoError.clear();
  return Guardado(c, fila,
                  administracion::GuardaFormaGrupo(*c.nucleus, c.sesion.Usuario, c.ajustes, c.Campos()));
}

}  // namespace manejo
