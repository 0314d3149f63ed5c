// The chart tokens on the demo's chart analysis (rows, pictures, the cases
// that give nothing, the demo's bar charts read back in percent), the token
// reader, and the history picture's axis, drawing and dated time axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/base/Files.h"
#include "platform/draw/PdfBox.h"
#include "platform/draw/Picture.h"
#include "render/charts/Grafico.h"
#include "reports/charts/Historial.h"
#include "reports/charts/LecturaGrafico.h"
#include "tests/reports/DemoInforme.h"
#include "tests/render/PdfProbe.h"

using informe::DemoInforme;

namespace {

std::string Token(std::initializer_list<const char*> lineas) {
  std::string t;
  for (const char* l : lineas) t += std::string(l) + "\r\n";
  return t;
}

// The file name of an "<img src=" answer.
std::string Fichero(const std::string& html) {
  const std::size_t a = html.find("src=\"");
  if (a == std::string::npos) return "";
  return Trim(html.substr(a + 5, html.find('"', a + 5) - a - 5));
}

TEST_P(DemoInforme, ChartTokenRowsOfTheReferenceRangeCases) {
  TDMImprime& b = Carga("99601");
  // 70-110 and 121: centre 90.
  EXPECT_EQ(b.FilasGrafico2(Token({"GRAFICO2", "PUNTOS:", "GRB1,Glucosa", "GRNADA,Sin resultado", "FIN:"})).Text(),
            "Glucosa|134|78-122\r\n");
  // -2..2 with 1: offset 2, centre 2; "Sup" 200 with 160; a spacer; a test without result.
  EXPECT_EQ(b.FilasGrafico3(Token({"GRAFICO3", "PUNTOS:", "GRB2,Indice Z,,", "-", "GRB3,B12,FF0000,B",
                                   "GRNADA,Nada,,", "FIN:"}))
                .Text(),
            "Indice Z|150|0-200||\r\n-\r\nB12|80|100-200|FF0000|B\r\nNada|-|0-0||\r\n");
  // Pie: 30, 6 and 64 in line order; EXP=S makes each positive value e^v.
  EXPECT_EQ(b.FilasGrafico4(Token({"GRAFICO4", "PUNTOS:", "GRP1,L,", "GRP2,M,", "GRP3,N,FF", "FIN:"})).Text(),
            "L|30.00|\r\nM|6.00|\r\nN|64.00|FF\r\n");
  EXPECT_EQ(b.FilasGrafico4(Token({"GRAFICO4", "EXP=1", "PUNTOS:", "GRB2,Z,", "FIN:"})).Text(), "Z|10.00|\r\n");
  // e^1000 overflows: logged and taken as 0.
  n_->BuscaPruebaNoMuestra("GRP1");
  n_->Actual->VALOR = "<1000";
  EXPECT_EQ(b.FilasGrafico4(Token({"GRAFICO4", "EXP=S", "PUNTOS:", "GRB2,Z,", "GRP1,Enorme,", "FIN:"})).Text(),
            "Z|2.72|\r\nEnorme|0.00|\r\n");
  // A pending result shows no value in the bars.
  n_->BuscaPruebaNoMuestra("GRB1");
  n_->Actual->STATUS = 'F';
  EXPECT_EQ(b.FilasGrafico2(Token({"GRAFICO2", "PUNTOS:", "GRB1,Glucosa", "FIN:"})).Text(), "Glucosa|-|78-122\r\n");
}

TEST_P(DemoInforme, ChartTokensDrawJpegPicturesOrNothing) {
  TDMImprime& b = Carga("99601");
  struct Caso {
    std::string token;
    int ancho, alto;  // 0: no picture
  } casos[] = {
      {Token({"GRAFICO", "EXISTE=GRCUR", "PUNTOS:", "0,GRCUR.GLU.0", "30,GRCUR.GLU.30", "FIN:"}), 600, 400},
      {Token({"GRAFICO2", "EXISTE=GRB1", "ANCHO=500", "ALTO=300", "PUNTOS:", "GRB1,G", "FIN:"}), 500, 300},
      {Token({"GRAFICO3", "PERFIL=GRB2", "ANCHO=doce", "PUNTOS:", "GRB2,Z", "FIN:"}), 600, 400},
      {Token({"GRAFICO4", "EXISTE=GRP1", "ANCHO=100000", "ALTO=-5", "PUNTOS:", "GRP1,L", "FIN:"}), 4000, 400},
      // Does not apply: nothing named is in the analysis, or nothing at all named.
      {Token({"GRAFICO", "EXISTE=GRNADA", "PUNTOS:", "1,1", "FIN:"}), 0, 0},
      {Token({"GRAFICO4", "PUNTOS:", "GRP1,L", "FIN:"}), 0, 0},
      // No rows: no picture.
      {Token({"GRAFICO2", "EXISTE=GRB1", "PUNTOS:", "GRNADA,x", "FIN:"}), 0, 0},
      // A logarithmic chart over a value of 0: logged, and the report goes on without it.
      {Token({"GRAFICO", "EXISTE=GRB1", "EXP=SI", "PUNTOS:", "1,0", "2,GRB1", "FIN:"}), 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.token);
    std::string html;
    const std::string t = UpperCase(c.token.substr(0, 8));
    if (t == "GRAFICO2") html = b.HazGraficoEspecial2(c.token);
    else if (t == "GRAFICO3") html = b.HazGraficoEspecial3(c.token);
    else if (t == "GRAFICO4") html = b.HazGraficoEspecial4(c.token);
    else html = b.HazGraficoEspecial(c.token);
    if (c.ancho == 0) {
      EXPECT_EQ(html, "");
      continue;
    }
    const std::string f = Fichero(html);
    ASSERT_FALSE(f.empty()) << html;
    const std::string bytes = files::ReadWhole(f);
    int w = 0, h = 0;
    EXPECT_TRUE(PictureSize(bytes, TPictureKind::JPEG, w, h));
    EXPECT_EQ(w, c.ancho);
    EXPECT_EQ(h, c.alto);
    EXPECT_EQ(f.substr(f.size() - 4), ".jpg");
    EXPECT_EQ(html.rfind(t == "GRAFICO3" || t == "GRAFICO4" ? "<img src=\"" : "<center><img src=\"", 0), 0u);
    files::DeleteFile(f);
  }
}

// A PDF of one page in the temporary folder, drawn by `dibuja` on its canvas;
// the words pdftotext reads back from it.
template <typename Dibuja>
std::vector<probe::Palabra> PalabrasDibujadas(Dibuja&& dibuja) {
  const std::string pdf =
      (std::filesystem::temp_directory_path() / ("graficos_informe_" + std::to_string(getpid()) + ".pdf")).string();
  {
    TPdfBox box;
    box.FileName = pdf;
    box.BeginDoc();
    dibuja(box.Canvas());
    box.EndDoc();
  }
  std::vector<probe::Palabra> palabras = probe::Palabras(pdf);
  std::filesystem::remove(pdf);
  return palabras;
}

// The demo's own bar charts, as its chart section writes them and the bar
// tokens draw them: each value and the axis in percent say so, and no row
// prints a caption that names nothing.
TEST_P(DemoInforme, DemoBarChartsSayTheirNumbersArePercentages) {
  TDMImprime& b = Carga("99601");
  const std::string cabecera = n_->Leetexto("SELECT CABECERA FROM SECCION WHERE SECCION1='GRF'");
  const auto token = [&](const std::string& nombre) {
    const std::size_t a = cabecera.find("[" + nombre + "\r\n");
    const std::size_t z = cabecera.find("\r\n]", a);
    return a == std::string::npos || z == std::string::npos ? std::string() : cabecera.substr(a + 1, z + 2 - a - 1);
  };
  const std::string t2 = token("GRAFICO2"), t3 = token("GRAFICO3");
  ASSERT_FALSE(t2.empty()) << cabecera;
  ASSERT_FALSE(t3.empty()) << cabecera;
  const auto palabras = PalabrasDibujadas([&](TCanvas& c) {
    graficos::TGrafico g2, g3;
    graficos::PreparaBarras(g2, graficos::LeeTokenGrafico(t2), b.FilasGrafico2(t2), 500);
    g2.Draw(c, {100, 100, 1600, 1000}, clWhite);
    graficos::PreparaBarras(g3, graficos::LeeTokenGrafico(t3), b.FilasGrafico3(t3), 200);
    g3.Draw(c, {100, 1200, 1600, 2100}, clWhite);
  });
  std::string texto;
  for (const probe::Palabra& p : palabras) texto += p.texto + " ";
  // Glucose 121 over 70-110, the index 1 over -2..2, B12 160 over "Sup. 200";
  // the axes reach 200 and 250 %.
  for (const char* s : {"134 %", "150 %", "80 %", "200 %", "100 %", "250 %", "Glucosa", "Indice Z", "Vitamina B12"})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
  for (const probe::Palabra& p : palabras) EXPECT_NE(p.texto, "-") << texto;
  for (std::size_t i = 0; i + 1 < palabras.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(palabras[i].texto[0]))) {
      EXPECT_EQ(palabras[i + 1].texto, "%") << "a number without its unit: " << texto;
    }
  }
}

