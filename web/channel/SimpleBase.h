// The remote query channel's own database session: one connection to the
// data source that a request names, a query for the start-up statements and
// one for the reads, and the settings they were opened with.
#pragma once

#include <memory>
#include <string>

#include "platform/db/Odbc.h"
#include "platform/text/StringList.h"

// A read whose text passed the size bound of TSimple::Limita; the message
// says by how much it was bounded.
class ERespuestaExcedida : public Exception {
 public:
  using Exception::Exception;
};

// A statement that the database stopped at the time bound of TSimple::Limita;
// the message is the database's.
class ESentenciaAgotada : public Exception {
 public:
  using Exception::Exception;
};

class TSimple {
 public:
  // `ajustes`: "user|password|connection string|database kind", or (without
  // "|") the name of an enciphered settings file beside the program with the
  // lines USR, PWD, ODBC, TIPOBASE and inicial. Opens the connection and runs
  // the start-up statements of inicial. Raises Exception on any failure.
  explicit TSimple(const std::string& ajustes);
  ~TSimple();
  TSimple(const TSimple&) = delete;
  TSimple& operator=(const TSimple&) = delete;

  // One line per row, the columns as text joined by `sep`; empty lines left out.
  TStringList LeeTabla(const std::string& sql, char sep);
  // The first row as name=value lines of its non-empty columns: blobs (when
  // `binarios`) and texts with a CR as "B64_" + Base64, ALTA (when `alta`) as
  // a day count.
  TStringList LeeRegistro(const std::string& sql, bool binarios, bool alta);

  // Puts the session into a read-only transaction that ends rolled back
  // (SoloLecturaFin or the destructor): whatever one statement does, the
  // database keeps nothing of it. PostgreSQL and SQLite only; another
  // database raises Exception.
  void SoloLectura();
  void SoloLecturaFin();

  // Bounds the reads that follow: the text a read answers (its lines, each
  // with its CR LF) holds at most `bytes`, and the database stops its
  // statement after `segundos` seconds. A read past a bound stops at once and
  // raises ERespuestaExcedida or ESentenciaAgotada.
  void Limita(std::size_t bytes, int segundos);

  const TStringList& Ajustes() const { return ajustes_; }

 private:
  void Abre(odbc::TQuery& q, const std::string& sql);
  // A failure of a read as the reads raise it: the bounds' own refusals.
  [[noreturn]] void FallaLectura(const std::exception& e);
  [[noreturn]] void Excedida();

  std::string dir_;
  TStringList ajustes_;
  std::string usr_, pwd_;
  std::unique_ptr<odbc::TConnection> conexion_;
  std::unique_ptr<odbc::TQuery> inicio_, lectura_;
  bool soloLectura_ = false;
  std::size_t maxBytes_ = 0;  // 0: no bound
};
