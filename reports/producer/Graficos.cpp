// The history graph pages of a report: the head of the report, a title, a
// table of links and one picture per printed numeric test of the values in
// this and the 30 newest earlier analyses of the patient; a test without an
// earlier value says so in place of a picture of one point.
#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/results/Referencias.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "reports/charts/Historial.h"
#include "reports/producer/Pasos.h"
#include "reports/tokens/Textos.h"

namespace producer {

namespace {

constexpr int kAnteriores = 30;

// One graphed test: its values by "date.SID" (sorted as text, so by date).
struct Serie {
  std::string codigo, descripcion, unidades, referencia;
  std::map<std::string, double> valores;
  std::string fichero;
};

bool Numero(const std::string& valor, double& v) { return TryStrToFloat(Trim(valor), v) && std::isfinite(v); }

// The picture files of the pages: removed when the pages are written or the
// report fails.
class Imagenes {
 public:
  ~Imagenes() {
    for (const std::string& f : ficheros_) files::DeleteFile(f);
  }
  void Anota(const std::string& f) { ficheros_.push_back(f); }

 private:
  std::vector<std::string> ficheros_;
};

TDateTime DiaDe(const std::string& yyyymmdd) {
  TDateTime d = 0;
  const int v = StrToIntDef(yyyymmdd, 0);
  if (!TryEncodeDate(v / 10000, v / 100 % 100, v % 100, d)) return 0;
  return d;
}

// Draws one test's picture and saves it as BMP under its file name.
void HazGrafico(const Serie& s) {
  std::vector<graficos::PuntoHistorial> puntos;
  for (const auto& [clave, valor] : s.valores) {
    const TDateTime dia = DiaDe(Tipos::ExtraeCampo(clave, 1, '.'));
    if (dia != 0) puntos.push_back({dia, valor});
  }
  TRasterCanvas lienzo(graficos::kAnchoHistorial, graficos::kAltoHistorial);
  graficos::DibujaHistorial(lienzo, s.descripcion, s.unidades, s.referencia, puntos);
  lienzo.SaveToBMP(s.fichero);
}

std::string Titulo(const std::string& idioma) {
  if (idioma == "INGLES") return "<br><br><center><h2>Tests Graphics</h2></center><br>";
  if (idioma == "FRANCES") return "<br><br><center><h2>Graphiques de test</h2></center><br>";
  return "<br><br><center><h2>Gráficos de las pruebas</h2></center><br>"_w;
}

// What stands in place of the picture of a test that has no earlier value:
// a line of one point is no history.
std::string SinAnteriores(const std::string& idioma) {
  if (idioma == "INGLES") return "no earlier results";
  if (idioma == "FRANCES") return "aucun résultat antérieur"_w;
  return "sin resultados anteriores";
}

}  // namespace

void GeneraGrafico(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  const std::string claves = d.ClavesImpresas;
  const std::string sid = n.Adatos ? n.Adatos->SID : "", fecha = n.Adatos ? n.Adatos->FECHA : "";
  const std::string pid = n.Adatos ? n.Adatos->pid : "";

  // 1. The printed, validated or reported tests with a numeric value.
  std::vector<Serie> series;
  std::string enLista;
  for (const tResultado& r : n.Resultados) {
    const char s = static_cast<char>(std::toupper(static_cast<unsigned char>(r.STATUS)));
    if (std::string_view("GHIJVWY").find(s) == std::string_view::npos) continue;
    const std::string quoted = Tipos::PoneComas(r.PRUEBA);
    if (claves.find(quoted) == std::string::npos) continue;
    double v;
    if (!Numero(r.VALOR, v)) continue;
    if (std::any_of(series.begin(), series.end(), [&](const Serie& x) { return x.codigo == r.PRUEBA; })) continue;
    Serie serie;
    serie.codigo = r.PRUEBA;
    serie.valores[fecha + "." + sid] = v;
    series.push_back(std::move(serie));
    enLista += (enLista.empty() ? "" : ",") + quoted;
  }

  // 2, 3. The newest earlier analyses of the patient and their values.
  if (!enLista.empty() && !pid.empty()) {
    std::string sql = "SELECT SID, FECHA FROM ADATOS WHERE PID=:PID AND FECHA<:FECHA";
    if (!Trim(n.condicion).empty()) sql += " AND (" + n.condicion + ")";
    sql += " ORDER BY FECHA DESC, SID DESC";
    const TStringList anteriores =
        n.LeeBase(n.LimitaFilas(sql, 500), true, true, {Param("PID", pid), Param("FECHA", StrToInt64Def(fecha, 0))});
    const std::size_t cuantos = std::min<std::size_t>(anteriores.Count(), kAnteriores);
    for (std::size_t k = cuantos; k-- > 0;) {
      const std::string asid = Tipos::ExtraeCampo(anteriores[k], 1, '|');
      const std::string afecha = Tipos::ExtraeCampo(anteriores[k], 2, '|');
      const TStringList valores = n.LeeBase(
          "SELECT PRUEBA, VALOR FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND PRUEBA IN (" + enLista + ")", true,
          true, {Param("SID", StrToInt64Def(asid, 0)), Param("FECHA", StrToInt64Def(afecha, 0))});
      for (std::size_t i = 0; i < valores.Count(); ++i) {
        const std::string prueba = Tipos::ExtraeCampo(valores[i], 1, '|');
        double v;
        if (!Numero(Tipos::ExtraeCampo(valores[i], 2, '|'), v)) continue;
        for (Serie& s : series)
          if (s.codigo == prueba) s.valores.emplace(afecha + "." + asid, v);
      }
    }
  }

  // 4. One picture per test with a catalogue row.
  std::string edad = n.Paciente ? n.Paciente->Edad : "";
  if (!edad.empty() && edad.back() >= '0' && edad.back() <= '9') edad += "a";
  const std::string sexo = n.Paciente && !n.Paciente->sexo.empty() ? n.Paciente->sexo.substr(0, 1) : "X";
  const std::string prefijo = DirectorioTemporal() + "G" + RandomHex(8) + "_";
  Imagenes imagenes;
  std::vector<Serie*> enPagina;
  for (Serie& s : series) {
    const TStringList ficha =
        n.LeeBase("SELECT DESCRIPCION, UNIDADES, ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO", true, true,
                  {Param("CODIGO", s.codigo)});
    if (ficha.Count() == 0) continue;
    s.descripcion = Tipos::ExtraeCampo(ficha[0], 1, '|');
    s.unidades = Tipos::ExtraeCampo(ficha[0], 2, '|');
    s.referencia = Tipos::TextoPato(sexo, edad, Tipos::ExtraeCampo(ficha[0], 3, '|'));
    if (n.Idioma > " ") {
      const TStringList tr =
          n.LeeBase("SELECT TITULO, UNIDADES FROM IPRUEBAS WHERE CODIGO=:CODIGO AND IDIOMA=:IDIOMA", true, true,
                    {Param("CODIGO", s.codigo), Param("IDIOMA", n.Idioma)});
      if (tr.Count() > 0) {
        const std::string t = Tipos::ExtraeCampo(tr[0], 1, '|'), u = Tipos::ExtraeCampo(tr[0], 2, '|');
        if (!t.empty()) s.descripcion = t;
        if (!u.empty()) s.unidades = u;
      }
    }
    RegLOG().Registra("Grafico del historial " + s.codigo + ": " +
                      IntToStr(static_cast<std::int64_t>(s.valores.size())) + " valores");
    if (s.valores.size() > 1) {
      s.fichero = prefijo + NombreSeguro(sid + "-" + fecha + "-" + s.codigo) + ".bmp";
      imagenes.Anota(s.fichero);
      HazGrafico(s);
    }
    enPagina.push_back(&s);
  }

  // 5. The head of the report and the title.
  const std::string& doc = d.Documento;
  const std::size_t cab = UpperCase(doc).find(" /CAB");
  const std::size_t fin = doc.find('>', cab == std::string::npos ? 0 : cab);
  std::string markup = fin == std::string::npos ? doc : doc.substr(0, fin + 1);
  markup += Titulo(n.Idioma);

  // 6. The link table, three links a row; 7. the pictures with their anchors.
  markup += "<table width=95%>";
  for (std::size_t i = 0; i < enPagina.size(); ++i) {
    if (i % 3 == 0) markup += "<tr>";
    markup += "<td><ul><li><a href=#" + NombreSeguro(enPagina[i]->codigo) + ">" +
              Tipos::TrataHTML(enPagina[i]->descripcion) + "</a></li></ul></td>";
    if (i % 3 == 2) markup += "</tr>";
  }
  if (enPagina.size() % 3 != 0) markup += "</tr>";
  markup += "</table>";
  for (const Serie* s : enPagina) {
    markup += "<br><a name=#" + NombreSeguro(s->codigo) + ">&nbsp;";
    if (s->fichero.empty())
      markup += "<b>" + Tipos::TrataHTML(s->descripcion) + "</b>: " + SinAnteriores(n.Idioma) + "</a><br>";
    else
      markup += "<img src=\"" + s->fichero + "\" ></a><br>";
  }
  markup += "</html>";

  // 8. Lay the pages out and draw them.
  d.Documento = std::move(markup);
  TVelorHTML& h = *d.Html;
  TPdfBox& box = *d.Pdf;
  h.Documento = d.Documento.c_str();
  h.LargoTotal = box.PageHeight;
  h.Procesa();
  d.Paginas = h.Paginas;
  for (int p = 1; p <= h.Paginas; ++p) {
    h.Visualiza(p, 0);
    if (p < h.Paginas) box.NewPage();
  }
  const auto dibujados =
      std::count_if(enPagina.begin(), enPagina.end(), [](const Serie* s) { return !s->fichero.empty(); });
  RegLOG().Registra("Graficos del historial: " + IntToStr(static_cast<std::int64_t>(dibujados)) + " de " +
                    IntToStr(static_cast<std::int64_t>(enPagina.size())) + " pruebas");
}

}  // namespace producer
