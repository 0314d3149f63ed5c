/*
 * Draws a block of placed items, read from a key list as header, body, results and foot.
 * DibujaBloqueXML shifts header, body and foot by rewriting the y values in their text, then
 * passes each group to DibujaGrupo, which splits it and calls DibujaItem for a picture, a
 * rectangle or a rich text. Destino carries the canvas, the mode and the raster offsets to them. A
 * picture or text that fails is logged and stops the block, so the groups after it are not drawn.
 */
#include "render/xml/BloqueXML.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/Enteros.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "render/xml/XmlDocumento.h"

namespace {

constexpr int kMaxCoordenada = 100000;

// An item coordinate: non-numeric counts as 0, and values are bounded so
// that scaling them never overflows.
int Numero(const std::string& s, bool* valido = nullptr) {
  return static_cast<int>(enteros::LeeAcotado(s, kMaxCoordenada, valido));
}

// Items separated by CR LF or by the byte 254.
std::vector<std::string> Items(const std::string& texto) {
  std::vector<std::string> out;
  std::string actual;
  auto cierra = [&]() {
    // Empty pieces are dropped, so blank lines and a closing separator give no item.
    if (!actual.empty()) out.push_back(actual);
    actual.clear();
  };
  for (char ch : texto) {
    if (ch == '\n' || ch == '\xFE') cierra();
    else if (ch != '\r') actual += ch;
  }
  cierra();
  return out;
}

struct Posicion {
  // The written texts are kept beside the numbers so that a shifted item gets its x, w and h back
  // unchanged.
  std::string x, y, w, h;  // as written
  int X = 0, Y = 0, W = 0, H = 0;
};

Posicion LeePosicion(const std::string& item) {
  Posicion p;
  // The second "|" field holds x,y,w,h: "a=r,0|10,20,300,3|" gives X 10, Y 20, W 300 and H 3.
  const std::string campo = Rutinas::Extrae(item, 2, '|');
  p.x = Tipos::ExtraeCampo(campo, 1, ',');
  p.y = Tipos::ExtraeCampo(campo, 2, ',');
  p.w = Tipos::ExtraeCampo(campo, 3, ',');
  p.h = Tipos::ExtraeCampo(campo, 4, ',');
  p.X = Numero(p.x);
  p.Y = Numero(p.y);
  p.W = Numero(p.w);
  p.H = Numero(p.h);
  return p;
}

// The text between the first and the second "#" of an item.
std::string EntreAlmohadillas(const std::string& item) {
  const std::size_t a = item.find('#');
  if (a == std::string::npos) return "";
  const std::size_t b = item.find('#', a + 1);
  // Without a second "#" the text runs to the end of the item, the form that AjustaCabecera
  // writes.
  return item.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

bool TieneAlgo(const std::string& item) {
  std::string t = EntreAlmohadillas(item);
  for (const char* e : {"<doc>", "</doc>", "<p>", "</p>"}) {
    // The lower-case copy is made again after each removal because the erase shifts the positions.
    // "<doc><p> </p></doc>" comes out blank, while a tag with attributes stays and counts as
    // content.
    for (std::size_t p = LowerCase(t).find(e); p != std::string::npos; p = LowerCase(t).find(e))
      t.erase(p, std::char_traits<char>::length(e));
  }
  return !Trim(t).empty();
}

// The y of the first top item with content; a picture counts as content,
// as a rectangle does, so the search ends at it.
int InicialNoBlanco(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    const std::string f1 = Rutinas::Extrae(item, 1, '|');
    const bool contenido = f1.find("=r,") != std::string::npos || f1.find("=G") != std::string::npos ||
                           (f1.find("=*") != std::string::npos && TieneAlgo(item));
    if (contenido) {
      bool ok = false;
      const int y = Numero(LeePosicion(item).y, &ok);
      // 10000 stands for an unknown start, here and in Inicial, and lies below ordinary headers,
      // so the callers leave the text where it is.
      return ok ? y : 10000;
    }
  }
  return 10000;
}

// Finds "<name" (followed by a blank or ">") from `desde`, ignoring case.
std::size_t BuscaApertura(const std::string& u, const std::string& nombre, std::size_t desde) {
  // Both strings must already be in upper case. The check on the next character keeps "<P" from
  // matching "<PRE>".
  for (std::size_t p = u.find("<" + nombre, desde); p != std::string::npos; p = u.find("<" + nombre, p + 1)) {
    const std::size_t tras = p + 1 + nombre.size();
    if (tras < u.size() && (u[tras] == '>' || static_cast<unsigned char>(u[tras]) <= ' ')) return p;
  }
  return std::string::npos;
}

// Removes empty elements, level by level. The name of the first tag decides which elements are
// kept at a level; each is cleaned inside first and dropped if nothing remains. "<doc><p>
// </p><p>Hola</p></doc>" becomes "<DOC><P>Hola</P></DOC>".
std::string Limpia(const std::string& texto, int nivel) {
  const std::size_t lt = texto.find('<');
  // Text without tags ends the recursion. Below 32 levels it is returned trimmed but not cleaned,
  // which bounds the depth.
  if (lt == std::string::npos || nivel > 32) return Trim(texto);
  std::size_t fin = lt + 1;
  while (fin < texto.size() && texto[fin] != '>' && static_cast<unsigned char>(texto[fin]) > ' ') ++fin;
  const std::string nombre = UpperCase(texto.substr(lt + 1, fin - lt - 1));
  if (nombre.empty() || nombre[0] == '/') return Trim(texto);
  const std::string u = UpperCase(texto);
  const std::string cierre = "</" + nombre + ">";
  std::string r;
  std::size_t pos = 0;
  while (true) {
    const std::size_t a = BuscaApertura(u, nombre, pos);
    if (a == std::string::npos) break;
    const std::size_t gt = u.find('>', a);
    if (gt == std::string::npos) break;
    const std::size_t c = u.find(cierre, gt + 1);
    // An element that is never closed reaches to the end of the text; it gets its closing tag and
    // ends the loop.
    const std::size_t finInterior = c == std::string::npos ? texto.size() : c;
    const std::string interior = Limpia(texto.substr(gt + 1, finInterior - gt - 1), nivel + 1);
    if (!interior.empty()) r += u.substr(a, 1) + UpperCase(texto.substr(a + 1, gt - a)) + interior + cierre;
    if (c == std::string::npos) break;
    pos = c + cierre.size();
  }
  return r;
}

// Where the items of a block go on the canvas.
struct Destino {
  TCanvas& canvas;
  TVelorHTML& html;
  bool pdf;
  int arriba = 0, izquierda = 0;  // raster offsets
  // In PDF mode the offsets take no part. On a raster the left margin is taken off and the top one
  // added before scaling.
  int X(int v) const { return pdf ? EscalaPDF(v) : EscalaXY(v - izquierda); }
  int Y(int v) const { return pdf ? EscalaPDF(v) : EscalaXY(arriba + v); }
};

// The picture of a "G" item; none when its query has no reader or gives no
// bytes. A picture named that cannot be loaded raises EImagenXML.
std::optional<TPicture> LeeImagen(const TVelorHTML& html, const std::string& fuente) {
  // The component's picture folder; without one, the program's folder, where
  // the report markup's pictures are found too.
  const std::string dir = html.DirImagenes.empty() ? files::ProgramFolder() : html.DirImagenes;
  // Every failure inside leaves as EImagenXML, the type that DibujaGrupo logs as a picture. An
  // empty result is no error: the item is just not drawn.
  try {
    if (!fuente.empty() && fuente[0] == '#') {
      if (!html.OnLeeGrafico) return std::nullopt;
      std::string bytes;
      html.OnLeeGrafico(fuente, bytes);
      if (bytes.empty()) return std::nullopt;
      return TPicture::LoadJPEG(bytes);
    }
    // Picture names come from stored texts: a bare name in that folder,
    // never a path.
    const std::string n = Trim(fuente);
    if (dir.empty() || n.empty() || n[0] == '.' || n.find_first_of("/\\:") != std::string::npos)
      throw Exception("nombre de imagen no admitido: " + n);
    const std::string ruta = files::FindIgnoreCase(dir, n);
    if (ruta.empty()) throw Exception("no existe la imagen " + n);
    // A name that contains ".jpg" is loaded as JPEG, all others as BMP.
    return LowerCase(n).find(".jpg") != std::string::npos ? TPicture::LoadFromFile(ruta, TPictureKind::JPEG)
                                                           : TPicture::LoadFromFile(ruta, TPictureKind::BMP);
  } catch (const std::exception& e) {
    throw EImagenXML(e.what());
  }
}

void DibujaItem(const Destino& d, const std::string& item) {
  const std::string f1 = Rutinas::Extrae(item, 1, '|');
  const std::size_t eq = f1.find('=');
  // The character after "=" is the item's type. Items without one, or with a type not handled
  // below, draw nothing.
  if (eq == std::string::npos || eq + 1 >= f1.size()) return;
  const char tipo = f1[eq + 1];
  const Posicion p = LeePosicion(item);
  TCanvas& c = d.canvas;
  if (tipo == 'G') {
    const std::optional<TPicture> pic = LeeImagen(d.html, Rutinas::Extrae(item, 3, '|'));
    if (!pic) return;
    if (d.pdf)
      c.StretchDraw({EscalaPDF(p.X), EscalaPDF(p.Y), EscalaPDF(p.X + p.W), EscalaPDF(p.Y + p.H)}, *pic);
    else
      c.StretchDraw({d.X(p.X), d.Y(p.Y), d.X(p.X + p.W), EscalaXY(p.Y + p.H + d.arriba)}, *pic);
  } else if (tipo == 'r') {
    // Position and width are scaled, but the height is used as written less one: H 3 ends 2 canvas
    // units below the top.
    c.Brush().Color = clBlack;
    c.Brush().Style = bsSolid;
    if (d.pdf)
      c.Rectangle(EscalaPDF(p.X), EscalaPDF(p.Y), EscalaPDF(p.X) + EscalaPDF(p.W), EscalaPDF(p.Y) + p.H - 1);
    else
      c.Rectangle(d.X(p.X), d.arriba + EscalaXY(p.Y), d.X(p.X) + EscalaXY(p.W), d.arriba + EscalaXY(p.Y) + p.H - 1);
    c.Brush().Color = clWhite;
  } else if (tipo == '*') {
    // The search starts at "=", and the rich text is everything after that "#", up to the end of
    // the item.
    const std::size_t a = item.find('#', item.find('='));
    if (a == std::string::npos) return;
    try {
      TXmlDocumento doc(item.substr(a + 1), false);
      EstilosBloqueXML(doc.Estilos);
      doc.DirImagenes = d.html.DirImagenes;
      if (d.pdf) {
        doc.Formatea(c, EscalaPDF(p.W), false);
        doc.Suma(EscalaPDF(p.X), EscalaPDF(p.Y));
      } else {
        doc.Formatea(c, EscalaXY(p.W), true);
        doc.Suma(d.X(p.X), d.arriba + EscalaXY(p.Y));
      }
      doc.Paint(c, !d.pdf);
    } catch (const std::exception& e) {
      // Any failure of the text, a picture inside it included, is turned into ETextoXML so that it
      // is logged as a text.
      throw ETextoXML(e.what());
    }
  }
}

// One group: a picture that cannot be loaded or a rich text that does not
// read is logged and ends the drawing; the page would go out without it.
void DibujaGrupo(const Destino& d, const std::string& texto) {
  for (const std::string& item : Items(texto)) {
    try {
      DibujaItem(d, item);
    } catch (const ETextoXML& e) {
      RegLOG().Registra(std::string("XML: texto que no se lee (") + e.what() + "): " + item.substr(0, 80));
      throw;
    } catch (const EImagenXML& e) {
      RegLOG().Registra(std::string("XML: imagen que no se carga (") + e.what() + "): " + item.substr(0, 80));
      throw;
    }
  }
}

}  // namespace

