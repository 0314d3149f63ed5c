// Measuring headers and footers and paginating the body: page breaks,
// kept-together groups, split tables with repeated header rows, bottom-placed
// blocks and the two-column mode.
#include <algorithm>
#include <map>
#include <vector>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "render/Maquetado.h"
#include "render/VelorHTML.h"

namespace maquetado {
namespace {

bool EsPie(int rol) { return rol == kRolPie || rol == kRolPieFinal || rol < kRolPieK; }

// A copy of a line with the lines of its table, not the lines after it.
std::unique_ptr<tHTMLParrafo> Copia(const tHTMLParrafo& o) {
  auto c = std::make_unique<tHTMLParrafo>(o.Html);
  c->X = o.X; c->Y = o.Y; c->Pagina = o.Pagina; c->RolOriginal = o.RolOriginal;
  c->Ancho = o.Ancho; c->Alto = o.Alto; c->AnchoFijo = o.AnchoFijo; c->AltoFila = o.AltoFila;
  c->Alineacion = o.Alineacion; c->Contenido = o.Contenido; c->Marcas = o.Marcas;
  c->Borde = o.Borde; c->ColorBorde = o.ColorBorde; c->CajaX = o.CajaX; c->CajaY = o.CajaY;
  c->CajaAncho = o.CajaAncho; c->CajaAlto = o.CajaAlto; c->ColSpan = o.ColSpan;
  c->RowSpan = o.RowSpan; c->MinimoTabla = o.MinimoTabla; c->AltoFijo = o.AltoFijo;
  c->VAlign = o.VAlign; c->TamanoBase = o.TamanoBase; c->PosYFija = o.PosYFija;
  c->TextoXML = o.TextoXML; c->Suma = o.Suma; c->FilaY = o.FilaY; c->FilaAlto = o.FilaAlto;
  std::unique_ptr<tHTMLParrafo>* cola = &c->Hijos;
  for (const tHTMLParrafo* h = o.Hijos.get(); h; h = h->Siguiente.get()) {
    *cola = Copia(*h);
    cola = &(*cola)->Siguiente;
  }
  return c;
}

class TPaginador {
 public:
  explicit TPaginador(TVelorHTML& html) : h_(html) {}
  void Pagina();

 private:
  int Tope() const { return pagina_ == 1 && !h_.CabeceraPrimera ? 0 : h_.AltoCabecera; }
  void NuevaPagina(tHTMLParrafo* actual);
  void Saltopie(tHTMLParrafo* actual);
  void PaginaTabla(tHTMLParrafo* t);
  bool IntentaDividir(tHTMLParrafo* t, int intento, bool& nueva);
  void Divide(tHTMLParrafo* t, const std::vector<tHTMLParrafo*>& lineas,
              const std::vector<size_t>& filas, size_t corte, int enFila, int inset);

  void LlevaEncabezados(tHTMLParrafo* p, int paginaAntes);