TEST(LecturaGrafico, SettingsDataAndBadTexts) {
  using graficos::LeeTokenGrafico;
  const auto t = LeeTokenGrafico("GRAFICO\r\nTITULO=Uno\r\nANCHO=x\r\nPUNTOS:\r\n 1,2 \r\n\r\n3,4\r\n fin: \r\n5,6\r\n");
  EXPECT_EQ(t.Ajuste("titulo"), "Uno");
  EXPECT_EQ(t.Entero("ANCHO", 600), 600);
  ASSERT_EQ(t.Datos.size(), 2u);
  EXPECT_EQ(t.Datos[0], "1,2");
  // Without "PUNTOS:" everything is a setting; without "FIN:" the data run to the end.
  EXPECT_TRUE(LeeTokenGrafico("GRAFICO\r\nA=1\r\n1,2\r\n").Datos.empty());
  EXPECT_EQ(LeeTokenGrafico("GRAFICO\nPUNTOS:\n1,2\n3,4").Datos.size(), 2u);
  // " PUNTOS:" is no marker (exact line only).
  EXPECT_TRUE(LeeTokenGrafico("GRAFICO\n PUNTOS:\n1,2\n").Datos.empty());
  std::string muchas = "GRAFICO\nPUNTOS:\n";
  for (int i = 0; i < 5000; ++i) muchas += "1,2\n";
  EXPECT_EQ(LeeTokenGrafico(muchas).Datos.size(), graficos::kMaxLineasGrafico);
  for (const char* v : {"", "0", "-3", "abc"})
    EXPECT_EQ(graficos::LadoGrafico(LeeTokenGrafico(std::string("G\nALTO=") + v), "ALTO", 400), 400) << v;
  EXPECT_EQ(graficos::LadoGrafico(LeeTokenGrafico("G\nALTO=99999999"), "ALTO", 400), graficos::kMaxLadoGrafico);
}

