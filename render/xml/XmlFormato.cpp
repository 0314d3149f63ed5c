// Styling, laying out and painting the runs of a rich-text document.
#include <algorithm>

#include "foundation/Enteros.h"
#include "foundation/Log.h"
#include "platform/base/Files.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"
#include "render/barcode/Barcode.h"
#include "render/xml/XmlDocumento.h"

namespace {

// Bound for style numbers; Escala at this value gives 256723, which still leaves room for adding
// widths in an int.
constexpr int kMaxValor = 100000;

// A style parameter's number: an integer, bounded; anything else is 0.
int Numero(const std::string& s, bool* valido = nullptr) {
  return static_cast<int>(enteros::LeeAcotado(s, kMaxValor, valido));
}

bool EsCodabar(const TFont& f) { return SameText(f.Name, "CODABAR"); }

// Blanks, tabs and line ends all separate words.
std::string Blancos(std::string t) {
  // The length stays the same and runs of blanks are not collapsed, so Palabras can move the pen
  // once for each of them.
  for (char& ch : t)
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
  return t;
}

}  // namespace

int TXmlDocumento::EscalaEstilo(int v, bool raster) const {
  // The unit depends on the canvas: without raster 818 units become 2100, on a raster canvas the
  // caller's Escalador decides, or the value passes unchanged.
  if (!raster) return Escala(v);
  return Escalador ? Escalador(v) : v;
}

bool TXmlDocumento::TrataEstilo(TXmlElemento& e, TFont& fuente, bool raster) {
  // The style values are members that each call overwrites, including calls made for children. A
  // caller must copy W, L, R and B to locals before it styles or lays out another element.
  EsGrafico = false;
  W = H = R = L = B = 0;
  const std::string estilo = Estilos.Values(e.Nombre);
  const std::size_t barra = estilo.find('|');
  bool salto = false;
  // Letters up to the first bar are flags, and what follows are parameters with a key letter each.
  // The same letter differs by place: B as a flag is bold, as a parameter it is extra line height.
  // Without a bar the whole style is flags.
  for (char ch : estilo.substr(0, barra)) {
    switch (ch) {
      case 'G': EsGrafico = true; break;
      case 'N': salto = true; break;
      case 'B': fuente.Style |= fsBold; break;
      case 'U': fuente.Style |= fsUnderline; break;
      case 'I': fuente.Style |= fsItalic; break;
      case '*':
        // An element is styled more than once, for instance when its parent probes the first child
        // and again when it is laid out. The flag stops a second bullet from being put in front.
        if (!e.Vineta) {
          // The blanks around the bullet make Palabras cut it into a run of its own, which is what
          // Paint looks for when it lowers the sign.
          e.Texto = " \xBA " + e.Texto;
          e.Vineta = true;
        }
        break;
      default: break;
    }
  }
  if (barra != std::string::npos) {
    std::size_t i = barra + 1;
    while (i <= estilo.size()) {
      std::size_t fin = estilo.find('|', i);
      if (fin == std::string::npos) fin = estilo.size();
      const std::string p = estilo.substr(i, fin - i);
      i = fin + 1;
      if (p.empty()) continue;
      std::string v = p.substr(1);
      // "$w" means the value of the element's attribute w. With the style "W$w" and an attribute
      // w=409, n is 409 and W becomes 1050 on a canvas that is not raster.
      if (!v.empty() && v[0] == '$') v = e.Atributos.Values(v.substr(1));
      bool ok = false;
      const int n = Numero(v, &ok);
      switch (p[0]) {
        case 'B': B = n; break;
        case 'C':
          // Only a valid number changes the colour, so an element without the attribute keeps the
          // inherited one instead of turning to colour 0.
          if (ok) fuente.Color = n;
          break;
        case 'F':
          if (!Trim(v).empty()) fuente.Name = Trim(v);
          break;
        case 'H': H = EscalaEstilo(n, raster); break;
        case 'L': L = n; break;
        case 'R': R = n; break;
        case 'S': {
          const std::string t = Trim(v);
          // Sizes are written in half points: 24 gives 12. With a leading sign the half is added
          // to the inherited size, so n = -6 takes 10 down to 7.
          const int medio = n / 2;
          const int talla = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? fuente.Size + medio : medio;
          fuente.Size = std::clamp(talla, 1, 200);  // absurd sizes stay drawable
          break;
        }
        case 'W': W = EscalaEstilo(n, raster); break;
        default: break;
      }
    }
  }
  // The resolved font is kept in the element because measuring and painting read it from there.
  // The same font also goes back through the reference, and the layout methods hand it to the
  // children.
  e.Fuente = fuente;
  return salto;
}

