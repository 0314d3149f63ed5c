// The start of the dispatch table's page (its frame ends "</body></html>"),
// with the doctype, language and title of every page of the site.
#pragma once

inline constexpr const char* kMarcoEnvios =
    "<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\"><title>Laboratorio - Env&iacute;os "
    "del grupo</title><link rel=\"stylesheet\" type=\"text/css\" href=\"../public/css/estilo.css\"></head><body>";
