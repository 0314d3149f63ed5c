// Small text helpers of the report builder: the section filter, barcode
// pictures (Code 39), safe names and texts for files and templates, and
// the pages of a text.
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/Canvas.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"
#include "platform/text/StringList.h"
#include "render/barcode/Barcode.h"
#include "reports/tokens/Textos.h"

bool pertenece(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& t1,
               const std::string& t2, const std::string& t3) {
  return (t1.empty() || t1 == s1) && (t2.empty() || t2 == s2) && (t3.empty() || t3 == s3);
}

std::string NombreSeguro(const std::string& value) {
  // File names made from patient, analysis or catalogue data: only letters,
  // digits and '-' are kept as they are, every other byte is written as "_"
  // and its hex code, so the name never leaves its folder and never breaks
  // the image element.
  std::string r;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
      r += static_cast<char>(c);
    else
      r += Format("_%.2X", static_cast<int>(c));
  }
  return r;
}

std::string NombreCBID(const std::string& value) { return NombreSeguro(value) + ".bmp"; }

std::string SinTokens(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c == '[') r += "&#91;";
    else if (c == ']') r += "&#93;";
    else r += c;
  }
  return r;
}

std::string HazCBID(const std::string& value) {
  TBarcode cb;
  cb.SetAlto(50);
  cb.Tipo = cbCODE39;
  cb.SetTexto(value);
  const int ancho = cb.GetAncho();
  TRasterCanvas lienzo(ancho, cb.Altura());
  cb.Draw(lienzo, 0, 0);
  TPicture bmp(ancho, cb.Altura());
  for (int y = 0; y < cb.Altura(); ++y)
    for (int x = 0; x < ancho; ++x) bmp.SetPixel(x, y, lienzo.Pixel(x, y));
  const std::string dir = DirectorioTemporal();
  if (dir.empty()) throw Exception("No se puede crear la carpeta temporal");
  const std::string fichero = dir + NombreCBID(value);
  files::WriteAtomic(fichero, bmp.SaveToBMP());
  return "&nbsp;<IMG SRC=\"" + fichero + "\" width=\"" + IntToStr(ancho) + "\" >&nbsp;";
}

void deglosapaginas(TStringList& list, const std::string& text) {
  list.Clear();
  TStringList lineas;
  lineas.SetText(text);
  std::string pagina;
  for (std::size_t i = 0; i < lineas.Count(); ++i) {
    const std::string& l = lineas[i];
    if (!l.empty() && l[0] == ':') {
      if (pagina.size() > 6) list.Add(pagina);
      pagina.clear();
    } else {
      pagina += l + "\r\n";
    }
  }
  if (pagina.size() > 6) list.Add(pagina);
}
