// Microbiology blocks of a report line: the germs isolated and the
// sensitivity tables of its antibiogram, in the layout that the section's
// ANTIBIOGRAMA parameter chooses, and the germ list of the result text.
#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Format.h"
#include "reports/builder/Germenes.h"
#include "reports/builder/Imprime.h"
#include "reports/tokens/Textos.h"

namespace {

// A sensitivity letter that counts: an upper-case letter.
bool Cuenta(char c) { return c >= 'A' && c <= 'Z'; }

const char* ParametroLetra(char c) {
  switch (c) {
    case 'A': return "ALTERNATIVO";
    case 'B': return "LACTAMASA";
    case 'E': return "ELECCION";
    case 'I': return "INTERMEDIO";
    case 'M': return "MODERADO";
    case 'N': return "NEGATIVO";
    case 'P': return "POSITIVO";
    case 'R': return "RESISTENTE";
    case 'S': return "SENSIBLE";
    case 'T': return "TFG";
    default: return nullptr;
  }
}

const char* const kSinCabecera = "<!--ZENTA TABLA CABECERA=\"0\"-->";
const char* const kConCabecera = "<!--ZENTA TABLA CABECERA=\"1\"-->";

}  // namespace

const tResultado* TDMImprime::ResultadoDeLinea() {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return nullptr;
  const int i = Nucleo.BuscaPrueba(it->Clave);
  if (i <= 0) return nullptr;
  it->Indice = i;
  if (!Nucleo.SeleccionaValor(i)) return nullptr;
  return Nucleo.Actual;
}

bool TDMImprime::LeeAntibiograma() {
  const tResultado* r = ResultadoDeLinea();
  if (r == nullptr) return false;
  Bloques.Antibiograma.LeeString(r->BINARIO);
  return Bloques.Antibiograma.getNG() > 0;
}

std::string TDMImprime::HazGermen() {
  if (!LeeAntibiograma()) return "";
  std::string r;
  for (int g = 1; g <= Bloques.Antibiograma.getNG(); ++g) {
    if (g > 1) r += "&nbsp;";
    r += Format("<i>%s</i><BR>", germenes::TextoGermen(Textos, Bloques.Antibiograma, g));
  }
  return r;
}

void TDMImprime::HazMicro0(bool listaGermenes, bool columnasCMI) {
  if (!LeeAntibiograma()) return;
  const tAntibiograma& ab = Bloques.Antibiograma;
  const int ng = ab.getNG(), na = ab.getNA();
  const bool multi = ng > 1;
  const std::string clave = escapa::Marca(Lineas.ItemActual->Clave);
  auto descripcion = [&](const std::string& d) { return SinTokens(Tipos::TrataHTML(Textos.MiraIdiomas(d))); };
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  if (listaGermenes) {
    CierraTabla();
    p.Clear();
    for (int i = 1; i <= ng; ++i) {
      std::string etiqueta = Format("<XG %s:%d=%s>%s</XG>", clave, i, escapa::Marca(ab.getCG(i)), descripcion(ab.getDG(i)));
      const std::string col = ab.getCOL(i);
      if (!col.empty()) {
        std::string cuenta = SinTokens(Tipos::TrataHTML(col));
        if (col.back() >= '0' && col.back() <= '9') cuenta += " " + Textos.BuscaParam("UFC");
        etiqueta += Format(" - <XH %s:%d>%s</XH>", clave, i, cuenta);
      }
      const std::string cabecera = PonGermen(i);
      if (multi)
        p.Add(Format("<BLOCKQUOTE><xx>%s %d:</xx> <b>%s</b></BLOCKQUOTE><BR>", cabecera, i, etiqueta));
      else
        p.Add(Format("<BLOCKQUOTE><xx>%s:</xx> <b>%s</b></BLOCKQUOTE><BR>", cabecera, etiqueta));
      if (Bloques.ComentarioGermen > " ")
        p.Add("<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- " + SinTokens(Tipos::TrataHTML(Bloques.ComentarioGermen)) +
              "</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>");
      else
        p.Add("<br>");
    }
    Salida.PARSER.Parse();
  }
  // Germs and antibiotics with at least one counting letter.
  std::vector<bool> germenes(static_cast<std::size_t>(ng), false), antibioticos(static_cast<std::size_t>(na), false);
  bool alguno = false;
  for (int k = 1; k <= ng; ++k)
    for (int j = 1; j <= na; ++j)
      if (Cuenta(ab.getSEN(k, j))) {
        germenes[static_cast<std::size_t>(k) - 1] = antibioticos[static_cast<std::size_t>(j) - 1] = alguno = true;
      }
  if (!alguno) return;
  if (!listaGermenes) CierraTabla();
  const int borde = StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA.BORDE"), 0);
  const int celda = StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA.CELDA"), 2);
  p.Clear();
  if (ng == 1) p.Add(kSinCabecera);
  p.Add(Format("<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"%d\" CELLSPACING=\"%d\">", borde, celda));
  p.Add("<CAPTION><xx>" + PonAnti2(germenes) + "</xx></CAPTION>");
  if (multi || columnasCMI) {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD>";
    std::string unico = Textos.BuscaParam("TITULOSENSIBILIDAD");
    if (unico.empty()) unico = descripcion(ab.getDG(1));
    for (int k = 1; k <= ng; ++k) {
      if (!germenes[static_cast<std::size_t>(k) - 1]) continue;
      fila += Format("<TD ALIGN=\"CENTER\"><xx><B>%s</B></xx></TD>", multi ? descripcion(ab.getDG(k)) : unico);
      if (columnasCMI) fila += Format("<TD ALIGN=\"CENTER\"><xx><B>%s</B></xx></TD>", Textos.BuscaParam("CMI"));
    }
    p.Add(fila + "</TR>");
  }
  for (int j = 1; j <= na; ++j) {
    if (!antibioticos[static_cast<std::size_t>(j) - 1]) continue;
    std::string fila = "<TR>" + Format("<TD BGCOLOR=\"#DDDDDD\"><XI %s:%d=%s>%s</XI></TD>", clave, j,
                                       escapa::Marca(ab.getCA(j)), descripcion(ab.getDA(j)));
    for (int k = 1; k <= ng; ++k) {
      if (!germenes[static_cast<std::size_t>(k) - 1]) continue;
      const char* param = Cuenta(ab.getSEN(k, j)) ? ParametroLetra(ab.getSEN(k, j)) : nullptr;
      const std::string texto = param ? Textos.BuscaParam(param) : "";
      if (texto.empty())
        fila += "<TD ALIGN=\"CENTER\">&nbsp;</TD>";
      else
        fila += Format("<TD ALIGN=\"CENTER\"><XJ %s:%d:%d>%s</XJ></TD>", clave, k, j, texto);
      if (columnasCMI)
        fila += Format("<TD ALIGN=\"CENTER\"><XK %s:%d:%d>%s</XK></TD>", clave, k, j,
                       SinTokens(Tipos::TrataHTML(ab.getCMI(k, j))));
    }
    p.Add(fila + "</TR>");
  }
  p.Add("</TABLE></CENTER><BR>");
  if (ng == 1) p.Add(kConCabecera);
  Salida.PARSER.Parse();
}

