// The report's lines and the section being printed: one line per printable
// result with its catalogue definition, the report order over them, the
// current line and section, and what the lines found on the way (provisional,
// accredited and pathological results, the report state letter).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Modelo.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

struct CursorInforme;

// One report line: a printable result with its catalogue definition valid on
// the analysis date, its print mode and its value.
class tItemPrueba {
 public:
  std::string Clave;
  std::string Seccion1, Seccion2, Seccion3;
  std::string Muestra;
  std::string Titulo, Subtitulo;
  std::string Valor;
  std::string Comentario;
  std::string Impreso;
  std::string Unidades;
  int Grupo = 0;
  std::string Acreditada;
  std::string Centro;
  std::string Anterior = "*";
  std::string UI;
  double FactorUI = 1.0;
  double Factor = 1.0;
  int DecimalesUI = 2;
  int Decimales = 2;
  std::string Items;
  std::string Asociada;
  std::string Plantilla;
  char ModoImpresion = 'N';
  bool ConValor = false;
  bool Informado = false;
  int Veces = 0;
  char Tipo = 'X';
  int Indice = 0;
  TDateTime FHVAL = Instante3000, FHINF = Instante3000;
  std::string QVAL, QMOD;
  double Orden = 0;
  int Comentarios = 0;
  char Status = ' ';
  std::string Nota;

  // Copies every field of another line except the accreditation mark, the
  // status letter and the note, which stay empty.
  void Asigna(const tItemPrueba& source);
};

// The section whose templates and parameters are loaded.
class tItemSector {
 public:
  std::string S1, S2, S3;
  bool Existe = false;
  std::string Titulo, Cabecera, Pie, Impresion;
};

// The catalogue row of a test valid on the analysis date (table PRUEBAS).
struct FichaPrueba {
  bool Existe = false;
  std::string SECCION1, SECCION2, SECCION3, DESCRIPCION, TITULO, UNIDADES, UI, ITEMS, ASOCIADA, IMPRESION, IMPRESO,
      ACREDITADA;
  double FACTORUI = 1.0;
  int DECIMALESUI = 2;
  int GRUPO = 0, ORDEN = 0;
  bool ConAcreditada = false;
};

// The row of the same test in the report language (table IPRUEBAS).
struct FichaIdioma {
  bool Existe = false;
  std::string TITULO, UNIDADES, TEXTO, IMPRESO;
  double FACTOR = 1.0;
  int DECIMALES = 2;
};

struct LineasInforme {
  std::vector<std::unique_ptr<tItemPrueba>> Items;
  // The report order: sort key and line.
  std::vector<std::pair<std::string, tItemPrueba*>> Orden;
  tItemPrueba* ItemActual = nullptr;
  tItemSector Sector;
  bool HayProvisionales = false;
  bool HayAcreditadas = false;
  bool HayPatologicos = false;
  // The report state letter that HazIncompleto sets.
  char Modo = ' ';
  // The host variable of per-test scripts.
  std::string ResultadoScript;

  // Makes the line whose key is clave (letter case ignored) the current
  // line, or with an empty key the line at the cursor's place; none when
  // there is no such line.
  void Busca(const std::string& clave, const CursorInforme& cursor);
};
