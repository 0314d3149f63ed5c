// Reading tags: opening and closing steps, attributes, page breaks, XML
// blocks, pictures, rules and tables.
#include <algorithm>

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "render/ImagenMarkup.h"
#include "render/LecturaHTML.h"
#include "render/Maquetado.h"

namespace lectura {

using namespace markup;

namespace {

// Numbers in attributes are kept within this range, so that scaling never overflows.
constexpr int kMaxNumero = 1000000;

// An attribute value read as a number. `n` means something only when `numero` is set; `porcentaje`
// makes it a share of the page, and `signo` a step relative to the current size.
struct TValor {
  bool numero = false;
  bool porcentaje = false;
  bool signo = false;
  int n = 0;
};

// "#FF0000" is read as hexadecimal, "12.5%" as 12 per cent and, with conSigno, "+1" as a relative
// 1. Text such as "12px" or "12.5" is no number, and its flags are cleared so that callers need to
// test only `numero`.
TValor LeeValor(const std::string& v, bool conSigno) {
  TValor r;
  if (v.empty()) return r;
  std::string t = v;
  if (t[0] == '#') {
    std::int64_t h = 0;
    if (t.size() > 1 && TryStrToInt64("$" + t.substr(1), h) && h >= 0) {
      r.numero = true;
      r.n = static_cast<int>(std::min<std::int64_t>(h, 0x7FFFFFFF));
    }
    return r;
  }
  if (conSigno && (t[0] == '+' || t[0] == '-')) r.signo = true;
  if (t.back() == '%') {
    t.pop_back();
    const std::size_t dot = t.find('.');
    if (dot != std::string::npos) t = t.substr(0, dot);
    r.porcentaje = true;
  }
  std::int64_t n = 0;
  if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos ||
      !TryStrToInt64(t, n)) {
    r.porcentaje = false;
    r.signo = false;
    return r;
  }
  r.numero = true;
  r.n = static_cast<int>(std::clamp<std::int64_t>(n, -kMaxNumero, kMaxNumero));
  return r;
}

// Swaps the outer bytes, since markup writes red first and the canvas colour holds red in the
// lowest byte: 0xFF8000 becomes 0x0080FF.
int RgbAColor(int rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

bool EsDeTabla(Tag t) { return t == Tag::TABLE || t == Tag::TR || t == Tag::TD || t == Tag::TH; }

}  // namespace

// Searches from the latest opened element outwards. The pointer leads into pila_, so it must not
// be kept across opening or closing an element.
TRegistro* TLecturaHTML::Innermost(Tag tag) {
  for (auto it = pila_.rbegin(); it != pila_.rend(); ++it)
    if (it->tag == tag) return &*it;
  return nullptr;
}

// Reads one tag from its name to its end. An opening tag goes through Abre, then AplicaAtributo
// for each known attribute, then FinEtiqueta. The last step has to wait because the attributes
// decide what is written.
void TLecturaHTML::LeeEtiqueta() {
  fuenteVigente_ = false;
  std::string w = UpperCase(lec_.LeePalabra());
  bool directiva = false, cierre = false;
  // The directive may be written as a tag or inside a comment. In the comment form the closing
  // dashes can stick to the word, so "PAG--" is cut to "PAG".
  if (w == "!ZENTA" || (w == "!--ZENTA" && lec_.Actual() != '>')) {
    lec_.SaltaBlancos();
    w = UpperCase(lec_.LeePalabra());
    while (!w.empty() && w.back() == '-') w.pop_back();
    directiva = true;
  } else if (!w.empty() && w[0] == '!') {
    if (lec_.Actual() != '>') {
      lec_.SaltaBlancos();
      const std::string w2 = lec_.LeePalabra();
      // The search uses an upper-case copy but the value is cut from the original text. Once suma_
      // is "-", later sums no longer replace it.
      const std::size_t at = UpperCase(w2).find("SUMA=\"");
      if (at != std::string::npos && suma_ != "-") {
        const std::size_t q1 = w2.find('"');
        const std::size_t q2 = w2.find('"', q1 + 1);
        suma_ = w2.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
      }
    }
    lec_.SaltaHastaCierre();
    return;
  }
  if (!w.empty() && w[0] == '/') {
    cierre = true;
    w.erase(0, 1);
  }
  // The block is taken as raw text up to its closing tag and hung on a break line, so its inner
  // tags never reach the tag table.
  if (!directiva && !cierre && w == "XML") {
    lec_.SaltaHastaCierre();
    std::string xml;
    lec_.LeeBloque("</XML>", xml);
    SaltoPagina(kRolSalto, xml);
    return;
  }
  const TEtiqueta* e = BuscaEtiqueta(w, directiva);
  if (!e) {
    lec_.SaltaHastaCierre();
    return;
  }
  if (cierre) {
    lec_.SaltaHastaCierre();
    Cierra(*e);
    return;
  }
  bool aplicada = false;
  TRegistro* top = Abre(*e, aplicada);
  std::string nombre, valor;
  bool conValor = false;
  // The attributes are read even when the tag was not applied, because reading them is what moves
  // the reader past the tag.
  while (lec_.LeeAtributo(nombre, valor, conValor)) {
    const markup::Atributo a = BuscaAtributo(UpperCase(nombre));
    if (!aplicada || a == markup::Atributo::Ninguno) continue;
    // Font names keep their case; other values are upper-cased, which lets the comparisons below
    // use capitals only.
    AplicaAtributo(*e, top, a, a == markup::Atributo::FACE ? valor : AnsiUpperCase(valor), conValor);
  }
  if (aplicada) FinEtiqueta(*e, top);
}

// Ends the pending word and line as the tag demands, closes elements that the tag ends implicitly,
// and then either prepares an empty element or pushes a record. `aplicada` stays false when the
// stack is full. A null result with `aplicada` true means an element without a record.
TRegistro* TLecturaHTML::Abre(const TEtiqueta& e, bool& aplicada) {
  aplicada = false;
  FinPalabra();
  // This kind of break throws away the text gathered for the current line instead of storing it.
  if (e.corte == kIzquierda) {
    contenido_ = false;
    altoLinea_ = altoPal_ = 0;
    anchoPal_ = 0;
    pieza_.clear();
    palabra_ = false;
  } else if (e.corte == kSiempre || (e.corte >= kAlAbrir && contenido_)) {
    const int linea = AltoTexto();
    if (e.parrafo) {
      const int mitad = linea / 2;
      // With only a list marker pending, the line is not ended, so the marker stays beside its
      // text. The space goes to the line before instead: a text height of 15 adds 2 * 7 = 14.
      if (soloPrefijo_ && ultimaLinea_) {
        ultimaLinea_->Alto += 2 * mitad;
      } else {
        if (altoLinea_ == 0) altoLinea_ = linea;
        GuardaParrafo(mitad);
      }
    } else {
      if (altoLinea_ == 0) altoLinea_ = linea;
      GuardaParrafo();
    }
  }
  // Text already read in the outer cell becomes a line of its own before the inner table starts.
  if (e.tag == Tag::TABLE && !tablas_.empty() && contenido_) GuardaParrafo();
  if (static_cast<int>(pila_.size()) >= kMaxPila) return nullptr;
  aplicada = true;
  if (e.anidado == kCierraIgual && Innermost(e.tag)) Cierra(e);
  // The search stops at the nearest TABLE, so a cell in a nested table does not close the cell
  // around it. The loop must end after Cierra, which changes the stack being walked.
  if (e.anidado == kCierraIgualEnTabla) {
    for (auto it = pila_.rbegin(); it != pila_.rend() && it->tag != Tag::TABLE; ++it)
      if (it->tag == e.tag) {
        Cierra(e);
        break;
      }
  }
  // These notes are filled in below and by the attributes, and FinEtiqueta acts on them. Clearing
  // them keeps one tag's work from being done again for the next.
  imagen_ = regla_ = valorLi_ = false;
  enlacePendiente_ = 0;
  rolSalto_ = 0;
  if (e.anidado == kVacio) {
    switch (e.tag) {
      case Tag::DD:
      case Tag::DT:
        if (TRegistro* dl = Innermost(Tag::DL)) {
          // DD and DT have no record, so they change the indent of the enclosing DL, and it holds
          // until the next DD or DT.
          dl->sangria = e.tag == Tag::DD ? 75 : 0;
          Recalcula();
          marcas_ |= e.tag == Tag::DD ? kMarcaDD : kMarcaDT;
        }
        break;
      case Tag::IMG:
        imagen_ = true;
        imgSrc_.clear();
        // -1 means that no size was given, which Imagen() tells apart from an explicit 0.
        imgAncho_ = imgAlto_ = -1;
        break;
      case Tag::LI:
        // The number is only prepared here, so a VALUE attribute can still replace it before
        // FinEtiqueta writes it. Lists nested deeper than the counters reach get the bullet
        // instead.
        if (fr_.lista == 1 && nivel_ >= 1 && nivel_ <= kMaxNiveles)
          prefijo_ = std::string{kCodMarca} + IntToStr(++contadores_[nivel_]) + ". ";
        else if (fr_.lista == 1 || fr_.lista == 2)
          prefijo_ = std::string{kCodMarca} + "\x95 ";
        break;
      case Tag::PAG: rolSalto_ = kRolSalto; break;
      case Tag::DOBLE:
        html_.DobleColumna = true;
        html_.AnchoUtil = html_.AnchoUtil / 2 - html_.Separacion;
        break;
      default: break;
    }
    return nullptr;
  }
  TRegistro r;
  r.tag = e.tag;
  r.tamano = e.tamano;
  r.alineacion = e.alineacion;
  r.fuente = e.fuente;
  r.estilo = e.estilo;
  r.sangria = e.sangria;
  const int anchoCompleto = html_.Margenes.Right - html_.Margenes.Left;
  switch (e.tag) {
    case Tag::BIG: r.tamano = std::min(fr_.tamano + 1, 7); break;
    case Tag::SMALL: r.tamano = std::max(fr_.tamano - 1, 1); break;
    case Tag::CAB:
      r.rol = kRolCabecera;
      // Headers and footers use the full width even in two columns. Cierra goes back to one
      // column: 1000 with a gap of 20 gives 1000 / 2 - 20 = 480.
      if (html_.DobleColumna) html_.AnchoUtil = anchoCompleto;
      break;
    case Tag::PIE:
      r.rol = kRolPie;
      if (html_.DobleColumna) html_.AnchoUtil = anchoCompleto;
      break;
    case Tag::NCAB: r.rol = kRolCabeceraAlt; break;
    case Tag::PARRAFO:
      r.rol = kRolGrupo;
      primeroGrupo_ = true;
      break;
    case Tag::HEAD:
    case Tag::SCRIPT: r.rol = kRolSalta; break;
    case Tag::CAPTION: marcas_ |= kMarcaTitulo; break;
    case Tag::DL: r.lista = 3; break;
    case Tag::OL: r.lista = 1; break;
    case Tag::DIR:
    case Tag::MENU:
    case Tag::UL: r.lista = 2; break;
    case Tag::HR:
      regla_ = true;
      // Inside a table the width is left at -1, and DibujaLinea then takes that of the box once it
      // is laid out.
      reglaAncho_ = tablas_.empty() ? html_.AnchoUtil : -1;
      reglaAlto_ = html_.HazEscala(1);
      reglaColor_ = 0;
      break;
    case Tag::TABLE:
      marcas_ |= kMarcaTabla;
      borde_ = 0;
      colorBorde_ = -1;
      cajaX_ = cajaY_ = html_.HazEscala(2);
      colSpan_ = rowSpan_ = 1;
      valign_ = 3;
      break;
    case Tag::TD:
    case Tag::TH:
      borde_ = 255;
      colorBorde_ = -1;
      colSpan_ = rowSpan_ = 1;
      marcas_ |= kMarcaCelda;
      // A cell starts with the vertical alignment of its row, and its own VALIGN may then change
      // it.
      valign_ = valignFila_;
      break;
    case Tag::TR:
      marcas_ |= kMarcaFila;
      valignFila_ = valign_ = 3;
      break;
    default: break;
  }
  pila_.push_back(r);
  if (r.tamano > 0) fr_.tamano = r.tamano;
  if (r.fuente > 0) fr_.fuente = r.fuente;
  if (r.lista) fr_.lista = r.lista;
  if (r.alineacion != kHereda) fr_.alineacion = r.alineacion;
  if (r.color > 0) fr_.color = r.color;
  // A style with kLimpia replaces the styles in force; otherwise it is added to them.
  if (r.estilo & kLimpia)
    fr_.estilo = r.estilo & ~kLimpia;
  else
    fr_.estilo |= r.estilo;
  RecalculaEstado();
  // Done after RecalculaEstado, because only then does nivel_ count this list and point to its own
  // counter.
  if (e.tag == Tag::OL && nivel_ <= kMaxNiveles) contadores_[nivel_] = 0;
  return &pila_.back();
}

// Closes the innermost open element with this tag and ignores a closing tag that matches none.
// Just that one record goes, so elements opened inside it and not yet closed stay in force.
void TLecturaHTML::Cierra(const TEtiqueta& e) {
  int i = static_cast<int>(pila_.size()) - 1;
  while (i >= 0 && pila_[static_cast<size_t>(i)].tag != e.tag) --i;
  if (i < 0) return;
  FinPalabra();
  // The pending line is stored while the record is still on the stack, so it keeps the role and
  // alignment of the element being closed.
  if (contenido_) {
    if (e.corte == kAbrirYCerrar) {
      GuardaParrafo();
    } else if (e.corte == kIzquierda) {
      GuardaParrafo();
      if (ultimaLinea_) ultimaLinea_->Alto = 0;
    }
  }
  switch (e.tag) {
    case Tag::TD:
    case Tag::TH:
      // An empty cell still yields a line; without it the cells after it in the row would move one
      // column to the left.
      if (!contenido_ && (marcas_ & kMarcaCelda)) GuardaParrafo();
      break;
    case Tag::CAB:
    case Tag::PIE:
      if (html_.DobleColumna) html_.AnchoUtil = html_.AnchoUtil / 2 - html_.Separacion;
      break;
    default: break;
  }
  pila_.erase(pila_.begin() + i);
  Recalcula();
  if (e.tag == Tag::TABLE) CierraTabla();
}

// The lines read since the table opened hang under its table line.
void TLecturaHTML::CierraTabla() {
  valignCuerpo_ = 3;
  if (tablas_.empty()) return;
  tHTMLParrafo* t = tablas_.back();
  tablas_.pop_back();
  // A null entry stands for a table opened in the title or skip state, which has no line to lay
  // out.
  if (!t) return;
  if (ultimaLinea_ != t && t->Siguiente) {
    ultimaLinea_->Marcas |= kMarcaFinTabla;
    // Moving the chain leaves the table line without a successor, and making it the last line
    // again lets the text that follows attach after it. Layout comes afterwards because it needs
    // the children in place.
    t->Hijos = std::move(t->Siguiente);
  }
  ultimaLinea_ = t;
  maquetado::MaquetamosTabla(html_, canvas_, *t);
  fuenteVigente_ = false;
}

// Role, title state, numbering level and indent from the open elements.
void TLecturaHTML::RecalculaEstado() {
  rol_ = kRolCuerpo;
  titulo_ = false;
  nivel_ = 0;
  int suma = 0;
  bool rol = false, sangria = false;
  for (auto it = pila_.rbegin(); it != pila_.rend(); ++it) {
    const TRegistro& r = *it;
    // Only the innermost element that carries a role counts, so the outer ones are ignored once it
    // is found.
    if (!rol && (r.tag == Tag::CAB || r.tag == Tag::PIE || r.tag == Tag::PARRAFO ||
                 r.tag == Tag::NCAB || r.tag == Tag::HEAD || r.tag == Tag::SCRIPT)) {
      rol_ = r.rol;
      rol = true;
    }
    if (r.tag == Tag::TITLE) titulo_ = true;
    if (r.tag == Tag::OL) ++nivel_;
    if (!sangria) {
      // Indents add up outwards only as far as the cell or caption: a list inside a cell is
      // indented from the edge of the cell, not by lists around the table.
      if (r.tag == Tag::CAPTION || r.tag == Tag::TD || r.tag == Tag::TH)
        sangria = true;
      else
        suma += r.sangria;
    }
  }
  sangria_ = html_.HazEscala(suma);
}

// The font record from the open elements, then the reading state.
void TLecturaHTML::Recalcula() {
  fr_.tamano = 2;
  fr_.fuente = 0;
  fr_.lista = 0;
  fr_.caso = 0;
  fr_.alineacion = kIzquierdaA;
  fr_.color = pila_.empty() ? 0 : pila_.back().color;
  fr_.fondo = 0xFFFFFF;
  fr_.enlace = false;
  fr_.estilo = 0;
  bool tam = false, fue = false, lis = false, cas = false, ali = false, fon = false, est = false;
  for (auto it = pila_.rbegin(); it != pila_.rend(); ++it) {
    const TRegistro& r = *it;
    if (!tam && r.tamano > 0) { fr_.tamano = r.tamano; tam = true; }
    if (!fue && r.fuente > 0) { fr_.fuente = r.fuente; fue = true; }
    if (!lis && r.lista > 0) { fr_.lista = r.lista; lis = true; }
    if (!cas && r.caso > 0) { fr_.caso = r.caso; cas = true; }
    if (!ali && r.alineacion != kHereda) { fr_.alineacion = r.alineacion; ali = true; }
    if (!fon && r.fondo >= 0) { fr_.fondo = r.fondo; fon = true; }
    if (r.enlace) fr_.enlace = true;
    if (!est) {
      // Styles add up from the inside outwards until a record with kLimpia, which is still
      // included. A link clears and underlines, so bold around it does not reach its text.
      fr_.estilo |= r.estilo & ~kLimpia;
      if (r.estilo & kLimpia) est = true;
    }
  }
  RecalculaEstado();
}

// Inherited settings are written twice: in the record, so that Recalcula finds them again, and in
// fr_, so that they take effect at once. `top` is null for elements without a record, and their
// values go to member fields instead.
void TLecturaHTML::AplicaAtributo(const TEtiqueta& e, TRegistro* top, markup::Atributo a,
                            const std::string& valor, bool conValor) {
  using A = markup::Atributo;
  const TValor v = LeeValor(valor, a == A::SIZE);
  // A percentage is taken of the usable page, so 50% of a width of 800 gives 400, while a plain
  // number is scaled. The wider type keeps the product from overflowing.
  auto longitud = [&](bool alto) {
    if (v.porcentaje)
      return static_cast<int>(static_cast<long long>(v.n) * (alto ? html_.AltoUtil : html_.AnchoUtil) / 100);
    return html_.HazEscala(v.n);
  };
  const bool deTabla = EsDeTabla(e.tag);
  switch (a) {
    case A::ALIGN: {
      int al = kHereda;
      if (valor == "CENTER") al = kCentro;
      else if (valor == "LEFT") al = kIzquierdaA;
      else if (valor == "RIGHT") al = kDerecha;
      else if (valor == "JUSTIFY") al = kJustifica;
      if (al == kHereda) break;
      // On a table this places the table itself and leaves the alignment of its text alone.
      if (e.tag == Tag::TABLE) {
        alineacionTabla_ = al;
      } else if (top) {
        top->alineacion = al;
        fr_.alineacion = al;
      }
      break;
    }
    case A::FACE: {
      if (!top) break;
      int idx;
      if (SameText(valor, html_.FuenteVariable)) {
        idx = 2;
      } else {
        // A font that the raster canvas does not have is ignored and the current one stays. The
        // PDF canvas takes the name without this check.
        if (!html_.ModoPDF && NumFuentes(&canvas_, valor) == 0) break;
        idx = Indice(valor);
      }
      top->fuente = idx;
      fr_.fuente = idx;
      break;
    }
    case A::COLOR:
      if (!v.numero) break;
      if (e.tag == Tag::HR) {
        reglaColor_ = v.n;
      } else if (top) {
        top->color = RgbAColor(v.n);
        fr_.color = top->color;
      }
      break;
    case A::BGCOLOR:
      if (!v.numero) break;
      if (e.tag == Tag::TITLE) {
        html_.ColorPagina = v.n;
      } else if (v.n != html_.ColorPagina && top) {
        top->fondo = RgbAColor(v.n);
        fr_.fondo = top->fondo;
      }
      break;
    case A::SIZE:
      if (!v.numero) break;
      if (e.tag == Tag::HR) {
        reglaAlto_ = html_.HazEscala(v.n);
      } else if (top) {
        // With size 2 in force, "+1" gives 3, while a plain "1" gives 1. Results outside 0 to 7
        // are ignored rather than clamped.
        const int t = v.signo ? fr_.tamano + v.n : v.n;
        if (t < 0 || t > 7) break;
        top->tamano = t;
        fr_.tamano = t;
      }
      break;
    case A::CAPITALIZE:
    case A::LOWERCASE:
    case A::UPPERCASE:
      if (!top) break;
      top->caso = a == A::UPPERCASE ? 1 : a == A::LOWERCASE ? 2 : 3;
      fr_.caso = top->caso;
      break;
    case A::HREF:
      if (!top) break;
      indiceEnlace_ = Indice(valor);
      // The link code is only noted here, and FinEtiqueta writes it once all attributes are read.
      // The style clears those around it, so link text is just underlined.
      enlacePendiente_ = kCodEnlace;
      top->enlace = fr_.enlace = true;
      top->color = fr_.color = 0xFF0000;  // blue
      top->estilo = kLimpia | kSubrayado;
      fr_.estilo = kSubrayado;
      break;
    case A::NAME: {
      if (!top) break;
      // The name is stored with a leading '#', the same form in which an HREF to a place in the
      // document writes its target.
      const int idx = Indice(!valor.empty() && valor[0] == '#' ? valor : "#" + valor);
      // HREF wins over NAME in either order: it is not replaced here, and it overwrites the index
      // when it comes second.
      if (enlacePendiente_ != kCodEnlace) {
        indiceEnlace_ = idx;
        enlacePendiente_ = kCodAncla;
      }
      top->enlace = fr_.enlace = true;
      break;
    }
    case A::SRC:
      imgSrc_ = valor;
      Indice(valor);
      break;
    case A::BORDER:
      // BORDER alone is 1; a value that is no number changes nothing.
      if (deTabla && !conValor) borde_ = 1;
      else if (deTabla && v.numero) borde_ = html_.HazEscala(std::max(v.n, 0));
      break;
    case A::BORDERCOLOR:
      if (deTabla && v.numero) colorBorde_ = v.n;
      break;
    case A::CELLPADDING:
      if (e.tag == Tag::TABLE && v.numero) cajaX_ = html_.HazEscala(std::max(v.n, 0));
      break;
    case A::CELLSPACING:
      if (e.tag == Tag::TABLE && v.numero) cajaY_ = html_.HazEscala(std::max(v.n, 0));
      break;
    case A::COLSPAN:
      // Spans are held within bounds, so 0 or a negative value counts as 1.
      if (deTabla && v.numero) colSpan_ = std::clamp(v.n, 1, 50);
      break;
    case A::ROWSPAN:
      if (deTabla && v.numero) rowSpan_ = std::clamp(v.n, 1, 1000);
      break;
    case A::CABECERA:
      if ((e.tag == Tag::TABLE || e.tag == Tag::TABLA) && v.numero) cabecera_ = std::max(v.n, 0);
      break;
    case A::MINIMOTABLA:
      if ((e.tag == Tag::TABLE || e.tag == Tag::TABLA) && v.numero)
        minimoTabla_ = std::max(longitud(true), 0);
      break;
    case A::WIDTH:
      if (!v.numero) break;
      if (e.tag == Tag::IMG) imgAncho_ = std::max(longitud(false), 0);
      else if (e.tag == Tag::TABLE || e.tag == Tag::TD || e.tag == Tag::TH)
        anchoFijo_ = std::max(longitud(false), 0);
      else if (e.tag == Tag::HR) reglaAncho_ = std::max(longitud(false), 0);
      else if (e.tag == Tag::DOBLE) html_.Separacion = std::max(longitud(false), 0);
      break;
    case A::HEIGHT:
      if (!v.numero) break;
      if (e.tag == Tag::IMG) imgAlto_ = std::max(longitud(true), 0);
      else if (e.tag == Tag::TR) altoFijo_ = std::max(longitud(true), 0);
      break;
    case A::VALIGN: {
      const int va = valor == "TOP" ? 1 : valor == "MIDDLE" ? 0 : valor == "BOTTOM" ? 2 : -1;
      if (va < 0) break;
      // Sets both values, because the cells opened later in the row copy valignFila_.
      if (e.tag == Tag::TR) valignFila_ = valign_ = va;
      else if (e.tag == Tag::TD || e.tag == Tag::TH) valign_ = va;
      else if (tablas_.empty()) valignCuerpo_ = va;
      break;
    }
    case A::VALUE:
      if (e.tag == Tag::LI && v.numero && nivel_ >= 1 && nivel_ <= kMaxNiveles && fr_.lista == 1) {
        // The counter takes the value too, so that the list goes on from it: VALUE=5 prints "5. "
        // and the next item "6. ".
        contadores_[nivel_] = v.n;
        valorLi_ = true;
        prefijo_ = std::string{kCodMarcaValor} + IntToStr(v.n) + ". ";
      }
      break;
    case A::PAGINA:
      if (v.numero) html_.DesplazaPagina = v.n;
      break;
    case A::PRIMERO:
      if (valor != "NO") break;
      if (e.tag == Tag::CAB) html_.CabeceraPrimera = false;
      if (e.tag == Tag::PIE) html_.PiePrimera = false;
      break;
    case A::ULTIMO:
      if (valor == "NO") {
        if (e.tag == Tag::CAB) html_.CabeceraUltima = false;
        if (e.tag == Tag::PIE) html_.PieUltima = false;
      } else if (e.tag == Tag::PIE && top && valor == "FINAL") {
        top->rol = kRolPieFinal;
        top->lista = 4;
        rol_ = kRolPieFinal;
      } else if (e.tag == Tag::PIE && top && valor.size() > 1 && valor[0] == 'K') {
        int n = 0;
        if (TryStrToInt(valor.substr(1), n) && n > 0 && n <= kMaxNumero) {
          // ULTIMO=K3 gives kRolPieK - 3, the role that page 3 looks for. It goes into the record
          // as well as rol_, since RecalculaEstado reads the role back from there.
          top->rol = kRolPieK - n;
          rol_ = top->rol;
          html_.MaxGrupo = std::max(html_.MaxGrupo, n);
        }
      }
      break;
    case A::RESET:
      if (e.tag == Tag::PAG) rolSalto_ = kRolSaltoReinicio;
      break;
    case A::POSX:
      if (v.numero) {
        posX_ = true;
        posXValor_ = v.n;
      }
      break;
    case A::POSY:
      // Acts on the line stored last, not on the one still being read, and does nothing before the
      // first line exists.
      if (v.numero && ultimaLinea_) ultimaLinea_->PosYFija = html_.HazEscala(v.n);
      break;
    default: break;  // accepted and ignored
  }
}

// A break is a line of its own that carries the break role. Pending text is stored first under its
// own role, and that role is put back afterwards.
void TLecturaHTML::SaltoPagina(int rol, const std::string& xml) {
  FinPalabra();
  if (contenido_) GuardaParrafo();
  // In the skip and title states GuardaParrafo makes no line, so ultimaLinea_ below would be an
  // older line, or none at all.
  if (rol_ == kRolSalta || titulo_) return;
  const int antes = rol_;
  rol_ = rol;
  GuardaParrafo();
  ultimaLinea_->TextoXML = xml;
  rol_ = antes;
  Recalcula();
}

// Carries out what Abre and the attributes prepared: rule, page break, link code, picture, table
// line and list marker.
void TLecturaHTML::FinEtiqueta(const TEtiqueta& e, TRegistro* top) {
  if (regla_) {
    regla_ = false;
    FinPalabra();
    if (contenido_) GuardaParrafo();
    EmpiezaLinea();
    marcas_ |= kMarcaRegla;
    const tHTMLParrafo* antes = ultimaLinea_;
    GuardaParrafo();
    if (ultimaLinea_ != antes) {  // no rule line in the title or skip state
      ultimaLinea_->Ancho = reglaAncho_;
      ultimaLinea_->Alto = reglaAlto_;
      ultimaLinea_->ColorBorde = reglaColor_;
    }
    // A rule has a record but no closing tag, so it is closed here; otherwise it would stay on the
    // stack.
    Cierra(e);
    return;
  }
  if (rolSalto_) {
    SaltoPagina(rolSalto_, "");
    rolSalto_ = 0;
  }
  if (enlacePendiente_) {  // the font codes follow with the next character
    EmpiezaLinea();
    Escribe(std::string{static_cast<char>(enlacePendiente_)} + IntToHex(indiceEnlace_, 1) + ";");
    escrito_.enlace = true;
    enlacePendiente_ = 0;
  }
  if (imagen_) {
    imagen_ = false;
    Imagen();
  }
  if (e.tag == Tag::TABLE) {
    if (contenido_) GuardaParrafo();
    // The mark is set again after the pending text is stored, so that it falls on the table's own
    // line.
    marcas_ |= kMarcaTabla;
    const tHTMLParrafo* antes = ultimaLinea_;
    GuardaParrafo();
    // In the title or skip state no table line is made: the table is still
    // counted as open, with nothing to lay out when it closes.
    tablas_.push_back(ultimaLinea_ != antes ? ultimaLinea_ : nullptr);
    Recalcula();
  }
  if (!prefijo_.empty()) {
    AplicaFuente();
    MidePieza();
    const double w = canvas_.TextWidthF(prefijo_.substr(1));
    buf_ += prefijo_;
    primero_ = false;
    // The marker hangs to the left of the indent so that the text starts on it: an indent of 40
    // and a marker 15 wide start the line at 25. The width leaves out the leading code byte, which
    // is not printed.
    xInicio_ = std::max(0, sangria_ - static_cast<int>(w));
    alineacionLinea_ = fr_.alineacion == kHereda ? kIzquierdaA : fr_.alineacion;
    anchoLinea_ += w;
    altoLinea_ = std::max(altoLinea_, AltoTexto());
    contenido_ = true;
    // Tells Abre that a paragraph opened next must not separate the marker from its text.
    soloPrefijo_ = true;
    ultimo_ = ' ';
    prefijo_.clear();
  }
  (void)top;
}

// Settles the size of the picture and writes its code into the line; the drawing itself happens in
// DibujaLinea. An unreadable picture is logged and counts as 1 by 1, so a WIDTH or HEIGHT can
// still reserve its space.
void TLecturaHTML::Imagen() {
  const TFuenteImagen f = ResuelveImagen(imgSrc_, html_.DirImagenes, html_.ModoPDF);
  int nw = 1, nh = 1;
  const auto bytes = LeeBytesImagen(f);
  if (!bytes || !PictureSize(*bytes, f.tipo, nw, nh) || nw <= 0 || nh <= 0) {
    RegLOG().Registra("Imagen no disponible: " + imgSrc_);
    nw = nh = 1;
  }
  // Both sides are at least 1 at this point, so the divisions below never meet a zero, and the cap
  // bounds what a file can claim.
  nw = std::min(nw, kMaxPictureSide);
  nh = std::min(nh, kMaxPictureSide);
  int w, h;
  if (imgAncho_ >= 0 && imgAlto_ >= 0) {
    w = imgAncho_;
    h = imgAlto_;
  } else if (imgAncho_ >= 0) {
    w = imgAncho_;
    // The missing side follows the proportions of the picture: 200 by 100 with WIDTH 50 gives 50 *
    // 100 / 200 = 25.
    h = static_cast<int>(static_cast<long long>(w) * nh / nw);
  } else if (imgAlto_ >= 0) {
    h = imgAlto_;
    w = static_cast<int>(static_cast<long long>(h) * nw / nh);
  } else {
    w = html_.HazEscala(nw);
    h = html_.HazEscala(nh);
  }
  if (html_.ModoPDF) {
    w = w * 4 / 5;
    h = h * 4 / 5;
  }
  if (w <= 0 || h <= 0 || !f.valida) return;
  // A picture that does not fit goes to a new line, but only if this one already holds something.
  // One wider than the whole line is written anyway rather than leaving empty lines.
  if (disponible_ > 0 && contenido_ && xInicio_ + anchoLinea_ + w > disponible_) GuardaParrafo();
  AplicaFuente();
  EmpiezaLinea();
  const int idx = Indice(imgSrc_);
  // Index, width and height follow as hexadecimal numbers, each closed by ";": index 10 at 100 by
  // 50 is written "A;64;32;".
  Escribe(std::string{kCodFuente, 3} + IntToHex(idx, 1) + ";" + IntToHex(w, 1) + ";" +
          IntToHex(h, 1) + ";");
  anchoLinea_ += w;
  altoLinea_ = std::max(altoLinea_, h);
  contenido_ = true;
  soloPrefijo_ = false;
  ultimo_ = 'x';
}

}  // namespace lectura
