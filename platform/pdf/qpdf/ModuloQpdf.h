// What the program asks of qpdf, behind one shared module (libyrqpdf.so)
// that is linked with libqpdf and opened only when a request first needs it:
// a plain report and every other page never load qpdf nor what it pulls in
// (gnutls and its chain). The module's only entry point returns the table
// of functions below; the loader (platform/pdf/Qpdf.h) checks its version.
//
// This header stays plain C++17 and includes no qpdf header: the program's
// side (C++20) and the module's side (C++17) both build with it. Failures
// raise Exception (platform/base/SysUtils.h) with qpdf's message.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace modqpdf {

// Raised by the loader when the module on disk was built from another
// version of this table; bump it on every change below.
constexpr int kVersion = 3;

// The documents of one merge job (TPdfToolkit): each one stays readable for
// the object's life, so that pages copied between them can be written.
class Documentos {
 public:
  virtual ~Documentos() = default;
  // Loads a document (a damaged one, one without pages or with another
  // password raises) and returns its id: 1, 2 ...
  virtual int Carga(std::string bytes, const std::string& nombre, const std::string& clave) = 0;
  virtual int Cuantos() const = 0;
  // Appends the pages of document `origen` to `destino`.
  virtual void Une(int destino, int origen) = 0;
  virtual int Paginas(int id) = 0;
  // Writes document `id` under a temporary name beside `fichero`, then
  // renames it into place; compressed, and AES-256 encrypted with the user
  // password when it is not empty.
  virtual void Guarda(int id, const std::string& fichero, bool comprime, const std::string& claveUsuario) = 0;
};

// The stamps on an existing PDF file (TPdfSellos, which documents them).
class Sellos {
 public:
  virtual ~Sellos() = default;
  // Loads the document's bytes (`nombre` names it in messages). The first
  // `propias` pages were written by this program (their content closes every
  // q it opens); the others' content is read to find out.
  virtual void Carga(std::string bytes, const std::string& nombre, const std::string& clave, int propias) = 0;
  virtual int Paginas() const = 0;
  virtual void EligePagina(int n) = 0;
  virtual double Ancho() const = 0;
  virtual double Alto() const = 0;
  virtual bool CodigoQR(double left, double top, double size, const std::string& texto) = 0;
  virtual void EligeFuente(int numero) = 0;
  virtual void Tamano(double size) = 0;
  virtual void Texto(double left, double baseline, const std::string& texto) = 0;
  // The stamped document's bytes.
  virtual std::string Escribe() = 0;
};

// The signature field that the signer fills in once the file's bytes are
// known. The texts are UTF-8.
struct CampoFirma {
  std::string campo, razon, sitio, contacto;
  std::string fecha;                 // PDF date of the signature
  std::size_t hueco = 0;             // bytes kept for the CMS signature (all zero)
  long long rangoProvisional = 0;    // the /ByteRange placeholder numbers
};

struct Funciones {
  int version;
  std::unique_ptr<Documentos> (*NuevosDocumentos)();
  std::unique_ptr<Sellos> (*NuevosSellos)();
  // The PDF encrypted with AES-256: printing and copying allowed; changing,
  // assembling and annotating refused.
  std::string (*Cifra)(const std::string& pdf, const std::string& usuario, const std::string& propietario);
  // The file `entrada` (opened with `clave`) with an empty signature field
  // on its first page; a file that cannot be read raises Exception.
  std::string (*ConCampoFirma)(const std::string& entrada, const std::string& clave, const CampoFirma& datos);
};

}  // namespace modqpdf

// The module's entry point.
extern "C" const modqpdf::Funciones* yr_qpdf_funciones();