void TDMImprime::HazMicro1(bool dosPorFila) {
  if (!LeeAntibiograma()) return;
  const tAntibiograma& ab = Bloques.Antibiograma;
  const int ng = ab.getNG(), na = ab.getNA();
  CierraTabla();
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  std::vector<int> mostrados;
  for (int i = 1; i <= ng; ++i) {
    const std::string cabecera = PonGermen(i);
    if (ng == 1)
      p.Add(Format("<BLOCKQUOTE>%s: <b>%s</b></BLOCKQUOTE><BR>", cabecera, germenes::TextoGermen(Textos, Bloques.Antibiograma, i)));
    else
      p.Add(Format("<BLOCKQUOTE>%s %d: <b>%s</b></BLOCKQUOTE><BR>", cabecera, i, germenes::TextoGermen(Textos, Bloques.Antibiograma, i)));
    for (int j = 1; j <= na; ++j)
      if (Cuenta(ab.getSEN(i, j))) {
        mostrados.push_back(i);
        break;
      }
  }
  const int c = static_cast<int>(mostrados.size());
  p.Add(kSinCabecera);
  if (c > 0) p.Add("<CENTER>");
  const bool pares = c >= 2 && dosPorFila;
  if (pares) p.Add("<TABLE CELLPADDING=\"10\">");
  const int borde = StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA.BORDE"), 0);
  const int celda = StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA.CELDA"), 2);
  for (int idx = 0; idx < c; ++idx) {
    const int g = mostrados[static_cast<std::size_t>(idx)];
    if (!pares) {
      p.Add("<!--ZENTA PARRAFO-->");
    } else {
      if (idx % 2 == 0) p.Add("<TR>");
      p.Add("<TD>");
    }
    p.Add(Format("<TABLE CELLPADDING=\"3\" BORDER=\"%d\" CELLSPACING=\"%d\">", borde, celda));
    if (ng == 1)
      p.Add("<CAPTION>" + PonAnti1(g) + "</CAPTION>");
    else
      p.Add(Format("<CAPTION><B>%s</B></CAPTION>", SinTokens(Tipos::TrataHTML(Textos.MiraIdiomas(ab.getDG(g))))));
    for (int j = 1; j <= na; ++j) {
      const char letra = ab.getSEN(g, j);
      const char* param = Cuenta(letra) ? ParametroLetra(letra) : nullptr;
      const std::string texto = param ? Textos.BuscaParam(param) : "";
      if (texto.empty()) continue;
      p.Add(Format("<TR><TD BGCOLOR=\"#DDDDDD\">%s</TD><TD ALIGN=\"CENTER\">%s</TD></TR>",
                   SinTokens(Tipos::TrataHTML(Textos.MiraIdiomas(ab.getDA(j)))), texto));
    }
    p.Add("</TABLE>");
    if (!pares) {
      if (idx + 1 < c) p.Add("<BR>");
      p.Add("<!--ZENTA /PARRAFO-->");
    } else {
      p.Add("</TD>");
      if (idx % 2 == 1) p.Add("</TR>");
    }
  }
  if (pares) {
    if (c % 2 == 1) p.Add("<TD></TD></TR>");
    p.Add("</TABLE>");
  }
  if (c > 0) p.Add("</CENTER>");
  p.Add(kConCabecera);
  Salida.PARSER.Parse();
}

void TDMImprime::HazMicro2() {
  if (!LeeAntibiograma()) return;
  const tAntibiograma& ab = Bloques.Antibiograma;
  int compartidos = 0;
  for (int j = 1; j <= ab.getNA(); ++j) {
    int germenes = 0;
    for (int k = 1; k <= ab.getNG(); ++k)
      if (Cuenta(ab.getSEN(k, j))) ++germenes;
    if (germenes > 1) ++compartidos;
  }
  if (compartidos == 0)
    HazMicro1(true);
  else
    HazMicro0(true, false);
}