char TXmlDocumento::LetrasAlinea(const TXmlElemento& e) const {
  const std::string estilo = Estilos.Values(e.Nombre);
  // Only the flags are searched, so a parameter such as "R8" does not count as right alignment.
  // When both letters are present, C wins.
  const std::string letras = estilo.substr(0, estilo.find('|'));
  if (letras.find('C') != std::string::npos) return 'C';
  if (letras.find('R') != std::string::npos) return 'R';
  return 0;
}

bool TXmlDocumento::Grafico(const std::string& nombre, int& w, int& h) const {
  // Pictures come from stored texts: only a bare file name, found in the
  // site's picture folder, is read.
  const std::string n = Trim(nombre);
  if (DirImagenes.empty() || n.empty() || n[0] == '.' || n.find_first_of("/\\:") != std::string::npos) return false;
  const std::string ruta = files::FindIgnoreCase(DirImagenes, n);
  if (ruta.empty() || !files::FileExists(ruta)) return false;
  const std::string bytes = files::ReadWhole(ruta);
  const std::string lower = LowerCase(n);
  // The kind is taken from the name, not from the bytes, and a name with neither ending is read as
  // BMP. Paint makes the same choice again, so the two must be changed together.
  const TPictureKind kind = lower.find(".jpg") != std::string::npos ? TPictureKind::JPEG
                            : lower.find(".gif") != std::string::npos ? TPictureKind::GIF
                                                                       : TPictureKind::BMP;
  return PictureSize(bytes, kind, w, h);
}

int TXmlDocumento::AnchoRun(TCanvas& c, const TXmlElemento& e, const std::string& t) {
  // A barcode's width comes from the barcode itself. Paint sets the same type and height, so what
  // is measured here is what gets drawn.
  if (EsCodabar(e.Fuente)) {
    TBarcode cb;
    cb.Tipo = cbCODABAR;
    cb.SetAlto(30);
    cb.SetTexto(t);
    return cb.GetAncho();
  }
  c.Font() = e.Fuente;
  return c.TextWidth(t);
}

void TXmlDocumento::AgregaRun(Flujo& f, const TXmlElemento& e, std::string t, int ancho, int alto, bool blanco) {
  // The limit stops the whole layout with an exception; runs added before it stay in the list.
  if (lineas_.size() >= kMaxLineas) throw Exception("XML: demasiado texto para un bloque");
  TXMlLinea r;
  r.Linea = f.linea;
  r.X = f.x;
  r.Y = f.y;
  r.Ancho = ancho;
  r.Alto = alto;
  // The run points into the element tree, so it is valid only as long as the tree is. The pen and
  // the line height are not moved here; that is left to the caller.
  r.Elemento = &e;
  r.Blanco = blanco;
  r.Texto = std::move(t);
  lineas_.push_back(std::move(r));
}

void TXmlDocumento::Alinea(std::size_t desde, int limite, char alinea) {
  if (desde >= lineas_.size() || (alinea != 'C' && alinea != 'R')) return;
  // All runs from `desde` to the end of the list move together, so they must belong to one line.
  // With a limit of 1000 and a right edge of 700, 'C' moves them by 150 and 'R' by 300. A line
  // that is already full or too long stays where it is.
  int fin = lineas_[desde].X;
  for (std::size_t i = desde; i < lineas_.size(); ++i) fin = std::max(fin, lineas_[i].X + lineas_[i].Ancho);
  int resto = limite - fin;
  if (resto <= 0) return;
  if (alinea == 'C') resto /= 2;
  for (std::size_t i = desde; i < lineas_.size(); ++i) lineas_[i].X += resto;
}

