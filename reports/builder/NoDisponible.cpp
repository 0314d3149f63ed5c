/*
 * Stops a report that needs an absent function: its name is logged first, then thrown within the
 * message.
 */
#include "reports/builder/NoDisponible.h"

#include "foundation/Log.h"
#include "platform/Cp1252.h"

EInformeNoDisponible::EInformeNoDisponible(const std::string& que)
    : Exception("Función no disponible en esta instalación: "_w + que) {}

void InformeNoDisponible(const std::string& que) {
  RegLOG().Registra("No disponible: " + que);
  throw EInformeNoDisponible(que);
}