TEST(HistorialGrafico, ValueAxisSteps) {
  struct Caso {
    double min, max;
    double minSale, maxSale, paso;
    int divisiones;
  } casos[] = {
      {3.9, 6.1, 3.9, 6.4, 0.5, 5},  // values 4.2, 5.9 inside the range 3.9-6.1
      {0, 5.9, 0, 6, 1, 6},          // no limits
      {0, 0, 0, 1.5, 0.5, 3},        // a single 0: widened to -1..1, min below one step goes to 0
      {50, 50, 45, 57, 2, 6},        // all equal: 45..55 first
      {0, 9e12, 0, 1e13, 1e12, 10},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    const graficos::EscalaHistorial e = graficos::CalculaEscala(c.min, c.max);
    EXPECT_NEAR(e.min, c.minSale, 1e-9 * std::max(1.0, c.maxSale));
    EXPECT_NEAR(e.max, c.maxSale, 1e-9 * std::max(1.0, c.maxSale));
    EXPECT_NEAR(e.paso, c.paso, 1e-12 * std::max(1.0, c.paso));
    EXPECT_EQ(e.divisiones, c.divisiones);
  }
  const graficos::EscalaHistorial e = graficos::CalculaEscala(3.9, 6.1);
  std::string labels;
  for (int i = 1; i < e.divisiones; ++i) labels += graficos::EtiquetaHistorial(e.min + i * e.paso, e.digitos) + " ";
  EXPECT_EQ(labels, "4.4 4.9 5.4 5.9 ");
  EXPECT_EQ(graficos::EtiquetaHistorial(0.000002, 6), "2E-000006");
  EXPECT_EQ(graficos::EtiquetaHistorial(12345678901.0, 0), "1.23456789E+10");
  double lo, hi;
  EXPECT_TRUE(graficos::LimitesReferencia("(3.9 - 6.1)", lo, hi));
  EXPECT_EQ(lo, 3.9);
  EXPECT_EQ(hi, 6.1);
  EXPECT_TRUE(graficos::LimitesReferencia("(-2 - 2)", lo, hi));
  EXPECT_EQ(lo, -2);
  EXPECT_FALSE(graficos::LimitesReferencia("(Sup. 40)", lo, hi));
  EXPECT_FALSE(graficos::LimitesReferencia("", lo, hi));
}