  TVelorHTML& h_;
  // The heading lines placed last on the current page, with their X before
  // placing: a heading is never left alone at the foot of a page.
  std::vector<std::pair<tHTMLParrafo*, int>> encabezados_;
  int pagina_ = 1;
  int y_ = 0;
  int desplaza_ = 0;
  tHTMLParrafo* abajo_ = nullptr;
  bool avisoAlto_ = false;
};

void TPaginador::Saltopie(tHTMLParrafo* actual) {
  if (abajo_) {
    const int baja = h_.AltoUtil - y_ - 1;
    if (baja > 0)
      for (tHTMLParrafo* q = abajo_; q && q != actual; q = q->Siguiente.get())
        if (q->Pagina == pagina_) q->Y += baja;
    abajo_ = nullptr;
  }
  if (h_.DobleColumna) {
    if (desplaza_ == 0) {
      desplaza_ = h_.AnchoUtil + 2 * h_.Separacion;
      --pagina_;  // the right column stays on the same page
    } else {
      desplaza_ = 0;
    }
  }
}

void TPaginador::NuevaPagina(tHTMLParrafo* actual) {
  Saltopie(actual);
  ++pagina_;
  y_ = Tope();
}

// Splits table t before the row at index `corte` of `filas`, or, when `enFila`
// is above 0, before its line at that index of `lineas`, inside the row.
void TPaginador::Divide(tHTMLParrafo* t, const std::vector<tHTMLParrafo*>& lineas,
                        const std::vector<size_t>& filas, size_t corte, int enFila, int inset) {
  const size_t H = static_cast<size_t>(std::max(t->RowSpan, 0));
  const int S = lineas[filas[0]]->FilaY - inset;  // caption height
  const size_t desde = enFila > 0 ? static_cast<size_t>(enFila) : filas[corte];
  tHTMLParrafo* primera = lineas[desde];
  const int yCorte = enFila > 0 ? primera->Y : primera->FilaY;
  const int base = lineas[filas[std::min(H, filas.size() - 1)]]->FilaY - S;
  const int delta = yCorte - base;
  const int altoAntes = t->Alto, margenCaja = t->Alto - t->CajaAlto;

  // The continuation: T's attributes, body role, the header rows, the moved rows.
  auto c = Copia(*t);
  c->Hijos.reset();
  c->Pagina = kRolCuerpo;
  c->RolOriginal = kRolCuerpo;
  std::unique_ptr<tHTMLParrafo>* cola = &c->Hijos;
  const size_t finCabecera = H < filas.size() ? filas[H] : lineas.size();
  for (size_t i = filas[0]; i < finCabecera && H > 0; ++i) {
    *cola = Copia(*lineas[i]);
    (*cola)->Y -= S;
    (*cola)->CajaY -= S;
    (*cola)->FilaY -= S;
    cola = &(*cola)->Siguiente;
  }
  tHTMLParrafo* anterior = lineas[desde - 1];
  *cola = std::move(anterior->Siguiente);
  for (tHTMLParrafo* q = cola->get(); q; q = q->Siguiente.get()) {
    q->Y -= delta;
    q->CajaY -= delta;
    q->FilaY -= delta;
  }

  if (enFila > 0) {
    // The row is cut at a line: that line starts a row and cell of its own.
    tHTMLParrafo* fila = lineas[filas[corte]];
    const int queda = yCorte - fila->FilaY;
    tHTMLParrafo* celda = fila;
    for (size_t i = filas[corte]; i < desde; ++i)
      if (lineas[i]->Marcas & kMarcaCelda) celda = lineas[i];
    const int arriba = fila->FilaY - celda->CajaY, extra = celda->CajaAlto - fila->FilaAlto;
    primera->Marcas |= kMarcaFila | kMarcaCelda;
    primera->FilaY = base;
    primera->FilaAlto = std::max(fila->FilaAlto - queda, primera->Alto);
    primera->CajaX = celda->CajaX;
    primera->CajaAncho = celda->CajaAncho;
    primera->CajaY = base - arriba;
    primera->CajaAlto = primera->FilaAlto + extra;
    primera->Borde = celda->Borde;
    primera->ColorBorde = celda->ColorBorde;
    fila->FilaAlto = queda;
    for (size_t i = filas[corte]; i < desde; ++i)
      if (lineas[i]->Marcas & kMarcaCelda)
        lineas[i]->CajaAlto = std::min(lineas[i]->CajaAlto, queda + extra);
  }

  // Heights from the rows each table holds.
  auto alto = [&](const tHTMLParrafo* tabla) {
    const tHTMLParrafo* ultima = nullptr;
    for (const tHTMLParrafo* q = tabla->Hijos.get(); q; q = q->Siguiente.get())
      if (q->Marcas & kMarcaFila) ultima = q;
    return ultima ? ultima->FilaY + ultima->FilaAlto + inset : tabla->Alto;
  };
  t->Alto = alto(t);
  t->CajaAlto = std::max(t->Alto - margenCaja, 0);
  c->Alto = alto(c.get());
  c->CajaAlto = std::max(c->Alto - margenCaja, 0);
  (void)altoAntes;
  c->Siguiente = std::move(t->Siguiente);
  t->Siguiente = std::move(c);
}

bool TPaginador::IntentaDividir(tHTMLParrafo* t, int intento, bool& nueva) {
  nueva = false;
  std::vector<tHTMLParrafo*> lineas;
  std::vector<size_t> filas;
  for (tHTMLParrafo* q = t->Hijos.get(); q; q = q->Siguiente.get()) {
    if (q->Marcas & kMarcaFila) filas.push_back(lineas.size());
    lineas.push_back(q);
  }
  const size_t H = static_cast<size_t>(std::max(t->RowSpan, 0));
  if (filas.empty() || H >= filas.size()) return false;
  const tHTMLParrafo* ultima = lineas[filas.back()];
  const int inset = t->Alto - ultima->FilaY - ultima->FilaAlto;
  auto fondo = [&](size_t k) {
    const tHTMLParrafo* f = lineas[filas[k]];
    return f->FilaY + f->FilaAlto + inset;
  };
  int A = h_.AltoUtil - y_;
  if ((A < lineas[filas[H]]->FilaY || fondo(H) > A || A <= t->MinimoTabla) && y_ > Tope()) {
    NuevaPagina(t);
    nueva = true;
    A = h_.AltoUtil - y_;
    if (y_ + t->Alto <= h_.AltoUtil) return false;
  }
  // Before the first row that does not end within the space left.
  size_t k = H;
  while (k < filas.size() && fondo(k) <= A) ++k;
  if (k > H && k < filas.size()) {
    Divide(t, lineas, filas, k, 0, inset);
    return true;
  }
  if (intento < 2 || k != H) return false;
  // Inside the row: before its first line that does not end within the space,
  // keeping at least one line of the row on this page.
  const size_t finFila = H + 1 < filas.size() ? filas[H + 1] : lineas.size();
  for (size_t i = filas[H] + 1; i < finFila; ++i) {
    if (lineas[i]->Y + lineas[i]->Alto + inset > A) {
      Divide(t, lineas, filas, H, static_cast<int>(i), inset);
      return true;
    }
  }
  return false;
}

void TPaginador::PaginaTabla(tHTMLParrafo* t) {
  bool nueva = false;
  if (t->MinimoTabla > 0) {
    if (IntentaDividir(t, 1, nueva)) return;
    if (!nueva && y_ > Tope()) NuevaPagina(t);
    if (y_ + t->Alto <= h_.AltoUtil || IntentaDividir(t, 2, nueva)) return;
  } else {
    // Never split: a table that does not fit goes to the next page; only one
    // taller than a whole page body is split, so that no row is lost.
    if (y_ > Tope()) NuevaPagina(t);
    if (y_ + t->Alto <= h_.AltoUtil) return;
    RegLOG().Registra("Tabla sin dividir más alta que la página: la dividimos"_w);
    if (IntentaDividir(t, 1, nueva) || IntentaDividir(t, 2, nueva)) return;
  }
  RegLOG().Registra("Tabla más alta que la página: sale del cuerpo de la página "_w +
                    IntToStr(pagina_));
}

// Line p has just begun a new page: the heading lines that ended the page
// before, when something else stands above them there, move to the top of
// the new page with it. A table moved to the new page takes them only when
// it still fits below them (it was split for a page without them).
void TPaginador::LlevaEncabezados(tHTMLParrafo* p, int paginaAntes) {
  if (pagina_ == paginaAntes || encabezados_.empty()) {
    if (pagina_ != paginaAntes) encabezados_.clear();
    return;
  }
  tHTMLParrafo* primero = encabezados_.front().first;
  int alto = 0;
  for (const auto& [h, x] : encabezados_) alto += h->Alto;
  const bool arriba = primero->Y <= (primero->Pagina == 1 && !h_.CabeceraPrimera ? 0 : h_.AltoCabecera);
  const bool cabe = y_ + alto + ((p->Marcas & kMarcaTabla) ? p->Alto : 0) <= h_.AltoUtil;
  if (primero->Pagina == paginaAntes && !arriba && cabe) {
    for (const auto& [h, x] : encabezados_) {
      h->Pagina = pagina_;
      h->X = x + desplaza_;
      y_ = Alineamos(*h, y_, 0, h_.AnchoUtil);
    }
  }
  encabezados_.clear();
}

void TPaginador::Pagina() {
  const int completo = h_.Margenes.Right - h_.Margenes.Left;
  h_.AnchoUtil = completo;
  tHTMLParrafo* primera = h_.Parrafos.get();

  // Headers, alternative headers, footers.
  int y = 0;
  for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get())
    if (p->Pagina == kRolCabecera) y = Alineamos(*p, y, 0, completo);
  h_.AltoCabecera = y;
  bool racha = false;
  for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get()) {
    if (p->Pagina != kRolCabeceraAlt) {
      racha = false;
      continue;
    }
    if (!racha) y = 0;
    racha = true;
    y = Alineamos(*p, y, 0, completo);
  }
  int c = 0, d = 0;
  std::map<int, int> grupos;
  for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get()) {
    if (p->Pagina == kRolPie) c = Alineamos(*p, c, 0, completo);
    else if (p->Pagina == kRolPieFinal) d = Alineamos(*p, d, 0, completo);
    else if (p->Pagina < kRolPieK) {
      int& g = grupos[p->Pagina];
      g = Alineamos(*p, g, 0, completo);
    }
  }
  for (const auto& [rol, alto] : grupos) c = std::max(c, alto);
  h_.AltoUtil -= std::max(c, d);
  if (h_.AltoUtil <= h_.AltoCabecera)
    RegLOG().Registra("Cabecera y pies más altos que la página: cada línea irá en su página"_w);
  if (h_.DobleColumna) h_.AnchoUtil = completo / 2 - h_.Separacion;

  // The body.
  for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get()) p->RolOriginal = p->Pagina;
  y_ = Tope();
  for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get()) {
    int rol = p->Pagina;
    if (EsPie(rol)) {
      p->Y += h_.AltoUtil;
      continue;
    }
    if (rol == kRolCabecera || rol == kRolCabeceraAlt) continue;
    if (rol == kRolPrimeroGrupo) {
      long long suma = p->Alto;
      for (tHTMLParrafo* q = p->Siguiente.get(); q && q->Pagina == kRolGrupo; q = q->Siguiente.get()) {
        suma += q->Alto;
        q->Pagina = kRolCuerpo;
      }
      rol = y_ + suma > h_.AltoUtil && y_ > Tope() ? kRolSalto : kRolCuerpo;
    } else if (rol == kRolSaltoReinicio) {
      h_.PaginaReinicio = pagina_;
      rol = kRolSalto;
    } else if (rol != kRolSalto) {
      rol = kRolCuerpo;
    }
    if (rol == kRolSalto && y_ <= Tope()) rol = kRolCuerpo;
    const int paginaAntes = pagina_;
    if ((p->Marcas & kMarcaTabla) && y_ + p->Alto > h_.AltoUtil) {
      PaginaTabla(p);
    } else if (rol == kRolSalto || y_ + p->Alto > h_.AltoUtil + 4) {
      if (y_ > Tope() || rol == kRolSalto) {
        NuevaPagina(p);
      }
      if (y_ + p->Alto > h_.AltoUtil + 4 && !avisoAlto_) {
        avisoAlto_ = true;
        RegLOG().Registra("Línea más alta que la página en la página "_w + IntToStr(pagina_));
      }
    }
    LlevaEncabezados(p, paginaAntes);
    if (p->VAlign == 2 && !abajo_) abajo_ = p;
    p->Pagina = pagina_;
    const int x = p->X;
    p->X += desplaza_;
    y_ = Alineamos(*p, y_, 0, h_.AnchoUtil);
    // Empty lines right after a heading (a BR) go with it.
    const bool vacia = p->Contenido.size() <= 1 && !(p->Marcas & (kMarcaTabla | kMarcaRegla)) && !p->Hijos;
    if ((p->Marcas & kMarcaEncabezado) || (vacia && !encabezados_.empty()))
      encabezados_.emplace_back(p, x);
    else
      encabezados_.clear();
  }
  h_.Paginas = pagina_;
  if (h_.MaxGrupo > h_.Paginas) {
    h_.Paginas = std::min(h_.MaxGrupo, std::max(kMaxPaginas, pagina_));
    if (h_.MaxGrupo > h_.Paginas)
      RegLOG().Registra("Pie de página K"_w + IntToStr(h_.MaxGrupo) + " fuera de las " +
                        IntToStr(h_.Paginas) + " páginas"_w);
  }
  Saltopie(nullptr);
  const bool ultimaConCabecera = !(h_.Paginas == 1 && !h_.CabeceraPrimera);
  if (!h_.CabeceraUltima && ultimaConCabecera)
    for (tHTMLParrafo* p = primera; p; p = p->Siguiente.get())
      if (p->Pagina == h_.Paginas) p->Y -= h_.AltoCabecera;
}

}  // namespace

void Pagina(TVelorHTML& html) { TPaginador(html).Pagina(); }

}  // namespace maquetado
