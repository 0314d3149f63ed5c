// Reading text: characters, entities and fields into the line buffer, the
// font codes, measuring, wrapping and saving lines.
#include <cmath>

#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "render/LecturaHTML.h"

namespace lectura {

using namespace markup;

// Turns the characters between tags into finished lines. LeeTexto feeds Guarda, which appends to
// buf_ and gathers unmeasured characters in pieza_; at each blank or tag FinPalabra measures the
// word and tests it against disponible_. A word that does not fit goes through Envuelve, and
// GuardaParrafo turns the buffer into a tHTMLParrafo chained after the previous one. Font changes
// travel inside buf_ as codes, with escrito_ holding what those codes have set so far, so both
// must change together.
TLecturaHTML::TLecturaHTML(TVelorHTML& html, TCanvas& canvas)
    : html_(html), canvas_(canvas), lec_(html.Documento ? html.Documento : "") {
  pila_.reserve(kMaxPila);
  buf_.reserve(kMaxLinea + 2048);
  // These values equal the defaults of TEscrito, so plain text at the start of a document writes
  // no codes.
  fr_.tamano = 2;
  fr_.alineacion = kIzquierdaA;
  fr_.fondo = 0xFFFFFF;
  disponible_ = html_.AnchoUtil;
  PonFuenteLienzo();
}

void TLecturaHTML::Lee() {
  while (!terminado_ && !lec_.Fin()) {
    // Inside an open table the width is 0, which turns wrapping off: cell text stays on one long
    // line, since column widths are not known while reading.
    disponible_ = tablas_.empty() ? html_.AnchoUtil : 0;
    LeeTexto();
    if (terminado_ || lec_.Fin()) break;
    LeeEtiqueta();
  }
  FinPalabra();
  if (contenido_) GuardaParrafo();
}

// Returns with the '<' already consumed, so LeeEtiqueta starts right after it. A doubled "<<"
// gives one literal '<'.
void TLecturaHTML::LeeTexto() {
  fuenteVigente_ = false;
  while (!lec_.Fin()) {
    const char c = lec_.Actual();
    lec_.Avanza();
    if (rol_ == kRolSalta) {
      if (c == '<') return;
      continue;
    }
    if (c == '<') {
      if (lec_.Actual() == '<') {
        lec_.Avanza();
        Guarda('<');
        continue;
      }
      FinPalabra();
      return;
    }
    if (c == '\r') {
      if (fr_.estilo & kPreformateado) {
        FinPalabra();
        // An empty preformatted line has no word to give it a height, so it takes that of the
        // current font and does not collapse to zero.
        if (altoLinea_ == 0) altoLinea_ = AltoTexto();
        GuardaParrafo();
      } else {
        Guarda(' ');
      }
      continue;
    }
    if (c == '&') {
      bool cortada = false;
      const char e = lec_.LeeEntidad(cortada);
      Guarda(e);
      if (cortada) terminado_ = true;
      if (terminado_) return;
      continue;
    }
    if (c == '{') {
      GuardaCampo(lec_.LeeCampo());
      continue;
    }
    // Bytes below 32 include the code bytes of a line, so a stray tab or line feed in the text
    // must not reach buf_.
    if (static_cast<unsigned char>(c) < 32) continue;
    Guarda(c);
  }
  FinPalabra();
}

int TLecturaHTML::AltoTexto() {
  PonFuenteLienzo();
  // Asked for every character read: measured again only when the font or
  // the line spacing has changed since the last time.
  const TFont& f = canvas_.Font();
  AltoMedido& a = altoMedido_;
  if (!a.valido || a.nombre != f.Name || a.size != f.Size || a.height != f.Height || a.style != f.Style ||
      a.margen != html_.MargenLineas) {
    a = {true, f.Name, f.Size, f.Height, f.Style, html_.MargenLineas, html_.PonMargen(canvas_.TextHeight("H"))};
  }
  fuenteVigente_ = true;
  return a.alto;
}

void TLecturaHTML::PonFuenteLienzo() {
  TFont& f = canvas_.Font();
  const int idx = fr_.fuente;
  const std::string& nombre =
      idx >= 0 && idx < static_cast<int>(html_.Nombres.size()) ? html_.Nombres[idx] : html_.FuenteVariable;
  if (f.Name != nombre) f.Name = nombre;  // asked for every character read: mostly the same font
  int size = html_.LeeFuente(std::clamp(fr_.tamano, 0, 7));
  // Integer arithmetic rounds down: a size of 12 becomes 7 for subscripts and superscripts.
  // AjustaParrafo uses the same 60 percent, so both measure alike.
  if (fr_.estilo & (kSubindice | kSuperindice)) size = size * 60 / 100;
  f.Size = size;
  unsigned style = 0;
  if (fr_.estilo & kNegrita) style |= fsBold;
  if (fr_.estilo & kCursiva) style |= fsItalic;
  if (fr_.estilo & kSubrayado) style |= fsUnderline;
  f.Style = style;
  f.Color = clBlack;
}

// Adds the pending characters to the word's width in one measurement. It has to run while the
// canvas still holds the font they were stored under, hence before PonFuenteLienzo in
// AplicaFuente.
void TLecturaHTML::MidePieza() {
  if (pieza_.empty()) return;
  anchoPal_ += canvas_.TextWidthF(pieza_);
  pieza_.clear();
}

void TLecturaHTML::Escribe(std::string codigo) {
  if (codigo.size() > kMaxCodigo) return;  // codes over 254 bytes are not kept
  // A zero byte inside a code is stored as 1, so an argument that may be zero needs another value
  // before it gets here.
  for (char& ch : codigo)
    if (ch == '\0') ch = 1;
  buf_ += codigo;
}

namespace {

std::string Hex(int v) { return IntToHex(static_cast<std::uint64_t>(std::max(v, 0)), 1) + ";"; }
// Keeps the low 24 bits and pads to six digits: 255 gives "0000FF;".
std::string Color6(int v) { return IntToHex(static_cast<std::uint64_t>(v) & 0xFFFFFF, 6) + ";"; }

constexpr struct {
  int bit;
  char code;
} kEstilos[] = {{kNegrita, 21},    {kCursiva, 22},     {kSubrayado, 23},
                {kSubindice, 24},  {kSuperindice, 25}, {kPreformateado, 26}};

}  // namespace

// Gives the codes that lead from state a to state b, and an empty string when they match. A link
// can only be ended here; a link that b has and a lacks produces no code.
std::string TLecturaHTML::CodigosDesde(const TEscrito& a, const TEscrito& b) const {
  std::string out;
  if (a.fuente != b.fuente) out += std::string{kCodFuente, 2} + Hex(b.fuente);
  // Size 0 (inherit) is written as 8, because Escribe would turn a zero byte into 1, another valid
  // size. AjustaParrafo maps 8 back to 0.
  if (a.tamano != b.tamano) out += std::string{kCodFuente, 1, static_cast<char>(b.tamano ? b.tamano : 8)};
  for (const auto& s : kEstilos)
    if ((b.estilo & s.bit) && !(a.estilo & s.bit)) out += std::string{kCodEstilo, s.code};
  // The code that ends a style is the one that starts it plus 10: bold is 21 on, 31 off.
  for (const auto& s : kEstilos)
    if (!(b.estilo & s.bit) && (a.estilo & s.bit))
      out += std::string{kCodEstilo, static_cast<char>(s.code + 10)};
  if (a.color != b.color) out += std::string{kCodColor, 1} + Color6(b.color);
  if (a.enlace && !b.enlace) out += std::string{kCodFinEnlace};
  if (a.fondo != b.fondo) out += std::string{kCodColor, 2} + Color6(b.fondo);
  return out;
}

void TLecturaHTML::AplicaFuente() {
  TEscrito ahora;
  ahora.tamano = fr_.tamano;
  ahora.fuente = fr_.fuente;
  ahora.estilo = fr_.estilo & (kNegrita | kCursiva | kSubrayado | kSubindice | kSuperindice |
                               kPreformateado);
  ahora.color = fr_.color;
  ahora.fondo = fr_.fondo;
  // The flag survives only if the link was already written and the font record still has it, so
  // this step can end a link but not start one.
  ahora.enlace = escrito_.enlace && fr_.enlace;
  if (ahora == escrito_) return;
  fuenteVigente_ = false;
  const bool cambiaMedida = ahora.tamano != escrito_.tamano || ahora.fuente != escrito_.fuente ||
                            ahora.estilo != escrito_.estilo;
  // Only size, face and style alter widths. A colour change leaves pieza_ growing, as the
  // characters before and after it can be measured together.
  if (cambiaMedida) MidePieza();
  const std::string codes = CodigosDesde(escrito_, ahora);
  Escribe(codes);
  escrito_ = ahora;
  if (cambiaMedida) PonFuenteLienzo();
}

// Indent and alignment are fixed by the first content of a line; later changes to them take effect
// on the next line.
void TLecturaHTML::EmpiezaLinea() {
  if (!primero_) return;
  primero_ = false;
  xInicio_ = sangria_;
  alineacionLinea_ = fr_.alineacion == kHereda ? kIzquierdaA : fr_.alineacion;
}

void TLecturaHTML::Guarda(char c) {
  const bool pre = fr_.estilo & kPreformateado;
  // Outside preformatted text, runs of blanks shrink to one and a line does not begin with a
  // blank.
  if (c == ' ' && !pre && (ultimo_ == ' ' || !contenido_)) return;
  if (c == ' ') {
    FinPalabra();
    if (!pre && !contenido_) return;  // the word filled the line and was saved with it
  }
  AplicaFuente();
  EmpiezaLinea();
  switch (fr_.caso) {
    case 1: c = cp1252::Upper(c); break;
    case 2: c = cp1252::Lower(c); break;
    // A previous blank marks the start of a word: "hOLA" becomes "Hola".
    case 3: c = ultimo_ == ' ' ? cp1252::Upper(c) : cp1252::Lower(c); break;
    default: break;
  }
  buf_ += c;
  ultimo_ = c;
  contenido_ = true;
  soloPrefijo_ = false;
  altoPal_ = std::max(altoPal_, fuenteVigente_ ? altoMedido_.alto : AltoTexto());
  if (c == ' ') {
    const double w = canvas_.TextWidthF(" ");
    anchoLinea_ += w;
    anchoBlanco_ = w;
    // The break point lies just after the blank, so the blank stays on the old line and everything
    // from here on can be carried.
    puntoCorte_ = buf_.size();
    escritoCorte_ = escrito_;
    anchoBlancoCorte_ = w;
  } else {
    pieza_ += c;
    palabra_ = true;
    anchoBlanco_ = 0;
  }
  if (buf_.size() > kMaxLinea) {
    FinPalabra();
    GuardaParrafo();
  }
}

void TLecturaHTML::GuardaCampo(const TCampo& campo) {
  fuenteVigente_ = false;
  if (campo.tipo == TipoCampo::Literal) {
    for (char c : campo.texto) Guarda(c);
    return;
  }
  if (campo.tipo == TipoCampo::HA || campo.tipo == TipoCampo::FH) {
    const std::string t = FormatDateTime(campo.tipo == TipoCampo::HA ? "hh:nn" : "d/mmm/yyyy", Now());
    for (char c : t) Guarda(c);
    return;
  }
  AplicaFuente();
  EmpiezaLinea();
  MidePieza();
  switch (campo.tipo) {
    case TipoCampo::NP:
      Escribe({kCodCampo, 1});
      anchoPal_ += canvas_.TextWidthF("11");
      break;
    case TipoCampo::PT:
      Escribe({kCodCampo, 2});
      anchoPal_ += canvas_.TextWidthF("11");
      break;
    case TipoCampo::Muestra:
      Escribe(std::string{kCodCampo, 9} + campo.texto + std::string{kCodCampo});
      anchoPal_ += canvas_.TextWidthF(std::string(static_cast<size_t>(campo.letras), 'S'));
      break;
    default:
      Escribe(std::string{kCodCampo, 10} + campo.texto + std::string{kCodCampo});
      break;
  }
  contenido_ = true;
  soloPrefijo_ = false;
  palabra_ = true;
  // Any non-blank will do: it lets a following blank be kept and stops the capitalize case from
  // seeing a new word.
  ultimo_ = 'x';
  altoPal_ = std::max(altoPal_, AltoTexto());
}

void TLecturaHTML::FinPalabra() {
  MidePieza();
  if (!palabra_) return;
  palabra_ = false;
  // With 500 available, an indent of 20 and 450 already used, a word of 40 makes 510 and wraps;
  // one of 30 fits exactly.
  if (disponible_ > 0 && xInicio_ + anchoLinea_ + anchoPal_ > disponible_) {
    Envuelve();
    return;
  }
  anchoLinea_ += anchoPal_;
  altoLinea_ = std::max(altoLinea_, altoPal_);
  anchoPal_ = 0;
  altoPal_ = 0;
}

// The word just ended does not fit: carry it to a new line, or, when it is
// the first on its line, save the line with it. A carried word is never cut:
// wider than the line, it stays whole on the next one.
void TLecturaHTML::Envuelve() {
  if (puntoCorte_ == 0) {
    anchoLinea_ += anchoPal_;
    altoLinea_ = std::max(altoLinea_, altoPal_);
    anchoPal_ = 0;
    altoPal_ = 0;
    GuardaParrafo();
    return;
  }
  const std::string llevado = buf_.substr(puntoCorte_);
  buf_.resize(puntoCorte_);
  const TEscrito alCorte = escritoCorte_;
  const TEscrito alFinal = escrito_;
  const double ancho = anchoPal_;
  const int alto = altoPal_;
  // Cleared before saving, or GuardaParrafo would add the carried word's width and height to the
  // line it is leaving.
  anchoPal_ = 0;
  altoPal_ = 0;
  anchoBlanco_ = anchoBlancoCorte_;  // the line now ends at the blank of the break
  GuardaParrafo();
  // A new line starts from the default state, so the state at the break is written again in front
  // of the carried text. Codes after the break are already inside that text, which is why escrito_
  // becomes the state at the end.
  buf_ += CodigosDesde(TEscrito{}, alCorte) + llevado;
  escrito_ = alFinal;
  EmpiezaLinea();
  contenido_ = true;
  soloPrefijo_ = true;
  ultimo_ = 'x';
  anchoLinea_ = ancho;
  altoLinea_ = alto;
}

// Resets what belongs to a single line, including border, spans and fixed width. Vertical
// alignment, fixed height, minimum and suma_ are not touched and carry over to later lines.
void TLecturaHTML::NuevaLinea() {
  buf_.assign(" ");
  anchoLinea_ = anchoPal_ = anchoBlanco_ = 0;
  altoLinea_ = altoPal_ = 0;
  pieza_.clear();
  puntoCorte_ = 0;
  escrito_ = TEscrito{};
  escritoCorte_ = TEscrito{};
  primero_ = true;
  contenido_ = soloPrefijo_ = palabra_ = false;
  ultimo_ = ' ';
  marcas_ = 0;
  borde_ = 255;
  colorBorde_ = -1;
  colSpan_ = rowSpan_ = 1;
  anchoFijo_ = 0;
  posX_ = false;
  alineacionTabla_ = kHereda;
  cajaX_ = cajaY_ = 0;
}

bool TLecturaHTML::EnEncabezado() const {
  if (!tablas_.empty() || (marcas_ & (kMarcaTabla | kMarcaRegla))) return false;
  // The whole stack is searched, so bold text nested in an H2 still counts as heading text.
  for (const TRegistro& r : pila_)
    if (r.tag >= markup::Tag::H1 && r.tag <= markup::Tag::H6) return true;
  return false;
}

void TLecturaHTML::GuardaParrafo(int extra) {
  if (titulo_) {
    std::string t;
    for (std::size_t i = 1; i < buf_.size(); ++i)
      if (static_cast<unsigned char>(buf_[i]) >= 32) t += buf_[i];
    html_.Titulo = Trim(t);
    NuevaLinea();
    return;
  }
  if (rol_ == kRolSalta) {
    NuevaLinea();
    return;
  }
  if (primero_) EmpiezaLinea();
  MidePieza();
  if (palabra_ && disponible_ > 0 && xInicio_ + anchoLinea_ + anchoPal_ > disponible_ &&
      puntoCorte_ > 0) {
    // Cleared first so that the GuardaParrafo called by Envuelve does not enter this branch again.
    // The carried rest then becomes the line saved below, and it alone gets extra.
    palabra_ = false;
    Envuelve();  // saves the part before the break; the carried part follows
  }
  palabra_ = false;
  anchoLinea_ += anchoPal_;
  altoLinea_ = std::max(altoLinea_, altoPal_);
  std::string contenido = buf_;
  double ancho = anchoLinea_;
  // The trailing blank is dropped from text and width, so right and centred alignment work with
  // the visible width. The size test protects the leading blank that each line starts with.
  if (contenido.size() > 1 && contenido.back() == ' ') {
    contenido.pop_back();
    ancho -= anchoBlanco_;
  }
  auto p = std::make_unique<tHTMLParrafo>(&html_);
  p->Suma = suma_;
  p->X = posX_ ? -html_.HazEscala(posXValor_) : xInicio_;
  p->Ancho = static_cast<int>(std::lround(std::max(ancho, 0.0)));
  p->Alto = altoLinea_ + extra;
  p->Alineacion = alineacionLinea_;
  p->Contenido = std::move(contenido);
  p->Marcas = marcas_ | (altoFijo_ > 0 && !tablas_.empty() ? kMarcaAltoFijo : 0) |
              (extra > 0 ? kMarcaParrafo : 0) | (EnEncabezado() ? kMarcaEncabezado : 0);
  p->Borde = borde_;
  p->ColorBorde = colorBorde_;
  p->CajaX = cajaX_;
  p->CajaY = cajaY_;
  p->ColSpan = colSpan_;
  // On a table line this field carries cabecera_ instead of a cell's span.
  p->RowSpan = (marcas_ & kMarcaTabla) ? cabecera_ : rowSpan_;
  p->VAlign = tablas_.empty() && !(marcas_ & kMarcaTabla) ? valignCuerpo_ : valign_;
  p->Pagina = primeroGrupo_ && rol_ == kRolGrupo ? kRolPrimeroGrupo : rol_;
  // Only the first line saved for the group gets the special role.
  if (p->Pagina == kRolPrimeroGrupo) primeroGrupo_ = false;
  p->AnchoFijo = anchoFijo_;
  p->MinimoTabla = minimoTabla_;
  p->AltoFijo = tablas_.empty() ? 0 : altoFijo_;
  if ((marcas_ & kMarcaTabla) && alineacionTabla_ != kHereda) p->Alineacion = alineacionTabla_;
  tHTMLParrafo* raw = p.get();
  // Each line owns the next through Siguiente and html_ owns the first; ultimaLinea_ is a plain
  // pointer to the tail, taken before the move empties p.
  if (ultimaLinea_)
    ultimaLinea_->Siguiente = std::move(p);
  else
    html_.Parrafos = std::move(p);
  ultimaLinea_ = raw;
  NuevaLinea();
}

}  // namespace lectura
