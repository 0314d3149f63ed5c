// Drawing one laid-out line: rules, cell frames and fills, and the line byte
// code (text runs, colours, fonts, styles, pictures, links, fields, row
// breaks), with justification of re-wrapped cell rows.
#include <algorithm>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "render/CodigoLinea.h"
#include "render/ImagenMarkup.h"
#include "render/MarkupTablas.h"
#include "render/VelorHTML.h"

// Hands the line over to its component, which holds the fonts, names and pictures that drawing
// needs. A line with no component, or a component with no active canvas, draws nothing.
void tHTMLParrafo::Visualiza(const std::string* suma, int total, int mostrada, int arriba,
                             int izquierda) {
  if (!Html) return;
  TCanvas* c = Html->LienzoActivo();
  if (c) Html->DibujaLinea(*this, *c, suma, total, mostrada, arriba, izquierda);
}

// Looks the name up among loaded pictures, then among failed ones, and only then reads the file or
// the in-memory entry. The pointer returned points into Imagenes, so it must not outlive that
// entry.
const TPicture* TVelorHTML::Imagen(const std::string& nombre) {
  const auto it = Imagenes.find(nombre);
  if (it != Imagenes.end()) return &it->second;
  if (imagenesFallidas_.count(nombre)) return nullptr;
  const TFuenteImagen f = ResuelveImagen(nombre, DirImagenes, ModoPDF);
  try {
    // Thrown inside the try so that a name without a picture extension ends in the same handler as
    // an unreadable file or bytes that do not decode.
    if (!f.valida) throw Exception("nombre sin extensión de imagen"_w);
    if (!f.numero && f.tipo == TPictureKind::GIF) RegLOG().Registra("Grafico: " + f.fichero);
    const auto bytes = LeeBytesImagen(f);
    if (!bytes) throw Exception("no se puede leer");
    TPicture pic = TPicture::Load(*bytes, f.tipo);
    return &Imagenes.emplace(nombre, std::move(pic)).first->second;
  } catch (const std::exception& e) {
    // Remembering the failure stops each later drawing of the same name from reading the file and
    // filling the log again.
    imagenesFallidas_.insert(nombre);
    RegLOG().Registra("Imagen no dibujada: " + nombre + ": " + e.what());
    return nullptr;
  }
}

// A run justified to a target width: the gap goes to the blanks after the
// leading ones, the first gap mod count of them one unit more.
void TVelorHTML::DibujaTexto(TCanvas& c, int x, int y, const std::string& run, int objetivo) {
  const int gap = objetivo - c.TextWidth(run);
  // The leading blanks are not stretched: the first word is cut from position 0, so it carries
  // them at their natural width.
  const std::size_t inicio = run.find_first_not_of(' ');
  int puntos = 0;
  if (inicio != std::string::npos)
    for (std::size_t i = inicio; i < run.size(); ++i) puntos += run[i] == ' ' ? 1 : 0;
  // Without a positive target, spare width or a blank to widen, the run goes out as it is. This
  // also keeps the divisions by puntos below from dividing by zero.
  if (objetivo <= 0 || gap <= 0 || puntos == 0) {
    c.TextOut(x, y, run);
    return;
  }
  const double blanco = c.TextWidthF(" ");
  // The position is kept as a fraction and cut to a whole unit only when a word is drawn, so
  // rounding errors do not add up along the row.
  double xx = x;
  int punto = 0;
  std::size_t desde = 0, i = inicio;
  while (desde < run.size()) {
    const std::size_t fin = std::min(run.find(' ', i), run.size());
    const std::string palabra = run.substr(desde, fin - desde);
    if (!palabra.empty()) c.TextOut(static_cast<int>(xx), y, palabra);
    xx += c.TextWidthF(palabra);
    if (fin >= run.size()) break;
    // With a gap of 7 over 3 blanks, 7 / 3 gives 2 to each and 7 % 3 gives 1 more to the first, so
    // they grow by 3, 2 and 2.
    xx += blanco + gap / puntos + (punto < gap % puntos ? 1 : 0);
    ++punto;
    desde = i = fin + 1;
  }
}