void TXmlDocumento::NuevaLinea(TCanvas& c, Flujo& f, bool justifica, char alinea, int extra) {
  // A line with a single run has no gap to stretch, so it goes to Alinea, which leaves it alone
  // when no alignment letter is given.
  if (justifica && f.inicio + 1 < lineas_.size()) {
    // The space left is spread over the gaps that follow a blank, in steps
    // of 1/256 of a unit, so that the line ends at its right limit.
    const TXMlLinea& ultima = lineas_.back();
    const long long resto = static_cast<long long>(f.c) - (ultima.X + ultima.Ancho);
    long long huecos = 0;
    // The last run is left out of the count, because a blank after it is at the line end and not a
    // gap.
    for (std::size_t i = f.inicio; i + 1 < lineas_.size(); ++i) huecos += lineas_[i].Blanco ? 1 : 0;
    if (resto > 0 && huecos > 0) {
      long long hechos = 0;
      for (std::size_t i = f.inicio; i < lineas_.size(); ++i) {
        // Each shift is worked out from the total, so rounding does not build up. With 10 units
        // over 3 gaps the runs move by 0, 3, 6 and 10, and the last one ends exactly at the limit.
        lineas_[i].X += static_cast<int>(resto * 256 * hechos / huecos / 256);
        if (lineas_[i].Blanco) ++hechos;
      }
    }
  } else {
    Alinea(f.inicio, f.c, alinea);
  }
  f.x = f.a;
  f.y += f.alto;
  // A negative `extra` opens the next line with no height, for a picture or nested block that sets
  // its own. Otherwise the height is measured in the canvas font, which the caller must have
  // selected.
  f.alto = extra < 0 ? 0 : c.TextHeight("a") + extra;
  ++f.linea;
  f.inicio = lineas_.size();
}

void TXmlDocumento::Palabras(TCanvas& c, const TXmlElemento& e, Flujo& f, int extra) {
  const std::string texto = Blancos(e.Texto);
  if (texto.empty()) return;
  c.Font() = e.Fuente;
  const int blanco = c.TextWidth(" ");
  const int altoA = c.TextHeight("A");
  std::size_t i = 0;
  // A leading blank moves the pen without making a run, which keeps the space between this text
  // and the element before it.
  if (texto[0] == ' ') {
    f.x += blanco;
    i = 1;
  }
  while (i <= texto.size()) {
    std::size_t fin = texto.find(' ', i);
    const bool sigue = fin != std::string::npos;
    if (!sigue) fin = texto.size();
    const std::string palabra = texto.substr(i, fin - i);
    i = fin + 1;
    if (palabra.empty()) {
      // An empty word means another blank in a row, and each one widens the space by one blank.
      if (sigue) f.x += blanco;
      continue;
    }
    const int w = AnchoRun(c, e, palabra);
    // The line breaks only if the pen has left its start. A word wider than the line therefore
    // stays whole on a line of its own and runs over the limit. Lines broken here are justified;
    // the last line of the text is not, since it never passes through this call.
    if (f.x + w > f.c && f.x > f.a) {
      NuevaLinea(c, f, true, 0, extra);
      c.Font() = e.Fuente;
    }
    // A word counts as followed by a gap only if a blank ended it. A word cut off by the end of
    // the element stays joined to what comes next, such as a comma after a bold word.
    AgregaRun(f, e, palabra, w, altoA, sigue);
    f.x += w + (sigue ? blanco : 0);
  }
}

