// The PDF box and layout set-up, the language adjustments of the markup, the
// page background and the page writing of the report (with the further
// analyses of the same file and the accreditation footer).
#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "render/xml/BloqueXML.h"
#include "reports/builder/Imprime.h"
#include "reports/producer/Pasos.h"
#include "reports/producer/PdfInforme.h"

namespace producer {

// The callback keeps n by reference, so the data core must outlive the layout returned here. The
// report, its background and the accreditation footer each get their own layout from this routine.
std::unique_ptr<TVelorHTML> NuevoHtml(TNucleus& n) {
  auto h = std::make_unique<TVelorHTML>();
  h->OnLeeGrafico = [&n](const std::string& fuente, std::string& bytes) { n.CargaGrafico(fuente, bytes); };
  return h;
}

namespace {

// Takes out the first exact, case-sensitive match only; a text without one comes back unchanged.
std::string QuitaPrimero(const std::string& texto, const std::string& que) {
  const std::size_t at = texto.find(que);
  if (at == std::string::npos) return texto;
  return texto.substr(0, at) + texto.substr(at + que.size());
}

// A text expanded with the bracket tokens of the builder over the loaded analysis.
std::string Expande(TDMImprime& b, const std::string& texto) {
  b.Salida.PARSER.Inicializa();
  b.Salida.PARSER.Plantilla().SetText(texto);
  b.Salida.PARSER.Parse();
  return b.Salida.PARSER.Documento();
}

}  // namespace

void IniPDF(DatosInforme& d, const std::string& fichero) {
  TNucleus& n = d.Nucleo;
  const TStringList m(n.LeeDato("select LIBRE from CONSTS where BLOQUE='SISTEMA' and ITEMS='MARGENES'"));
  // Margins are thousandths of the page side. A missing or non-numeric one counts as 50, which is
  // 105 units on a page 2100 wide.
  auto margen = [&](const char* k) { return StrToIntDef(Trim(m.Values(k)), 50); };
  const int izdo = margen("IZDO"), dcho = margen("DCHO"), sup = margen("SUP"), inf = margen("INF");
  TPdfBox& box = *d.Pdf;
  box.FileName = fichero;
  if (!d.Password.empty()) box.SetUserPassword(d.Password);
  box.BeginDoc();
  TVelorHTML& h = *d.Html;
  h.Escala = 21;
  h.Divisor = 8;
  h.Lienzo = nullptr;
  h.LienzoPDF = &box.Canvas();
  const int w = box.PageWidth, a = box.PageHeight;
  TRect r{0, 0, w, a};
  // The rectangle first shrinks by the mean of the two opposite margins, then shifts by half their
  // difference. With width 2100, IZDO 60 and DCHO 40, dx is 105 and mx is 21, so Left is 126 (60
  // thousandths) and Right is 2016 (40 thousandths from the edge).
  const int dx = w * (izdo + dcho) / 2000, dy = a * (sup + inf) / 2000;
  r.Left += dx;
  r.Right -= dx;
  r.Top += dy;
  r.Bottom -= dy;
  const int mx = w * (izdo - dcho) / 2000, my = a * (sup - inf) / 2000;
  r.Left += mx;
  r.Right += mx;
  r.Top += my;
  r.Bottom += my;
  h.Margenes = r;
}

void AjustaIdioma(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  std::string doc = d.Imprime->GetHTML();
  if (d.InformeVacio) {
    RegLOG().Registra("esta vacío"_w);
    doc = QuitaPrimero(doc, "Validado por:");
    // The first picture named by a "$" key is commented out: "<IMG" becomes "<!----".
    const std::size_t at = doc.find("<IMG SRC=\"$");
    if (at != std::string::npos) doc.replace(at, 4, "<!----");
    for (const char* k : {"FIRMANTE_INICIALES", "FIRMANTE_LINEA"}) {
      const std::string texto = n.LeeDato("select LIBRE from CONSTS where BLOQUE='SISTEMA' and ITEMS=:ITEMS",
                                          {Param("ITEMS", k)});
      if (!texto.empty()) doc = QuitaPrimero(doc, texto);
    }
  } else {
    doc = QuitaPrimero(doc, "¡Nada que informar!"_w);
  }
  if (!n.Idioma.empty()) {
    // A report with a language set loses the notice even when it is empty; without a language, an
    // empty report keeps it.
    doc = QuitaPrimero(doc, "¡Nada que informar!"_w);
    // Month names are matched with their slashes, so 12/Ago/2024 becomes 12/Aug/2024 in INGLES
    // while the same letters inside a word stay as they are.
    auto cambia = [&](const char* de, const std::string& a) { doc = StringReplace(doc, de, a, rfReplaceAll | rfIgnoreCase); };
    cambia("/Ene/", "/Jan/");
    if (n.Idioma == "INGLES") {
      cambia("/Ago/", "/Aug/");
      cambia("/Abr/", "/Apr/");
      cambia("/Dic/", "/Dec/");
    } else if (n.Idioma == "FRANCES") {
      cambia("/Feb/", "/Fév/"_w);
      cambia("/May/", "/Mai/");
      cambia("/Abr/", "/Avr/");
      cambia("/Ago/", "/Aoû/"_w);
      cambia("/Jun/", "/Jui/");
      cambia("/Jul/", "/Jui/");
      cambia("/Dic/", "/Déc/"_w);
    }
  }
  // The text moves into the report's data first, because the pointer passed to the layout must not
  // point into the local doc.
  d.Documento = std::move(doc);
  d.Html->Documento = d.Documento.c_str();
}

// Needs IniPDF to have run, since the background copies the scale of d.Html and draws on the same
// PDF canvas. It returns without a background when no logo is asked for, FondoPDF is "NO" or the
// sheet has no markup.
void AjustaLogo(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  RegLOG().Registra("Miramos logo");
  if (!d.ConLogo) return;
  RegLOG().Registra("Fondo: " + d.FondoPDF + " - " + n.FONDO);
  std::string markup;
  if (d.FondoPDF != "NO") {
    std::string hoja = d.HojaFondo.empty() ? n.FONDO : d.HojaFondo;
    // The sheet comes from the call, then from the data core, and an empty or single-blank name
    // falls back to FONDOWEB.
    if (!(hoja > " ")) hoja = "FONDOWEB";
    markup = n.LeeDato("select LIBRE from LOCAL where BLOQUE='HOJAS' and ITEMS=:ITEMS", {Param("ITEMS", hoja)});
  }
  RegLOG().Registra("Fondo: " + markup);
  d.MarkupFondo = markup;
  if (markup.empty()) return;
  d.HtmlFondo = NuevoHtml(n);
  // d.HtmlFondo owns the background and this is a plain pointer to it, so it has to be cleared
  // before the owner is released, as PdfInforme does.
  d.Html->Fondo = d.HtmlFondo.get();
  // A separate builder is used because Expande reinitialises the parser, and CreaPDF still needs
  // d.Imprime for further dates.
  d.ImprimeFondo = std::make_unique<TDMImprime>(n);
  d.DocumentoFondo = Expande(*d.ImprimeFondo, markup);
  TVelorHTML& f = *d.HtmlFondo;
  f.Documento = d.DocumentoFondo.c_str();
  f.Lienzo = nullptr;
  f.LienzoPDF = &d.Pdf->Canvas();
  f.Escala = d.Html->Escala;
  f.Divisor = d.Html->Divisor;
  f.Margenes = TRect{0, 0, d.Pdf->PageWidth, d.Pdf->PageHeight};
  f.LargoTotal = d.Pdf->PageHeight;
  f.Procesa();
  for (tHTMLParrafo* p = f.Parrafos.get(); p; p = p->Siguiente.get())
    if (p->Pagina == -2) p->Pagina = 1;
}

// Draws the analysis already loaded, then loads, builds and lays out each further date into the
// same PDF box. The last one drawn is left with Registrado false, for PdfInforme to note.
void CreaPDF(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  TVelorHTML& h = *d.Html;
  TPdfBox& box = *d.Pdf;
  h.LargoTotal = box.PageHeight;
  RegLOG().Registra("Largototal 1: " + IntToStr(h.LargoTotal) + " : " + IntToStr(box.PageWidth));
  h.Procesa();

  std::unique_ptr<TVelorHTML> pie;
  std::unique_ptr<TDMImprime> imprimePie;
  std::string documentoPie;
  if (d.Imprime->Lineas.HayAcreditadas) {
    std::string texto = Tipos::ExtraeCampo(d.Imprime->Textos.BuscaParam("ACREDITADA"), 2, '|');
    if (texto.empty()) texto = Tipos::ExtraeCampo(AcreditacionDefecto(), 2, '|');
    RegLOG().Registra("Acreditante: " + texto);
    if (!texto.empty()) {
      // The footer is made once and reused for the whole file; its layout, builder and text are
      // locals that must last until the page loop ends.
      pie = NuevoHtml(n);
      imprimePie = std::make_unique<TDMImprime>(n);
      documentoPie = Expande(*imprimePie, "&nbsp;<!--ZENTA PIE-->" + texto + "<!--ZENTA /PIE-->");
      pie->Documento = documentoPie.c_str();
      pie->Margenes = TRect{50, 0, box.PageWidth, box.PageHeight};
      pie->LargoTotal = box.PageHeight;
      pie->Escala = h.Escala;
      pie->Divisor = h.Divisor;
      pie->LienzoPDF = h.LienzoPDF;
      pie->Procesa();
    }
  }

  d.Paginas = 0;
  int indice = 1;
  std::string siguiente;
  do {
    d.Paginas += h.Paginas;
    for (int p = 1; p <= h.Paginas; ++p) {
      if (p > 1 && d.NadaQueInformar) break;
      if (p == 1) {
        RegLOG().Registra("ponemos ENAC");
        h.FondoUnico = pie.get();
      }
      try {
        h.Visualiza(p, 0);
      } catch (const ETextoXML& e) {
        // A text of a result that cannot be read: no report goes out without it.
        RegLOG().Registra("Texto de la hoja " + IntToStr(p) + " del análisis "_w + IntToStr(d.SID) + ": " + e.what());
        // The exception leaves through PdfInforme, whose Restos deletes the PDF already begun.
        throw EAvisoInforme("El informe tiene un texto que no se puede leer: avise al laboratorio."_w);
      } catch (const EImagenXML& e) {
        // Nor without a picture of its page.
        RegLOG().Registra("Imagen de la hoja " + IntToStr(p) + " del análisis "_w + IntToStr(d.SID) + ": " + e.what());
        throw EAvisoInforme("El informe tiene una imagen que no se puede cargar: avise al laboratorio."_w);
      }
      // Breaks go only between pages, so three pages take two; a further analysis opens its own
      // page once it has loaded.
      if (p < h.Paginas && !d.NadaQueInformar) box.NewPage();
    }
    // A further date that cannot be loaded is skipped: look on to the next one.
    for (;;) {
      siguiente = Tipos::ExtraeCampo(d.OtrasFechas, indice, ',');
      RegLOG().Registra("otros:" + d.OtrasFechas);
      // Advancing before any check lets the continue below move on. With "20240105,20240210,"
      // fields 1 and 2 are tried and the empty field 3 ends the list.
      ++indice;
      if (siguiente.empty()) break;
      const int fecha = StrToIntDef(Trim(siguiente), 0);
      if (fecha == 0) {
        // A date that is zero or not a number ends the whole list; clearing siguiente also stops
        // the outer loop.
        siguiente.clear();
        break;
      }
      // The analysis just drawn is recorded before the next one replaces it.
      if (!d.Registrado) {
        RegLOG().Registra("Actualiza Impreso 1");
        AnotaImpresion(d);
        // Keeps the drawn analysis from being noted twice when several dates in a row fail to
        // load.
        d.Registrado = true;
      }
      if (!n.CargaAnalisis(IntToStr(d.SID), IntToStr(fecha))) continue;
      d.Fecha = fecha;
      d.Registrado = false;
      box.NewPage();
      d.Imprime->Encargo.NoImprimir.SetText(NoImprimir(n));
      d.Imprime->Encargo.SeccionesBloqueadas = d.BloqueoSeccion;
      // Same arguments as for the first analysis in PdfInforme; keep the two calls alike.
      d.Imprime->GeneraHTML(false, d.Modo == 'E', false, d.Completos == "P", true);
      d.Documento = d.Imprime->GetHTML();
      h.Documento = d.Documento.c_str();
      d.NadaQueInformar = false;
      // Lays out the new markup, giving the page count that the next round adds and draws.
      h.Procesa();
      break;
    }
  } while (!siguiente.empty());
  // The footer is destroyed on return while the layout lives on, so its pointer is cleared here.
  h.FondoUnico = nullptr;
}

}  // namespace producer