// Hidden lines and rules return early. Otherwise the frame comes first and then the byte code is
// walked from left to right, with x, y, the font and the brush as running state. Frame, text and
// pictures need Paginas of at least 1, but x, row heights and link calls are worked out without
// it.
void TVelorHTML::DibujaLinea(tHTMLParrafo& p, TCanvas& c, const std::string* suma, int total,
                             int mostrada, int arriba, int izquierda) {
  if (p.Alineacion == markup::kOculta) return;
  const bool pdf = ModoPDF;
  TFont& f = c.Font();
  TBrush& br = c.Brush();
  TPen& pen = c.Pen();
  if (p.Marcas & kMarcaRegla) {
    br.Color = MezclaColor(p.ColorBorde, clWhite, 10);
    br.Style = bsSolid;
    pen.Color = p.ColorBorde;
    // The pen grows with the rule and is never 0: a height of 12 gives 12 / 5 + 1 = 3.
    pen.Width = p.Alto / 5 + 1;
    pen.Style = pdf ? psSolid : psInsideFrame;
    // A negative width means the width of the box. The reader stores -1 for a rule inside a table,
    // where the width of the cell is not yet known.
    const int w = p.Ancho < 0 ? p.CajaAncho : p.Ancho;
    c.Rectangle(izquierda + p.X, arriba + p.Y, izquierda + p.X + w, arriba + p.Y + p.Alto);
    return;
  }
  const bool tabla = p.Marcas & kMarcaTabla;
  // The box of a table line is relative to the line's own position, while other lines hold theirs
  // relative to the origin passed in.
  const int bx = p.CajaX + (tabla ? p.X : 0), by = p.CajaY + (tabla ? p.Y : 0);
  const int bw = p.CajaAncho, bh = p.CajaAlto;
  int tam = std::clamp(p.TamanoBase, 0, 7);
  bool pequena = false;
  int desp = 0;
  // The canvas is shared by all lines, so font and pen are set afresh here. Otherwise a line would
  // start with whatever style the one before it left behind.
  f.Style = 0;
  f.Size = LeeFuente(tam);
  f.Color = clBlack;
  f.Name = Nombres.empty() ? FuenteVariable : Nombres[0];
  pen.Color = clBlack;
  pen.Style = psSolid;
  pen.Width = 1;
  // The PDF canvas draws text without a white cell behind it, so that pages
  // drawn over a background keep it.
  auto ponFondo = [&](TColor color) {
    br.Color = color;
    br.Style = pdf && color == clWhite ? bsClear : bsSolid;
  };
  ponFondo(clWhite);
  int x = izquierda + p.X, y = arriba + p.Y;
  const int xInicio = x;
  // The reader opens cells with a border of 255, which counts as no frame here, as do negative
  // values.
  const int b = p.Borde == 255 ? 0 : std::max(p.Borde, 0);
  if (b > 0 && Paginas >= 1) {
    pen.Width = b;
    pen.Color = p.ColorBorde < 0 ? clBlack : p.ColorBorde;
    // The clear brush keeps the frame from painting over what lies inside it, and ponFondo puts
    // the brush back afterwards. The rectangle is moved out by half the pen: with b = 3 it starts
    // 1 before the box.
    br.Style = bsClear;
    c.Rectangle(izquierda + bx - b / 2, arriba + by - b / 2, izquierda + bx + bw + b - b / 2,
                arriba + by + bh + b - b / 2);
    ponFondo(clWhite);
    pen.Width = 1;
  }
  int altoFila = 0;
  bool dibujado = false;
  const std::string& s = p.Contenido;
  auto enlace = [&p](int ex, int ey, int tipo, int pagina, int indice, int alto) {
    if (p.OnEnlace) p.OnEnlace(ex, ey, tipo, pagina, indice, alto);
  };
  // Draws one run and moves x past it. `siguiente` is the position in the byte code just after the
  // run, which EsFila needs to tell whether the run closes a row and may be justified.
  auto dibujaRun = [&](std::string run, std::size_t siguiente) {
    if (suma && run.size() > 5) {
      const std::size_t at = run.find("{SUMA}");
      if (at != std::string::npos) {
        // A sum that starts with '#' or '-' drops the whole run, label included, not just the
        // marker. With "1,250.00" the run "Suma: {SUMA}" becomes "Suma: 1,250.00"; with "-"
        // nothing of it is left but a blank on the PDF canvas.
        if (!suma->empty() && ((*suma)[0] == '#' || (*suma)[0] == '-'))
          run = pdf ? " " : "";
        else
          run = StringReplace(run, "{SUMA}", *suma, rfReplaceAll);
      }
    }
    if (run.empty()) return;
    altoFila = std::max(altoFila, PonMargen(c.TextHeight("H")));
    if (Paginas >= 1) {
      // The target is what remains of the row: with AnchoFijo 300 and x already 40 past the start,
      // the run is spread over 260.
      if (p.Alineacion == markup::kJustifica && p.AnchoFijo > 0 && codigo::EsFila(s, siguiente))
        DibujaTexto(c, x, y + desp, run, p.AnchoFijo - (x - xInicio));
      else
        c.TextOut(x, y + desp, run);
    }
    x += c.TextWidth(run);
    // The blank every line starts with does not count as drawn, so that a
    // cell's background still fills its box.
    if (run.find_first_not_of(' ') != std::string::npos) dibujado = true;
  };
  // Works from both tam and pequena, so a size change inside raised or lowered text stays small. A
  // size of 12 becomes 12 * 60 / 100 = 7.
  auto ponTamano = [&] {
    const int size = LeeFuente(tam);
    f.Size = pequena ? size * 60 / 100 : size;
  };
  // A field's text (page number, total, variable) opens the run that
  // follows it; the next code byte or the line's end draws what is held.
  std::string campo;
  auto sueltaCampo = [&](std::size_t siguiente) {
    if (campo.empty()) return;
    std::string run;
    // The swap empties campo before drawing, so a field is drawn only once.
    run.swap(campo);
    dibujaRun(std::move(run), siguiente);
  };
  if (s.size() > 1) {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t inicio = pos;
      const codigo::TPieza pz = codigo::Siguiente(s, pos);
      if (pz.tipo == codigo::Pieza::Fin) {
        sueltaCampo(inicio);
        break;
      }
      if (pz.tipo == codigo::Pieza::Texto) {
        // Field and text are joined into one run so that they are measured and justified together.
        std::string run = campo + pz.texto;
        campo.clear();
        dibujaRun(std::move(run), pos);
        continue;
      }
      // Must come before the switch: the held field belongs to the font, colour and position in
      // force before this code.
      sueltaCampo(inicio);
      switch (pz.codigo) {
        case 16:
          x = xInicio;
          y += altoFila;
          altoFila = 0;
          break;
        case 1:
          if (pz.sub == 1) {
            f.Color = pz.a;
          } else if (pz.sub == 2) {
            ponFondo(pz.a);
            pen.Color = pz.a;
            // The box is filled only while nothing visible has been drawn, as a later fill would
            // cover the text. White is left out on the PDF canvas so that a page background shows
            // through.
            if (!dibujado && bw > 0 && bh > 0 && !(pdf && pz.a == clWhite))
              c.FillRect({izquierda + bx + b / 2 + 1, arriba + by + b / 2 + 1,
                          izquierda + bx + bw - b / 2, arriba + by + bh - b / 2});
          }
          break;
        case 2:
          if (pz.sub == 1) {
            // Size 8 selects index 0, and other values are held to the range 0 to 7.
            tam = pz.a == 8 ? 0 : std::clamp(pz.a, 0, 7);
            ponTamano();
          } else if (pz.sub == 2) {
            if (pz.a >= 0 && pz.a < static_cast<int>(Nombres.size()))
              f.Name = Nombres[static_cast<size_t>(pz.a)];
          } else if (pz.sub == 3) {
            const int w = pz.b, h = pz.c;
            // Pictures of one unit or less on a side are not drawn; the reader starts from 1 by 1
            // when it cannot read a picture. The space is still taken below, so the rest of the
            // row keeps its place.
            if (w > 1 && h > 1 && Paginas >= 1 && pz.a >= 0 &&
                pz.a < static_cast<int>(Nombres.size()) && !Nombres[static_cast<size_t>(pz.a)].empty()) {
              if (const TPicture* pic = Imagen(Nombres[static_cast<size_t>(pz.a)])) {
                // A picture that fails to draw is logged and the rest of the line goes on.
                try {
                  c.StretchDraw(pdf ? TRect{x, y, x + w - 1, y + h - 1} : TRect{x, y, x + w, y + h},
                                *pic);
                } catch (const Exception& e) {
                  RegLOG().Registra("Imagen no dibujada: " + Nombres[static_cast<size_t>(pz.a)] +
                                    ": " + e.Message());
                }
              }
            }
            x += std::max(w, 0);
            altoFila = std::max(altoFila, h);
            dibujado = true;
          }
          break;
        // Sub-codes 21 to 25 switch something on and 31 to 35 switch the same thing off again; 20
        // clears the styles set by 21 to 23.
        case 3:
          switch (pz.sub) {
            case 20:
              f.Style = 0;
              break;
            case 21: f.Style |= fsBold; break;
            case 22: f.Style |= fsItalic; break;
            case 23: f.Style |= fsUnderline; break;
            case 31: f.Style &= ~static_cast<unsigned>(fsBold); break;
            case 32: f.Style &= ~static_cast<unsigned>(fsItalic); break;
            case 33: f.Style &= ~static_cast<unsigned>(fsUnderline); break;
            case 24:
            case 25:
              pequena = true;
              ponTamano();
              // Measured after ponTamano, because the shift depends on the height of the small
              // font. Code 24 moves the text down by almost that height, code 25 by 2.
              desp = pz.sub == 24 ? PonMargen(c.TextHeight("H") - 2) : 2;
              break;
            case 34:
            case 35:
              pequena = false;
              ponTamano();
              desp = 0;
              break;
            default: break;
          }
          break;
        case 4:
        case 6:
          enlace(x, y, pz.codigo == 4 ? 0 : 1, mostrada, pz.a, altoFila);
          break;
        case 5:
          enlace(x, y, 0, mostrada, -1, altoFila);
          break;
        case 10:
          if (pz.sub == 1) campo = IntToStr(mostrada);
          else if (pz.sub == 2) campo = IntToStr(total);
          else if (pz.sub == 9) campo = Variables.Values(pz.texto);
          else if (pz.sub == 10) {
            // The text has the form "name=value". Any earlier entry of that name is deleted first,
            // so a variable set twice keeps only its latest value.
            const std::size_t eq = pz.texto.find('=');
            const std::string nombre = pz.texto.substr(0, eq);
            const int i = Variables.IndexOfName(nombre);
            if (i >= 0) Variables.Delete(static_cast<size_t>(i));
            Variables.Add(pz.texto);
          }
          break;
        default: break;
      }
    }
  }
  // Ends a link still open when the line runs out, so that no link reaches into the next line.
  enlace(x, y, 0, p.Pagina, -1, altoFila);
}
