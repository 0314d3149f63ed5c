// The notice of a function that this installation does not provide (a report
// block that the report builder does not have yet reaches the web as this
// notice): shown on its page, never an empty or wrong page.
#include <utility>

#include "platform/Cp1252.h"
#include "web/DMVeredadu.h"

ENoDisponible::ENoDisponible(const std::string& que, std::string pagina)
    : EMensajeWeb("Función no disponible en esta instalación: "_w + que), Pagina(std::move(pagina)) {}