// The lower edge of the lowest item: y 30 with h 20 gives 50. Empty text gives 0.
int XmlAlturaMaxima(const std::string& texto) {
  int m = 0;
  for (const std::string& item : Items(texto)) {
    const Posicion p = LeePosicion(item);
    m = std::max(m, p.Y + p.H);
  }
  return m;
}

std::string xmlSumata(const std::string& texto, const std::string& prefijo, int dy) {
  std::string r;
  for (const std::string& item : Items(texto)) {
    const Posicion p = LeePosicion(item);
    std::size_t segunda = item.find('|');
    // Finds the second "|"; what follows it is copied untouched. Only y changes: with dy 4,
    // "5,10,100,3" becomes "5,14,100,3". A y that is not a number counts as 0.
    if (segunda != std::string::npos) segunda = item.find('|', segunda + 1);
    r += prefijo + Rutinas::Extrae(item, 1, '|') + "|" + p.x + "," + std::to_string(p.Y + dy) + "," + p.w + "," +
         p.h + "|" + (segunda == std::string::npos ? "" : item.substr(segunda + 1)) + "\r\n";
  }
  return r;
}

int Inicial(const std::string& texto) {
  const std::vector<std::string> items = Items(texto);
  if (items.empty()) return 10000;
  bool ok = false;
  // Takes the first item as written, blank or not, and not the one with the smallest y.
  const int y = Numero(LeePosicion(items.front()).y, &ok);
  return ok ? y : 10000;
}

