// The in-memory model of one analysis: its patient, its header and its
// results, as the data core holds them (filled by the analysis loading).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/base/DateTime.h"

// The sentinel date-time of live rows, 1 January 3000.
constexpr TDateTime Instante3000 = 401769.0;

class TPaciente {
 public:
  std::string compac, xpid, pid, fnac, sexo, quien, ape1, ape2, nombre, PWD;
  std::array<std::string, 10> extra{};
  std::array<std::string, 10> extras{};
  TDateTime alta = 0;
  std::string Edad;
  std::string CENTRO;
  double EdadAnos = 0;

  std::string Todo() const { return ape1 + " " + ape2 + ", " + nombre; }
};

class Tadatos {
 public:
  std::string IDIOMA, SID, FECHA, pid, AUXFECHA, NF, SF, comana, pruebas, global;
  std::string nfac, ffactura, items, quien;
  std::array<std::string, 20> demo{};
  std::array<std::string, 20> demos{};
  std::array<std::string, 10> F{};
  std::string Validador, ComentarioVal, CENTRO, FECHAUX;
  int FEXTRACCION = 0;
  TDateTime AltaVal = 0;
  TDateTime alta = 0;
  char estado = ' ';
  int PREVISTA = 0, VALIDADA = 0, COMPLETADA = 0;
};

class tResultado {
 public:
  char flag = '-';
  char mark = 0;
  char statusLeido = 'P';
  std::string CENTRO, PRUEBA, MUESTRA, Perfil, VALOR, ValorLeido, COMENTARIO, ComentarioLeido;
  std::string FECHAUX, BINARIO;
  char TIPOBIN = 'X';
  int Numero = 0;
  char STATUS = 'P';
  std::string QMOD, QVAL, QINF;
  TDateTime FHMOD = Instante3000, FHVAL = Instante3000, FHINF = Instante3000;
  int Veces = 1;
  int ORDEN = 0;
  // Report variables, computed on first use and cleared by InixDatos.
  // Previous result: value, days since it ("10000" = none; empty = not yet
  // computed), its date as text, its comment, its date as yyyymmdd; the same
  // for the result before it.
  std::string Anterior, DiasAnterior, FAnterior, AComentario, FechaAnterior;
  std::string Anterior2, DiasAnterior2, FAnterior2, AComentario2, FechaAnterior2;
  // Catalogue members: the exact-value flag, reference texts, limits, units,
  // section codes and description, translated name and description.
  bool CatalogoLeido = false;
  bool ValorExacto = false;
  std::string QREF, QREF1, MIN, MAX, UNIDADES, SECCION1, SECCION2, SECCION3, DSECCION, TRADUCIDO, DESCRIPCION;
  // The status letter as a text (scripts may write it).
  std::string TextoEstado;
  std::string ANALIZAUX;
  TDateTime ALTA = 0;
  bool auditado = false;
  // The raw data of the result as the report builder reads it: none until
  // the builder makes it; owned by the result and freed with it.
  std::optional<std::string> Datos;

  std::string codigo() const { return MUESTRA.empty() ? PRUEBA : PRUEBA + "@" + MUESTRA; }
};
