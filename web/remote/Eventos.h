// The client of the remote report service: SOAP 1.1 requests over HTTP/1.1
// for the analyses of one person, the analyses that match a filter profile,
// and one report as a PDF file. Its settings come from kepla.txt beside the
// program.
#pragma once

#include <memory>
#include <string>

#include "platform/text/StringList.h"

class TEventos {
 public:
  // kepla.txt of the program's folder: IP, PORT, CENTRO, and the service
  // namespace URI (URI) and the wait limit in seconds (ESPERA).
  void CargaDatos(const std::string& dirPrograma);
  // The analyses of one person: the person fields and Resultados
  // (FINGRESO|REFERENCIA|FEMISION|ESTADO, sorted as text).
  void Conecta(const std::string& parametros, const std::string& centro);
  // The analyses that match the "|"-separated filter profile:
  // REFERENCIA|FINGRESO|FEMISION|NIF|NOMBRE|APELLIDOS|SEXO|FNACIMIENTO|ESTADO|CODIGOINTERNET.
  std::unique_ptr<TStringList> ConectaMuchos(const std::string& parametros, const std::string& centro);
  // One report: PDF holds its bytes, or is empty (Respuesta then holds the
  // not-found page when the service reported an unknown analysis).
  void ConectaPDF(const std::string& centro, const std::string& referencia, const std::string& fecha);

  // The answers' parsers (the answer text in Respuesta).
  void SacaDatos();
  std::unique_ptr<TStringList> SacaDatos2();

  // Settings
  std::string IP, CENTRO, URI = "http://tempuri.org/";
  int PORT = 0;
  int Espera = 30;
  // Answer and its values
  bool Hecho = false;
  // The last request found no service: no connection, no answer, an HTTP
  // error (a SOAP fault), or a list answer without its result.
  bool SinServicio = false;
  std::string Respuesta;
  std::string NIF, NOMBRE, APELLIDOS, FNACIMIENTO, SEXO;
  std::string REFERENCIA, FINGRESO, FEMISION, ESTADO, CODIGOINTERNET;
  std::string PDF;
  TStringList Resultados;

 private:
  void Envia(const std::string& operacion, const TStringList& cuerpo);
};

namespace remoto {
// The page answered when the service does not know the analysis.
extern const char* const kNoEncontrado;
}  // namespace remoto
