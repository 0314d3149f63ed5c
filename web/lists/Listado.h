// The analysis list of a request: the analysis or filters the request chose,
// and the rows, paging and preloaded states that the list pages read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text/StringList.h"
#include "web/lists/Precarga.h"

struct TListado {
  // The list comes from the remote report service.
  bool ListaRemota = false;
  // The filters: patient id, name, EXTRA4, the demographic filter (as given
  // and as a condition), the analysis (SID and date) and the date range.
  std::string ListaPID, ListaNombre, ListaExtra4, ListaDemos, CondicionDemos;
  std::int64_t SID = 0;
  int Fecha = 0, Hasta = 0, Desde = 0;
  // List mode of the analysis lists: "A" or "X" show the patient table.
  char ModoLista = ' ';
  // Rows of "|"-separated fields left by PreparaListado, the list's row
  // number of the first of them (the rows before a page that the database
  // skipped), the page size (0: one page), the remote centre of a remote
  // list, and whether a list was prepared in this request at all.
  TStringList ListaFilas;
  int PrimeraFila = 0;
  // Whether the list's statement had more rows than a list holds (the cap
  // of the name, day and monitor lists): the page says so.
  bool ListaCortada = false;
  int TamPagina = 0;
  std::string CentroRemoto;
  bool ListaPreparada = false;
  // The result states and stored documents of the rows of the table being written.
  listas::Precarga Precargados;
};