void TXmlDocumento::CompruebaJ(TCanvas& c, TXmlElemento& e, Flujo& f, bool raster, const TFont& padre) {
  TFont fuente = padre;
  const bool salto = TrataEstilo(e, fuente, raster);
  // Saved now, because styling the first child below overwrites the members.
  const int l = L, r = R, b = B;
  f.x += l;
  if (!e.Texto.empty()) {
    c.Font() = e.Fuente;
    f.alto = std::max(f.alto, c.TextHeight("a") + b);
  }
  Palabras(c, e, f, b);
  if (!e.Hijos.empty()) {
    TXmlElemento& primero = *e.Hijos.front();
    const char alinea = LetrasAlinea(primero);
    // The first child is styled on a copy of the font just to learn its W, which picks the layout:
    // 0 means children flow in the line, anything else means columns.
    TFont prueba = fuente;
    TrataEstilo(primero, prueba, raster);
    if (W == 0) {
      const int a = f.a;
      // Lines that wrap inside the children start at the indent; the old start is put back after
      // them.
      f.a = a + l;
      if (alinea == 0) {
        for (auto& h : e.Hijos) CompruebaJ(c, *h, f, raster, fuente);
      } else {
        const std::size_t desde = f.inicio;
        for (std::size_t k = 0; k < e.Hijos.size(); ++k)
          Comprueba(c, *e.Hijos[k], f, raster, fuente, alinea, false,
                    k + 1 < e.Hijos.size() ? e.Hijos[k + 1].get() : nullptr);
        // Lines completed on the way were aligned by NuevaLinea, so only the line still open is
        // left to move.
        Alinea(std::max(desde, f.inicio), f.c, alinea);
      }
      f.a = a;
    } else {
      // Columns side by side from the current x, each as wide as its W.
      int columna = f.x;
      const int y0 = f.y;
      int fondo = y0 + f.alto;
      int linea = f.linea;
      for (auto& h : e.Hijos) {
        TFont fh = fuente;
        TrataEstilo(*h, fh, raster);
        // A child without a width of its own takes the parent's right limit as its width. W and R
        // are read before the child is laid out, since that overwrites them.
        const int ancho = W > 0 ? W : f.c;
        const int gap = R;
        Flujo col;
        // Each column has its own flow with the same top. With W 1050 and R 8, columns that begin
        // at 0 are followed by others at 1058 and 2116.
        col.a = col.x = columna;
        col.c = columna + ancho;
        col.y = y0;
        col.linea = f.linea;
        col.inicio = lineas_.size();
        if (alinea == 0)
          CompruebaJ(c, *h, col, raster, fuente);
        else
          Comprueba(c, *h, col, raster, fuente, alinea, false, nullptr);
        fondo = std::max(fondo, col.y + col.alto);
        linea = std::max(linea, col.linea);
        // The sum is made in 64 bits and capped, so a long row of wide columns cannot overflow x.
        columna = static_cast<int>(std::min<long long>(static_cast<long long>(columna) + ancho + gap, 1 << 28));
      }
      f.x = columna;
      // The row becomes one tall line: y stays at the top and the height is that of the deepest
      // column, so the next line break goes below all of them.
      f.alto = fondo - y0;
      f.linea = linea;
    }
  }
  f.x += r;
  if (salto) {
    // The line is closed without NuevaLinea's stretching, so the end of a paragraph is not
    // justified.
    f.x = f.a;
    f.y += f.alto;
    f.alto = 0;
    ++f.linea;
    f.inicio = lineas_.size();
  }
}

