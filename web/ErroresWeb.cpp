/*
 * Decides which error texts reach the page and recognises dates that cannot be read.
 */
#include "web/ErroresWeb.h"

#include "platform/base/SysUtils.h"
#include "foundation/Fechas.h"
#include "platform/text/Cp1252.h"

EServicioNoDisponible::EServicioNoDisponible()
    : Exception("El servicio no está disponible en este momento"_w) {}

std::string TextoParaPagina(const std::exception& e) {
  // The cast also matches classes derived from EMensajeWeb, such as EMensajeSinDetalle.
  if (dynamic_cast<const EMensajeWeb*>(&e)) return e.what();
  return "No se ha podido completar la operación. "_w +
         "Inténtelo de nuevo más tarde; si el problema continúa, avise al laboratorio."_w;
}

// Blank text gives false, so an omitted date is no error.
bool FechaIlegible(const std::string& texto) { return !Trim(texto).empty() && StrToFecha(Trim(texto)) == 0; }

std::string AvisoFechaIlegible(const std::string& texto) {
  return "La fecha \"" + Trim(texto) + "\" no se entiende: escríbala como dd/mm/aaaa"_w;
}

