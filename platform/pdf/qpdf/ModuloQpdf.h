// What the program asks of qpdf, behind one shared module (libyrqpdf.so)
// that is linked with libqpdf and opened only when a request first needs it:
// a plain report and every other page never load qpdf nor what it pulls in
// (gnutls and its chain). The module's only entry point returns the table
// of functions below; the loader (platform/pdf/Qpdf.h) checks its version.
//
// This header stays plain C++17 and includes no qpdf header: the program's
// side (C++20) and the module's side (C++17) both build with it.
//
// No exception crosses it: the program carries its own copy of the C++
// runtime and the module uses the system's (which qpdf needs), and the two do
// not share the state of a throw. A call that fails leaves its message in
// `fallo` (empty when it succeeded) and returns an empty value; the program's
// side raises it as Exception (platform/pdf/Qpdf.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace modqpdf {

// Raised by the loader when the module on disk was built from another
// version of this table; bump it on every change below.
constexpr int kVersion = 5;

// The documents of one merge job (TPdfToolkit): each one stays readable for
// the object's life, so that pages copied between them can be written.
class Documentos {
 public:
  virtual ~Documentos() = default;
  // Loads a document (a damaged one, one without pages or with another
  // password fails) and returns its id: 1, 2 ...
  virtual int Carga(std::string bytes, const std::string& nombre, const std::string& clave,
                    std::string& fallo) noexcept = 0;
  virtual int Cuantos() const noexcept = 0;
  // Appends the pages of document `origen` to `destino`.
  virtual void Une(int destino, int origen, std::string& fallo) noexcept = 0;
  virtual int Paginas(int id, std::string& fallo) noexcept = 0;
  // Writes document `id` under a temporary name beside `fichero`, then
  // renames it into place; compressed, and AES-256 encrypted with the user
  // password when it is not empty.
  virtual void Guarda(int id, const std::string& fichero, bool comprime, const std::string& claveUsuario,
                      std::string& fallo) noexcept = 0;
};

// A TrueType face of the stamps, embedded as a simple font with
// WinAnsiEncoding. Measures are in thousandths of the text size.
struct FuenteIncrustada {
  std::string nombre;        // BaseFont: the subset tag, "+" and the PostScript name
  std::string programa;      // the TrueType font program (FontFile2)
  int primero = 0;           // FirstChar; LastChar follows from the widths
  std::vector<int> anchos;   // Widths of the codes from FirstChar
  int flags = 0;             // the font descriptor's
  int caja[4] = {};          // FontBBox
  double anguloItalica = 0;
  int ascendente = 0, descendente = 0, alturaMayusculas = 0, trazoVertical = 0;
};

// The stamps on an existing PDF file (TPdfSellos, which documents them).
class Sellos {
 public:
  virtual ~Sellos() = default;
  // Loads the document's bytes (`nombre` names it in messages). The first
  // `propias` pages were written by this program (their content closes every
  // q it opens); the others' content is read to find out.
  virtual void Carga(std::string bytes, const std::string& nombre, const std::string& clave, int propias,
                     std::string& fallo) noexcept = 0;
  virtual int Paginas() const noexcept = 0;
  virtual void EligePagina(int n, std::string& fallo) noexcept = 0;
  virtual double Ancho(std::string& fallo) const noexcept = 0;
  virtual double Alto(std::string& fallo) const noexcept = 0;
  virtual bool CodigoQR(double left, double top, double size, const std::string& texto,
                        std::string& fallo) noexcept = 0;
  // The face (a key >= 0 that the caller chooses) of the texts that follow.
  virtual void EligeFuente(int cara) noexcept = 0;
  virtual void Tamano(double size) noexcept = 0;
  // A text of WinAnsiEncoding codes (the caller keeps to the codes that have
  // a glyph there).
  virtual void Texto(double left, double baseline, const std::string& texto, std::string& fallo) noexcept = 0;
  // The font of a face the texts used, given before Escribe.
  virtual void Fuente(int cara, const FuenteIncrustada& fuente, std::string& fallo) noexcept = 0;
  // The stamped document's bytes; every face used must have its font.
  virtual std::string Escribe(std::string& fallo) noexcept = 0;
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
  // Null, with the reason in `fallo`, when the object cannot be made.
  std::unique_ptr<Documentos> (*NuevosDocumentos)(std::string& fallo) noexcept;
  std::unique_ptr<Sellos> (*NuevosSellos)(std::string& fallo) noexcept;
  // The PDF encrypted with AES-256: printing and copying allowed; changing,
  // assembling and annotating refused.
  std::string (*Cifra)(const std::string& pdf, const std::string& usuario, const std::string& propietario,
                       std::string& fallo) noexcept;
  // The file `entrada` (opened with `clave`) with an empty signature field
  // on its first page; a file that cannot be read fails.
  std::string (*ConCampoFirma)(const std::string& entrada, const std::string& clave, const CampoFirma& datos,
                               std::string& fallo) noexcept;
};

}  // namespace modqpdf

// The module's entry point.
extern "C" const modqpdf::Funciones* yr_qpdf_funciones();