void TXmlDocumento::Comprueba(TCanvas& c, TXmlElemento& e, Flujo& f, bool raster, const TFont& padre, char alinea,
                              bool raiz, const TXmlElemento* siguiente) {
  TFont fuente = padre;
  const bool salto = TrataEstilo(e, fuente, raster);
  int w = W;
  const int l = L, r = R, b = B;
  if (EsGrafico) {
    int pw = 10, ph = 7;  // a picture that cannot be read
    // The size is set again after a failure, because the reading may have changed it before it
    // gave up.
    if (!Grafico(e.Texto, pw, ph)) pw = 10, ph = 7;
    if (f.x + pw > f.c && f.x > f.a) NuevaLinea(c, f, false, alinea, -1);
    // The run's text is the file name, from which Paint loads the picture.
    AgregaRun(f, e, Trim(e.Texto), pw, ph, false);
    lineas_.back().Grafico = true;
    f.alto = std::max(f.alto, ph + b);
    f.x += pw;
    // A negative width skips both branches below, so the file name is not also laid out as text.
    w = -1;
  }
  if (w == 0 || (raiz && w >= 0)) {
    std::string resto = Blancos(e.Texto);
    c.Font() = e.Fuente;
    if (!resto.empty()) f.alto = std::max(f.alto, c.TextHeight("a") + b);
    const int altoA = c.TextHeight("A");
    while (!Trim(resto).empty()) {
      std::string parte;
      c.Font() = e.Fuente;
      if (!Cabe(resto, f.c - f.x, parte, c)) {
        // First the piece is tried again on a fresh line. At a line start it is cut by letters
        // instead, and since each cut takes at least one letter the loop ends.
        if (f.x > f.a) {
          NuevaLinea(c, f, false, alinea, b);
          resto = TrimLeft(resto);
          continue;
        }
        // A word wider than the whole line: as many of its letters as fit
        // (one at least) go on the line, the rest on the next.
        std::size_t n = 1;
        while (n < resto.size() && resto[n] != ' ' && c.TextWidth(resto.substr(0, n + 1)) <= f.c - f.x) ++n;
        parte = resto.substr(0, n);
        resto.erase(0, n);
      }
      const int ancho = AnchoRun(c, e, parte);
      AgregaRun(f, e, parte, ancho, altoA, false);
      f.x += ancho;
      if (!Trim(resto).empty()) {
        NuevaLinea(c, f, false, alinea, b);
        resto = TrimLeft(resto);
      }
    }
    const int a = f.a;
    f.a = a + l;
    for (std::size_t k = 0; k < e.Hijos.size(); ++k)
      Comprueba(c, *e.Hijos[k], f, raster, fuente, alinea, false,
                k + 1 < e.Hijos.size() ? e.Hijos[k + 1].get() : nullptr);
    f.a = a;
  } else if (w > 0) {
    if (f.x + w > f.c && f.x > f.a) NuevaLinea(c, f, false, alinea, -1);
    const std::size_t desde = lineas_.size();
    // Formatea appends the block's runs as if it stood at (0, 0), so only the runs added since
    // `desde` are moved to the pen. The block starts from Formatea's own base font and does not
    // inherit the parent's.
    const int alto = Formatea(c, w, raster, &e);
    for (std::size_t i = desde; i < lineas_.size(); ++i) {
      lineas_[i].X += f.x;
      lineas_[i].Y += f.y;
    }
    f.alto = std::max(f.alto, alto + b);
    f.x += w;
  }
  f.x += r;
  if (salto) {
    if (!e.Hijos.empty()) Alinea(f.inicio, f.c, LetrasAlinea(*e.Hijos.front()));
    // When loose text follows directly, the break is left out and that text continues on the same
    // line. Columns pass no next element, so there the break is made.
    if (!siguiente || siguiente->Nombre != "#PCDATA") {
      f.x = f.a;
      f.y += f.alto;
      f.alto = 0;
      ++f.linea;
      f.inicio = lineas_.size();
    }
  }
}

bool TXmlDocumento::Cabe(std::string& texto, int ancho, std::string& parte, TCanvas& canvas) {
  if (canvas.TextWidth(texto) <= ancho) {
    parte = texto;
    texto.clear();
    return true;
  }
  std::size_t mejor = std::string::npos;
  for (std::size_t p = texto.find(' '); p != std::string::npos; p = texto.find(' ', p + 1)) {
    // A blank at the very start would give an empty part, so it is passed over.
    if (p == 0) continue;
    if (canvas.TextWidth(texto.substr(0, p)) > ancho) break;
    mejor = p;
  }
  // On failure `texto` is left as it was, which Comprueba needs to cut the word by letters. Widths
  // are measured in the font already selected on the canvas.
  if (mejor == std::string::npos) return false;
  parte = texto.substr(0, mejor);
  // The blank at the break is dropped too: "uno dos tres" with room for "uno dos" leaves "tres".
  texto.erase(0, mejor + 1);
  return true;
}

