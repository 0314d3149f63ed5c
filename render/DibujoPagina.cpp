// Drawing one page: background documents, the alternative or ordinary
// header, the body with its tables and XML page blocks, the footers with the
// page's running sum, links and named destinations.
#include <cmath>

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"

// Fixed decimals with a comma between groups of three digits: 1234567.5 with 2 decimals gives
// "1,234,567.50".
std::string FormatoNumeroF(int decimales, double valor) {
  decimales = std::clamp(decimales, 0, 18);
  const std::string fijo = FloatToStrFixed(valor + 0.000001, decimales);
  // The sign is taken off before grouping. Left in place it would count as a digit, and "-123"
  // would come out as "-,123".
  const bool negativo = !fijo.empty() && fijo[0] == '-';
  const std::string cuerpo = negativo ? fijo.substr(1) : fijo;
  const std::size_t punto = cuerpo.find('.');
  const std::string entero = cuerpo.substr(0, punto);
  std::string out;
  for (std::size_t i = 0; i < entero.size(); ++i) {
    if (i > 0 && (entero.size() - i) % 3 == 0) out += ',';
    out += entero[i];
  }
  if (punto != std::string::npos) out += cuerpo.substr(punto);
  return negativo ? "-" + out : out;
}

// Receives both the start of a link or anchor, with an index into Nombres, and its end, with a
// negative index. On the PDF canvas a start waits in enlace_ until its end gives the second
// corner. Otherwise entries are gathered in Enlaces, and only when RecogeEnlaces is set.
void TVelorHTML::MiraEnlace(int x, int y, int tipo, int pagina, int indice, int alto) {
  const bool valido = indice >= 0 && indice < static_cast<int>(Nombres.size());
  if (ModoPDF) {
    TCanvas* c = LienzoPDF;
    if (indice >= 0) {
      if (!valido) return;
      enlace_ = {x, y, indice, pagina, tipo};
      std::string& n = Nombres[static_cast<size_t>(indice)];
      if (tipo == 1 && !n.empty() && n[0] == '#') {
        // Changing '#' to '_' marks the destination as defined, so it is not defined again here or
        // on the last page. The name "R" plus the index ties it to its links: index 7 gives "R7".
        n[0] = '_';
        c->DefineName(x, y, "R" + IntToStr(indice));
      }
      return;
    }
    // Only links to places inside the document get an area here. Both first characters are
    // accepted because the target may already have been defined.
    if (enlace_.indice >= 0 && enlace_.tipo == 0) {
      const std::string& n = Nombres[static_cast<size_t>(enlace_.indice)];
      if (!n.empty() && (n[0] == '#' || n[0] == '_'))
        c->SetLink(enlace_.x, enlace_.y, x, y + alto, "R" + IntToStr(enlace_.indice));
    }
    enlace_ = {};
    return;
  }
  if (!RecogeEnlaces) return;
  if (indice >= 0) {
    // At most 200 entries are kept. The zero second corner marks an entry as open until its end
    // arrives.
    if (Enlaces.size() < 200) Enlaces.push_back({x, y, 0, 0, indice, pagina, tipo});
    return;
  }
  // An end closes the entry still open; ends of lines without one change nothing.
  if (!Enlaces.empty() && Enlaces.back().x2 == 0) {
    Enlaces.back().x2 = x;
    Enlaces.back().y2 = y + alto;
  }
}

// Draws the lines of one table level and goes down into nested ones, whose positions are relative
// to their parent line. The result is the Suma of the last visible line, even if empty, unless a
// nested table under that line gives one that is not.
std::string TVelorHTML::HaciendoTabla(int x, int y, tHTMLParrafo* primera, const std::string* suma) {
  std::string ultima;
  TCanvas* c = LienzoActivo();
  for (tHTMLParrafo* q = primera; q; q = q->Siguiente.get()) {
    if (q->Alineacion == 6) continue;
    DibujaLinea(*q, *c, suma, totalPaginas_, mostrada_, y, x);
    ultima = q->Suma;
    if (q->Hijos) {
      const std::string dentro = HaciendoTabla(x + q->X, y + q->Y, q->Hijos.get(), suma);
      if (!dentro.empty()) ultima = dentro;
    }
  }
  return ultima;
}

