// A short answer that no template writes, as a page of the site.
#pragma once

#include <string>

// The page: the title after "Laboratorio - ", the body's markup in the main part.
std::string PaginaSencilla(const std::string& titulo, const std::string& cuerpo);