std::string LimpiaTexto(const std::string& texto) { return Limpia(texto, 0); }

std::string AjustaCabecera(const std::string& texto, int t) {
  const std::vector<std::string> items = Items(texto);
  // A header that starts no more than 5 units above t stays as it is. One that starts higher is
  // rebuilt from its non-empty rich texts alone, stacked 20 apart: with t 100, a header starting
  // at 90 gets lines at 102 and 122. Its pictures and rectangles are left out.
  if (InicialNoBlanco(items) >= t - 5) return texto;
  std::string r;
  int y = t + 2;
  for (const std::string& item : items) {
    const std::string f1 = Rutinas::Extrae(item, 1, '|');
    if (f1.find("=*") == std::string::npos) continue;
    const std::string limpio = LimpiaTexto(EntreAlmohadillas(item));
    if (limpio.empty()) continue;
    const Posicion p = LeePosicion(item);
    if (!r.empty()) r += '\xFE';
    r += f1.substr(0, f1.find('=')) + "=*,0|" + p.x + "," + std::to_string(y) + "," + p.w + ",20||0|#" + limpio;
    y += 20;
  }
  return r;
}

void DibujaBloqueXML(TVelorHTML& html, TCanvas& canvas, const tHTMLParrafo& bloque, int arriba) {
  TStringList claves;
  claves.SetText(bloque.TextoXML);
  const bool pdf = html.ModoPDF;
  Destino d{canvas, html, pdf, html.Margenes.Top, html.Margenes.Left};
  // The items change the brush and the font, so both are kept here and put back after the last
  // group.
  const TBrush brocha = canvas.Brush();
  const TFont fuente = canvas.Font();

  // t is compared with the y values of the items, so in PDF mode arriba is converted first.
  const int t = pdf ? rEscalaPDF(arriba) : arriba;
  const std::string cabecera = AjustaCabecera(claves.Values("cbt"), t);
  DibujaGrupo(d, cabecera);
  const int h = XmlAlturaMaxima(cabecera);

  std::string medio = claves.Values("mode");
  const int inicio = Inicial(medio);
  // The body must start at least 4 units below the header. With a header down to 150 and a body
  // from 120, every body item moves by 34 and the first one starts at 154.
  if (inicio < h + 4) medio = xmlSumata(medio, "", h - inicio + 4);
  DibujaGrupo(d, medio);

  // The results are drawn at their own coordinates, without a shift.
  DibujaGrupo(d, claves.Values("resulta"));

  const std::string pies = claves.Values("piet");
  const int pie = Numero(claves.Values("pie"));
  const int largo = pdf || html.LargoXML <= 0 ? 1200 : std::min(1200, html.LargoXML);
  // Sets the foot from the bottom up, so that its lowest edge lies pie units above largo: with
  // 1200, a pie of 40 and a foot 100 high, the shift is 1060 and the foot ends at 1160.
  DibujaGrupo(d, xmlSumata(pies, "", largo - pie - XmlAlturaMaxima(pies)));

  canvas.Brush() = brocha;
  canvas.Font() = fuente;
}