TEST(HistorialGrafico, PictureBandLimitsAndPoints) {
  TRasterCanvas c(graficos::kAnchoHistorial, graficos::kAltoHistorial);
  const TDateTime d = EncodeDate(2024, 6, 10);
  // Two analyses on consecutive days and one a month later; range 3.9-6.1.
  graficos::DibujaHistorial(c, "Potasio", "mmol/L", "(3.9 - 6.1)", {{d, 4.2}, {d + 1, 5.9}, {d + 30, 5.0}});
  // Axis 3.9 .. 6.4: the upper band from the top of the frame down to 6.1.
  const int y61 = 440 - static_cast<int>((6.1 - 3.9) * 400 / 2.5);
  EXPECT_EQ(c.Pixel(325, (40 + y61) / 2), 0xD7D7D7);
  EXPECT_EQ(c.Pixel(325, 400), clWhite);  // inside the range: no band
  // The points: first at x = trunc(1 * 496 / (33 + 1) + 104) = 118; the second at least 2 further.
  const double total = 33 + std::trunc(33.0 / 30);
  const int x1 = static_cast<int>(1 * 496 / total + 104);
  const int y1 = 40 + static_cast<int>(400 - (4.2 - 3.9) * 400 / 2.5);
  EXPECT_EQ(c.Pixel(x1, y1), 0xFF0000);
  const int x2 = static_cast<int>(2 * 496 / total + 104);
  EXPECT_GE(x2, x1 + 2);
  const int y2 = 40 + static_cast<int>(400 - (5.9 - 3.9) * 400 / 2.5);
  EXPECT_EQ(c.Pixel(x2, y2), 0xFF0000);
  // Red dotted limit line at 3.9 (the frame's bottom) and one pixel above 6.1.
  int rojos = 0;
  for (int x = 100; x < 600; ++x) rojos += c.Pixel(x, y61 - 1) == 0x0000FF;
  EXPECT_GT(rojos, 100);
  EXPECT_LT(rojos, 450);
  // Zero-width range and a single value: drawn, no endless step search.
  TRasterCanvas z(graficos::kAnchoHistorial, graficos::kAltoHistorial);
  graficos::DibujaHistorial(z, "Cero", "", "", {{d, 0}});
  for (const auto& [x, y] : {std::pair{100, 200}, std::pair{350, 40}, std::pair{600, 200}})
    EXPECT_EQ(z.Pixel(x, y), clBlack) << x << "," << y;
}

TEST(HistorialGrafico, TheTimeAxisCarriesThePointsDates) {
  const TDateTime hoy = EncodeDate(2024, 6, 12);
  struct Caso {
    std::vector<graficos::PuntoHistorial> puntos;
    std::size_t fechasMinimas;
  };
  std::vector<graficos::PuntoHistorial> semanal;
  for (int k = 30; k >= 0; --k) semanal.push_back({hoy - 7 * k, 80.0 + k % 7});
  const Caso casos[] = {
      // Three analyses months apart: each dated.
      {{{hoy - 180, 90}, {hoy - 90, 100}, {hoy, 95}}, 3},
      // Thirty-one weekly ones: as many dates as fit side by side, today's among them.
      {semanal, 2},
  };
  for (const Caso& c : casos) {
    const auto palabras = PalabrasDibujadas([&](TCanvas& lienzo) {
      graficos::DibujaHistorial(lienzo, "Glucosa", "mg/dL", "(70 - 110)", c.puntos);
    });
    std::vector<std::string> delPunto;
    for (const auto& p : c.puntos) delPunto.push_back(FormatDateTime("dd/mm/yyyy", p.fecha));
    std::vector<probe::Palabra> fechas;
    for (const probe::Palabra& p : palabras)
      if (std::count(p.texto.begin(), p.texto.end(), '/') == 2) fechas.push_back(p);
    std::ostringstream vistas;
    for (const probe::Palabra& f : fechas) vistas << f.texto << " ";
    SCOPED_TRACE(vistas.str());
    EXPECT_GE(fechas.size(), c.fechasMinimas);
    EXPECT_LE(fechas.size(), c.puntos.size());
    for (const probe::Palabra& f : fechas)
      EXPECT_NE(std::find(delPunto.begin(), delPunto.end(), f.texto), delPunto.end()) << f.texto;
    EXPECT_TRUE(std::any_of(fechas.begin(), fechas.end(),
                            [&](const probe::Palabra& f) { return f.texto == "12/06/2024"; }));
    // Under the plot, side by side without running into each other.
    std::sort(fechas.begin(), fechas.end(), [](const auto& a, const auto& b) { return a.x0 < b.x0; });
    for (std::size_t i = 0; i + 1 < fechas.size(); ++i) EXPECT_LT(fechas[i].x1, fechas[i + 1].x0);
    for (const probe::Palabra& f : fechas) EXPECT_GT(f.y0, 440 * 72 / 254.0);
  }
}

}  // namespace