int TXmlDocumento::Formatea(TCanvas& canvas, int ancho, bool raster, const TXmlElemento* elemento) {
  // Layout writes to the elements (font, bullet text), hence the cast. Existing runs are kept and
  // new ones are appended, which nested blocks rely on; a second call for the same root adds its
  // runs again.
  TXmlElemento* e = elemento ? const_cast<TXmlElemento*>(elemento) : raiz_.get();
  if (!e) return 0;
  const std::string estilo = Estilos.Values(e->Nombre);
  char alinea = 0;
  if (estilo.find('C') != std::string::npos) alinea = 'C';
  if (estilo.find('R') != std::string::npos) alinea = 'R';
  if (estilo.find('J') != std::string::npos) alinea = 'J';
  TFont fuente;
  fuente.Size = 10;
  fuente.Style = 0;
  int extra = 0;
  for (std::size_t p = estilo.find('|'); p != std::string::npos; p = estilo.find('|', p + 1)) {
    if (p + 1 >= estilo.size()) break;
    const std::size_t fin = estilo.find('|', p + 1);
    const std::string v = estilo.substr(p + 2, fin == std::string::npos ? std::string::npos : fin - p - 2);
    if (estilo[p + 1] == 'T') extra += Numero(v);
    if (estilo[p + 1] == 'F' && !Trim(v).empty()) fuente.Name = Trim(v);
  }
  Flujo f;
  f.c = ancho;
  f.inicio = lineas_.size();
  const std::size_t primero = lineas_.size();
  CompruebaJ(canvas, *e, f, raster, fuente);
  // Only the last line moves for a centred or right-aligned block.
  Alinea(f.inicio, ancho, alinea);
  // The last line is still open, so its height is added to y here, along with the sum of the T
  // parameters.
  const int alto = f.y + f.alto + extra;
  if (primero < lineas_.size()) lineas_[primero].AltoBloque = alto;
  return alto;
}

void TXmlDocumento::Suma(int dx, int dy) {
  for (TXMlLinea& r : lineas_) {
    // Moves are relative and add up, so a block laid out at (0, 0) should be moved to its place
    // once before painting.
    r.X += dx;
    r.Y += dy;
  }
}

void TXmlDocumento::Paint(TCanvas& canvas, bool raster) {
  // Copies, because the loop changes the canvas font and brush; both are put back at the end.
  const TFont fuente = canvas.Font();
  const TBrush brocha = canvas.Brush();
  for (TXMlLinea& r : lineas_) {
    if (r.Texto.empty()) continue;
    if (r.Grafico) {
      // Pictures are painted on a raster canvas only.
      if (!raster) continue;
      try {
        const std::string n = Trim(r.Texto);
        int w = 0, h = 0;
        // A picture that cannot be read leaves its small empty space from the layout, and one that
        // fails to load is logged while the other runs are still painted.
        if (!Grafico(n, w, h)) continue;
        const std::string lower = LowerCase(n);
        const TPictureKind kind = lower.find(".jpg") != std::string::npos ? TPictureKind::JPEG
                                  : lower.find(".gif") != std::string::npos ? TPictureKind::GIF
                                                                             : TPictureKind::BMP;
        const TPicture pic = TPicture::LoadFromFile(files::FindIgnoreCase(DirImagenes, n), kind);
        canvas.StretchDraw({r.X, r.Y, r.X + pic.Width(), r.Y + pic.Height()}, pic);
      } catch (const std::exception& ex) {
        RegLOG().Registra(std::string("XML: imagen ") + ex.what());
      }
      continue;
    }
    std::string t = r.Texto;
    // In a text a plain '<' would open a tag, so the sign 0xAC can be written in its place.
    std::replace(t.begin(), t.end(), '\xAC', '<');
    const TFont& f = r.Elemento->Fuente;
    if (EsCodabar(f)) {
      TBarcode cb;
      cb.Tipo = cbCODABAR;
      cb.SetAlto(30);
      cb.SetTexto(t);
      cb.Draw(canvas, r.X, r.Y);
      r.Ancho = cb.GetAncho();
      continue;
    }
    canvas.Font() = f;
    canvas.Brush().Style = bsClear;
    int y = r.Y;
    // The bullet sign is set high in its line, so it is lowered by half the font size: 17 units
    // for size 10 at 254 units per inch.
    if (t == "\xBA") y += static_cast<int>(f.Size * canvas.UnitsPerInch() / 72 / 2);
    canvas.TextOut(r.X, y, t);
    // After painting, the run holds the size really painted in place of the one from the layout.
    r.Ancho = canvas.TextWidth(t);
    r.Alto = canvas.TextHeight("A");
  }
  canvas.Font() = fuente;
  canvas.Brush() = brocha;
}
