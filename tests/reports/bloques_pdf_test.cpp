// The report blocks analyses of the demo built and laid out to PDF, read
// back with poppler (text and pictures) and checked with qpdf.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/text/Cp1252.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

namespace {

// Width x height of every picture of a PDF, with how often it occurs.
std::map<std::string, int> Imagenes(const std::string& pdf) {
  std::istringstream in(testdb::Ejecuta("pdfimages -list " + pdf));
  std::map<std::string, int> r;
  std::string linea;
  for (int n = 0; std::getline(in, linea); ++n) {
    if (n < 2) continue;  // the two header lines
    std::istringstream campos(linea);
    std::string pagina, num, tipo, ancho, alto;
    campos >> pagina >> num >> tipo >> ancho >> alto;
    if (tipo == "image") ++r[ancho + "x" + alto];
  }
  return r;
}

}  // namespace

TEST_P(DemoInforme, ReportBlocksLaidOutToPdfReadBack) {
  const std::string dir = s_->folder + "tmp/";
  files::ForceDirectories(dir);
  std::string texto;
  std::map<std::string, int> imagenes;
  for (const char* sid : {"99401", "99402"}) {
    TDMImprime& b = Carga(sid);
    // The demo site keeps the results' centres in the newer layout only:
    // the external laboratories' tests are given theirs here.
    for (tResultado& r : n_->Resultados)
      r.CENTRO = r.PRUEBA == "ZINC" ? "LABREF2" : r.PRUEBA == "VITD" || r.PRUEBA == "FERR" ? "LABREF1" : "LABDEMO";
    b.GeneraHTML(false, false, false, false, true);
    const std::string htm = dir + "bloques" + sid + ".htm", pdf = dir + "bloques" + sid + ".pdf";
    files::WriteWhole(htm, b.GetHTML());
    // The pictures are named by absolute paths: no picture folder before them.
    testdb::Ejecuta(std::string(YR_RENDER_MARKUP) + " --images / " + htm + " " + pdf);
    texto += testdb::Ejecuta("pdftotext -layout " + pdf + " -");
    for (const auto& [tam, n] : Imagenes(pdf)) imagenes[tam] += n;
    EXPECT_NE(testdb::Ejecuta("qpdf --check " + pdf).find("No syntax or stream encoding errors found"),
              std::string::npos);
  }
  const std::string esperados[] = {
           // Germs, sensitivity texts and MIC columns.
           "Germen aislado 1:", "Staphylococcus aureus - 10000 ufc/ml", "Escherichia coli - Escaso",
           "Comprobar sensibilidad a meticilina", "Sensible", "Resistente", "Intermedio", "CMI",
           "Pseudomonas aeruginosa", "Eritromicina",
           // Curves, the checklist and the anticoagulation control.
           "Basal", "-15m", "Unidades", "180m", "Ayuno de 8 horas", "Muestra hemolizada",
           "Acenocumarol (Sintrom)", "Fibrilación auricular"_w, "2,0 - 3,0",
           // Footnotes, conclusions and signatures.
           "(1) Determinación realizada por Laboratorio Genético Sur"_w,
           "(2) Determinación realizada por Laboratorio de Referencia Norte"_w,
           "Glucemia: glucemia de 132 mg/dL, compatible con diabetes.",
           "colesterol HDL bajo (38 mg/dL).", "Valorar el riesgo cardiovascular.",
           "Dra. Lucía Suárez Gil, Dr. Ramón Jiménez Ferrer (LSG, RJF)"_w, "Alergia a penicilina"};
  for (const std::string& s1252 : esperados) {
    EXPECT_NE(texto.find(cp1252::ToUtf8(s1252)), std::string::npos) << cp1252::ToUtf8(s1252);
  }
  EXPECT_EQ(texto.find("<X"), std::string::npos);
  EXPECT_EQ(texto.find("[$"), std::string::npos);
  // Signatures of the two signers in each report, the logo, CIERTO and
  // FALSO, and the three graphs.
  EXPECT_EQ(imagenes["160x40"], 4);
  EXPECT_EQ(imagenes["200x101"], 2);
  EXPECT_EQ(imagenes["16x16"], 3);
  EXPECT_EQ(imagenes["800x60"], 1);
  EXPECT_EQ(imagenes["600x60"], 1);
  EXPECT_EQ(imagenes["320x240"], 1);
}
