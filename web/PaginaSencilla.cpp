// A short answer of the program that no template writes, as a page of the
// site: doctype, language, title, style sheet and its text in the main part.
#include "web/PaginaSencilla.h"

std::string PaginaSencilla(const std::string& titulo, const std::string& cuerpo) {
  return "<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\"><title>Laboratorio - " + titulo +
         "</title><link rel=\"stylesheet\" href=\"../public/estilo.css\"></head><body><main>" + cuerpo +
         "</main></body></html>";
}
