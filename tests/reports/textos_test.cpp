// Small text helpers of the report builder: section filters, the pages of a
// text, barcode picture names, per-test scripts and the germ list.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "reports/tokens/Textos.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

TEST(ReportTextHelpers, SectionFilterPagesAndBarcodeNames) {
  EXPECT_TRUE(pertenece("BIO", "LIP", "-", "BIO", "", ""));
  EXPECT_TRUE(pertenece("BIO", "LIP", "-", "", "", ""));
  EXPECT_FALSE(pertenece("BIO", "LIP", "-", "BIO", "ION", ""));
  EXPECT_FALSE(pertenece("BIO", "LIP", "-", "bio", "", ""));

  TStringList pags;
  deglosapaginas(pags, ":\r\nprimera linea\r\nsegunda\r\n:\r\nab");
  ASSERT_EQ(pags.Count(), 1u);
  EXPECT_EQ(pags[0], "primera linea\r\nsegunda\r\n");
  deglosapaginas(pags, "uno dos tres\r\n:\r\ncuatro cinco");
  ASSERT_EQ(pags.Count(), 2u);
  EXPECT_EQ(pags[1], "cuatro cinco\r\n");

  EXPECT_EQ(NombreCBID("PET0099101"), "PET0099101.bmp");
  EXPECT_EQ(NombreCBID("../x\"><b>"), "_2E_2E_2Fx_22_3E_3Cb_3E.bmp");
}

TEST_P(DemoInforme, PerTestScriptAndGermList) {
  TDMImprime& b = Carga("99101");
  b.HazCabG();
  tItemPrueba it;
  it.Clave = "X";
  it.ConValor = true;
  it.Valor = "12";
  b.Lineas.ItemActual = &it;
  // The script reads the result through any name it does not define and
  // sets it through RESULTADO.
  b.Textos.Defectos.SetValue("X.#", "RESULTADO = '<' + valor + '>';");
  EXPECT_EQ(b.HazResultado(false, true), "&lt;12&gt;");
  // Writing another name is refused; a failing script leaves the result.
  b.Textos.Defectos.SetValue("X.#", "RESULTADO = 'cambiado'; exit;");
  EXPECT_EQ(b.HazResultado(false, true), "12");
  b.Textos.Defectos.SetValue("X.#", "");
  EXPECT_EQ(b.Datos("OTRA", true), nullptr);
  EXPECT_EQ(b.Datos("resultado", true), &b.Lineas.ResultadoScript);
  b.Lineas.ItemActual = nullptr;
}

TEST_P(DemoInforme, GermListOfAMicrobiologyResult) {
  TDMImprime& b = Carga("99101");
  for (tResultado& r : n_->Resultados)
    if (r.PRUEBA == "PH")
      r.BINARIO = "2\\ECOLI\\Escherichia coli\\KLEB\\Klebsiella\\100000\\>10^5\r\n1\\AMP\\Ampicilina\r\nR\r\nS\r\n";
  b.Encargo.MarcaPatologicos = true;
  b.Textos.CargaIdioma(b.Nucleo);
  b.Precarga(false, false, false);
  b.HazCabG();
  tItemPrueba* ph = nullptr;
  for (auto& it : b.Lineas.Items)
    if (it->Clave == "PH") ph = it.get();
  ASSERT_NE(ph, nullptr);
  b.Lineas.ItemActual = ph;
  b.Textos.Defectos.SetValue("UFC", "UFC/ml");
  EXPECT_EQ(b.HazGermen(), "<i>Escherichia coli - 100000 UFC/ml</i><BR>&nbsp;<i>Klebsiella - &gt;10^5 UFC/ml</i><BR>");
  // Appended to the result text of a microbiology line with ANTIBIOGRAMA 3.
  ph->Tipo = 'M';
  b.Textos.Defectos.SetValue("ANTIBIOGRAMA", "3");
  const std::string r = b.HazResultado(false, true);
  EXPECT_NE(r.find("<i>Klebsiella - &gt;10^5 UFC/ml</i><BR>"), std::string::npos) << r;
  ph->ConValor = false;
  EXPECT_EQ(b.HazGermen(), "");
  b.Lineas.ItemActual = nullptr;
}