// Draws in a fixed order: backgrounds, alternative header, ordinary header and body, footers. The
// footers come last because they print the sum that the body yields. The result is the running sum
// up to this page, to be passed as sumaAnterior for the next one.
double TVelorHTML::Visualiza(int pagina, double sumaAnterior) {
  TCanvas* c = LienzoActivo();
  // A call made while this component is already drawing returns 0, so documents that are each
  // other's background do not recurse without end. Fin clears the flag on every way out,
  // exceptions included.
  if (!c || dibujando_) return 0;
  dibujando_ = true;
  struct Fin {
    bool& b;
    ~Fin() { b = false; }
  } fin{dibujando_};

  if (ModoPDF) {
    auto fondo = [&](TVelorHTML* otro) {
      if (!otro || otro == this) return;
      const TFont guardada = c->Font();
      c->Font().Style = 0;
      c->Font().Size = LeeFuente(2);
      c->Font().Color = clBlack;
      c->Font().Name = Nombres.empty() ? FuenteVariable : Nombres[0];
      otro->Visualiza(1, 0);
      c->Font() = guardada;
    };
    if (FondoUnico) {
      TVelorHTML* unico = FondoUnico;
      // Cleared before drawing, so this background appears on a single page even if drawing it
      // throws.
      FondoUnico = nullptr;
      fondo(unico);
    }
    if (Fondo) {
      RegLOG().Registra("cambiamos fuente " + IntToStr(pagina));
      fondo(Fondo);
    }
  }
  if (pagina == 1) Variables.Clear();
  // Set after the backgrounds, because their own Visualiza sets a scale too.
  PonEscalaXY(Escala, Divisor);

  mostrada_ = DesplazaPagina + pagina;
  totalPaginas_ = Paginas;
  // Numbering in two parts: with a restart at 3, 10 pages and no offset, page 2 shows as 2 of 3
  // and page 5 as 2 of 7.
  if (PaginaReinicio > 0) {
    totalPaginas_ = PaginaReinicio;
    if (pagina > PaginaReinicio) {
      mostrada_ = DesplazaPagina + pagina - PaginaReinicio;
      totalPaginas_ = Paginas - PaginaReinicio;
    }
  }
  const int izquierda = Margenes.Left, arriba = Margenes.Top;
  // XML blocks go to their callback and yield no sum. For the other lines only the sum found in
  // their table is returned, not their own.
  auto dibuja = [&](tHTMLParrafo* p, const std::string* suma) {
    if (!p->TextoXML.empty()) {
      if (DibujaXML) DibujaXML(*this, *c, *p, AltoCabecera + arriba);
      return std::string();
    }
    DibujaLinea(*p, *c, suma, totalPaginas_, mostrada_, arriba, izquierda);
    if (!p->Hijos || p->Alineacion == 6) return std::string();
    return HaciendoTabla(izquierda + p->X, arriba + p->Y, p->Hijos.get(), suma);
  };

  // The alternative header in force: the last run met up to this page.
  tHTMLParrafo* alternativa = nullptr;
  {
    bool racha = false;
    for (tHTMLParrafo* p = Parrafos.get(); p && p->Pagina <= pagina; p = p->Siguiente.get()) {
      const bool alt = p->Pagina == kRolCabeceraAlt;
      // Only the first line of each unbroken run is kept, so a later run replaces an earlier one
      // as a whole.
      if (alt && !racha) alternativa = p;
      racha = alt;
    }
  }
  if (alternativa)
    for (tHTMLParrafo* p = alternativa; p && p->Pagina == kRolCabeceraAlt; p = p->Siguiente.get())
      dibuja(p, nullptr);

  const bool ultima = pagina == Paginas;
  const bool cabecera = !alternativa && !(pagina == 1 && !CabeceraPrimera) &&
                        !(ultima && !CabeceraUltima);
  std::string suma;
  for (tHTMLParrafo* p = Parrafos.get(); p; p = p->Siguiente.get()) {
    if (p->Pagina == pagina || (cabecera && p->Pagina == kRolCabecera)) {
      const std::string s = dibuja(p, nullptr);
      if (!s.empty()) suma = s;
    }
  }

  double valor = 0;
  {
    std::string t;
    for (char ch : suma)
      if (ch != ',') t += ch;
    if (!TryStrToFloat(Trim(t), valor) || !std::isfinite(valor)) valor = 0;
  }
  // The footer shows what this page adds: after 1000, a running "1,250.00" is printed as "250.00".
  // A difference of zero or less leaves the text alone, and `valor` stays the running sum.
  if (pagina > 1 && sumaAnterior > 0 && suma.size() > 1) {
    const double dif = valor - sumaAnterior;
    if (dif > 0) suma = FormatoNumeroF(2, dif);
  }

  const bool pie = !(pagina == 1 && !PiePrimera) && !(ultima && !PieUltima);
  for (tHTMLParrafo* p = Parrafos.get(); p; p = p->Siguiente.get()) {
    const int rol = p->Pagina;
    // Three kinds of footer: the ordinary one, the one for the last page, and one bound to a page
    // number. The reader stores ULTIMO=K3 as kRolPieK - 3, which matches on page 3 whatever `pie`
    // says.
    if ((rol == kRolPie && pie) || (rol == kRolPieFinal && ultima) || rol == kRolPieK - pagina)
      dibuja(p, &suma);
  }

  // Names still starting with '#' met no anchor on the pages drawn. They get a place on the last
  // page so that links to them have a destination.
  if (ModoPDF && ultima)
    for (std::size_t i = 1; i < Nombres.size(); ++i)
      if (!Nombres[i].empty() && Nombres[i][0] == '#') c->DefineName(10, 10, "R" + IntToStr(static_cast<std::int64_t>(i)));
  return valor;
}
