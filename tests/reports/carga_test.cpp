// Item loading on the demo database: the report lines of the showcase
// analyses after the ADICIONALES rule, the report mode across the result
// statuses, and the parameter lookup with its language variants.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

namespace {

struct Linea {
  std::string clave;
  char modo;
  std::string valor, impreso, s1, s2;
};

std::vector<Linea> Lineas(const TDMImprime& b) {
  std::vector<Linea> out;
  for (const auto& [clave, it] : b.Lineas.Orden)
    out.push_back({clave, it->ModoImpresion, it->Valor, it->Impreso, it->Seccion1, it->Seccion2});
  return out;
}

void Compara(const std::vector<Linea>& got, const std::vector<Linea>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("position " + std::to_string(i + 1) + " " + want[i].clave);
    EXPECT_EQ(got[i].clave, want[i].clave);
    EXPECT_EQ(got[i].modo, want[i].modo);
    EXPECT_EQ(got[i].valor, want[i].valor);
    EXPECT_EQ(got[i].impreso, want[i].impreso);
    EXPECT_EQ(got[i].s1, want[i].s1);
    EXPECT_EQ(got[i].s2, want[i].s2);
  }
}

}  // namespace

TEST_P(DemoInforme, ReportLinesInOrderAfterTheAdditionalsRule) {
  TDMImprime& b = Carga("99101");
  b.Textos.CargaIdioma(b.Nucleo);
  b.Precarga(false, false, false);
  b.Adicionales();
  // PCR is hidden by "-PCR" (a hidden copy heads its section), HDL is moved
  // to the end of the lipids by "HDL:*"; stored samples "-" give plain keys.
  Compara(Lineas(b), {{"HB", 'N', "12.6", "1", "HEM", ""},
                      {"HTO", 'N', "38.0", "1", "HEM", ""},
                      {"LEU", 'N', "11.80", "1", "HEM", ""},
                      {"PLAQ", 'N', "212", "1", "HEM", ""},
                      {"TP", 'N', "92", "1", "HEM", "COA"},
                      {"INR", 'N', "1.05", "1", "HEM", "COA"},
                      {"PCR", 'X', "3.1", "1", "BIO", ""},
                      {"GLU", 'N', "132", "1", "BIO", ""},
                      {"CREA", 'N', "0.82", "1", "BIO", ""},
                      {"COL", 'N', "245", "1", "BIO", "LIP"},
                      {"TG", 'N', "160", "1", "BIO", "LIP"},
                      {"HDL", 'N', "58", "1", "BIO", "LIP"},
                      {"NA", 'N', "139", "1", "BIO", "ION"},
                      {"K", 'N', "5.6", "1", "BIO", "ION"},
                      {"TSH", 'N', "2.10", "1", "HOR", ""},
                      {"HBSAG", 'T', "Negativo", "1", "SER", ""},
                      {"PH", 'N', "6.0", "1", "ORI", ""},
                      {"DENS", 'N', "1020", "1", "ORI", ""}});
  EXPECT_EQ(b.Lineas.Modo, 'C');
  EXPECT_TRUE(b.Lineas.HayProvisionales);  // TG is J
  EXPECT_TRUE(b.Lineas.HayAcreditadas);    // entered by the accredited laboratory
  EXPECT_EQ(b.Lineas.Items.size(), 20u);   // 18 results and two copies
  // Values not yet reported are listed under their stored result rows.
  EXPECT_EQ(b.Impresas.ListaImpresos.Count(), 18u);
  EXPECT_GE(b.Impresas.ListaImpresos.IndexOf("HB@-"), 0);
  EXPECT_EQ(b.Impresas.Impresiones, 0);
  EXPECT_EQ(b.Impresas.Eliminadas, "");
  // The comment reference of the lines' own templates.
  for (const auto& [clave, it] : b.Lineas.Orden) EXPECT_EQ(it->Comentarios, 0) << clave;
}

TEST_P(DemoInforme, EnglishLinesOfAReportPrintedBefore) {
  n_->CargaAnalisis("99103", informe::kFecha);
  TDMImprime& b = Carga("99103");
  b.Textos.CargaIdioma(b.Nucleo);
  b.Precarga(false, false, false);
  b.Adicionales();
  EXPECT_EQ(b.Textos.Idioma, "INGLES");
  Compara(Lineas(b), {{"HB", 'N', "14.1", "1", "HEM", ""},
                      {"GLU", 'N', "101", "1", "BIO", ""},
                      {"COL", 'N', "180", "1", "BIO", "LIP"},
                      {"HBSAG", 'T', "Negativo", "1", "SER", ""}});
  EXPECT_EQ(b.Lineas.Orden[0].second->Titulo, "Haemoglobin");
  EXPECT_EQ(b.Lineas.Modo, 'D');  // GLU is new, the others were reported
  EXPECT_EQ(b.Impresas.Impresiones, 1);
  EXPECT_EQ(b.Impresas.Eliminadas, " UREA ");  // GLU still holds a result
  EXPECT_GT(b.Impresas.PrimeraImpresion, 0.0);
  EXPECT_EQ(b.Impresas.ListaImpresos.Text(), "GLU@-\r\n");
}

TEST_P(DemoInforme, SampleDashIsNoSampleWithoutNullSetting) {
  // An installation without SQLNULO: the stored sample "-" is still no sample.
  b_.reset();
  n_.reset();
  s_->Ini("Labo_Nombre=Lab\r\n");
  n_ = std::make_unique<TNucleus>("nucleus.ini");
  TDMImprime& b = Carga("99101");
  b.Precarga(false, false, false);
  ASSERT_FALSE(b.Lineas.Items.empty());
  EXPECT_EQ(b.Lineas.Items[0]->Clave, "HB");
  EXPECT_EQ(b.Lineas.Items[0]->Muestra, "");
}

// The report mode for the result statuses of the whole analysis.
TEST_P(DemoInforme, ReportModeAcrossTheStatusTable) {
  struct Caso {
    const char* estados;  // one letter per result, repeated to the end
    bool completo, parcial, soloValidadas, sinProvisional, validaInforme;
    char modo;
    std::size_t lineas, conValor;
  };
  const Caso casos[] = {
      {"I", false, false, false, false, true, 'R', 18, 18},   // all reported: copy
      {"I", true, false, false, false, true, 'C', 18, 18},    // complete asked
      {"IV", false, false, false, false, true, 'D', 18, 18},  // some new values
      {"V", false, false, false, false, true, 'C', 18, 18},   // none reported
      {"VR", false, false, false, false, true, 'P', 18, 9},   // a pending result
      {"VR", false, true, false, false, true, 'P', 9, 9},     // partial leaves it out, still partial
      {"J", false, false, false, false, true, 'C', 18, 18},   // provisional counts as value
      {"J", false, false, false, true, true, 'P', 18, 0},     // unless provisional is not printed
      {"y", false, false, false, true, true, 'R', 18, 18},    // y counts in both cases
      {"IG", false, false, true, false, true, 'C', 9, 9},     // only validated: G, not I
      {"V", false, false, false, false, false, 'C', 18, 0},   // ValidaInforme off: V is no value
      {"H", false, false, false, false, false, 'R', 18, 18},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.estados) + (c.completo ? " completo" : "") + (c.parcial ? " parcial" : ""));
    TDMImprime& b = Carga("99101");
    const std::string e = c.estados;
    for (std::size_t i = 0; i < n_->Resultados.size(); ++i) n_->Resultados[i].STATUS = e[i % e.size()];
    n_->NOIMPRIMIRPROVISIONAL = c.sinProvisional;
    b.Encargo.ValidaInforme = c.validaInforme;
    b.Precarga(c.soloValidadas, c.completo, c.parcial);
    EXPECT_EQ(b.Lineas.Modo, c.modo);
    EXPECT_EQ(b.Lineas.Items.size(), c.lineas);
    std::size_t conValor = 0;
    for (const auto& it : b.Lineas.Items) {
      conValor += it->ConValor;
      if (!it->ConValor) {
        EXPECT_EQ(it->Valor, "") << it->Clave;
      }
    }
    EXPECT_EQ(conValor, c.conValor);
  }
}

TEST_P(DemoInforme, NotPrintedTestsAndBlockedSections) {
  TDMImprime& b = Carga("99101");
  b.Encargo.NoImprimir.Add("HTO");
  b.Encargo.SeccionesBloqueadas = "S2=COA,S1=SER";
  b.Precarga(false, false, false);
  for (const auto& it : b.Lineas.Items) {
    EXPECT_NE(it->Clave, "HTO");
    const bool bloqueada = it->Seccion2 == "COA" || it->Seccion1 == "SER";
    EXPECT_EQ(it->ModoImpresion == 'x', bloqueada) << it->Clave;
    if (bloqueada) {
      EXPECT_EQ(it->Impreso, "0") << it->Clave;
    }
  }
  EXPECT_TRUE(b.EstaBloqueado("HEM", "COA", ""));
  EXPECT_FALSE(b.EstaBloqueado("HEM", "", ""));
}

// Parameter lookup: section, root and defaults, language variants, "-".
TEST_P(DemoInforme, ParameterLookupAndDictionary) {
  TDMImprime& b = Carga("99103");
  b.Textos.Defectos.Clear();
  b.Textos.PonDefectos();
  struct Caso {
    std::string idioma;
    std::string seccion;  // the current section's parameters
    std::string raiz;     // merged into the defaults
    std::string nombre;
    std::string esperado;
  };
  const Caso casos[] = {
      {"INGLES", "PENDIENTE=Pendiente de sección"_w, "PENDIENTE.INGLES=Pending", "PENDIENTE", "Pending"},
      {"", "PENDIENTE=Pendiente de sección"_w, "PENDIENTE.INGLES=Pending", "PENDIENTE", "Pendiente de sección"_w},
      {"INGLES", "PENDIENTE.INGLES=Waiting", "PENDIENTE.INGLES=Pending", "PENDIENTE", "Waiting"},
      {"", "MARCAS=-", "", "MARCAS", ""},
      {"", "MARCAS= - ", "", "MARCAS", ""},
      {"", "", "", "MARCAS", "*"},
      {"", "FMTCOM=", "", "FMTCOM", "<BLOCKQUOTE>[COMENTARIO]</BLOCKQUOTE>"},
      {"", "", "", "NOEXISTE", ""},
      {"", "", "", "NOMEXTERNO", ""},
      {"", "pagina=3", "PAGINA=1", "PAGINA", "3"},
      {"", "", "PAGINA=1", "pagina", "1"},
      {"", "", "", "LACTAMASA", "ß-Lactamasa"_w},
      {"INGLES", "", "", "PENDIENTE", "Pendiente"},
  };
  const TStringList defectos = b.Textos.Defectos;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre + " / " + c.seccion + " / " + c.raiz);
    b.Textos.Idioma = c.idioma;
    b.Textos.Parametros.SetText(c.seccion);
    b.Textos.Defectos = defectos;
    TStringList raiz(c.raiz);
    for (std::size_t i = 0; i < raiz.Count(); ++i) b.Textos.Defectos.SetValue(raiz.Names(i), raiz.ValueFromIndex(i));
    EXPECT_EQ(b.Textos.BuscaParam(c.nombre), c.esperado);
  }

  // The dictionary keeps only lines with a value; it is read again only when
  // the language changes.
  b.Textos.Idioma.clear();
  n_->Idioma = "INGLES";
  b.Textos.CargaIdioma(b.Nucleo);
  EXPECT_EQ(b.Textos.MiraIdiomas("Negativo"), "Negative");
  EXPECT_EQ(b.Textos.MiraIdiomas("Hematología"_w), "Haematology");
  EXPECT_EQ(b.Textos.MiraIdiomas("Sin entrada"), "Sin entrada");
  EXPECT_EQ(b.Textos.MiraIdiomas(""), "");
  for (const std::string& l : b.Textos.Diccionario) EXPECT_NE(l.find('='), std::string::npos) << l;
  b.Textos.Diccionario.SetText("Uno=One\r\nDos=\r\nTres");
  b.Textos.CargaIdioma(b.Nucleo);  // same language: nothing is read
  EXPECT_EQ(b.Textos.Diccionario.Count(), 3u);
  n_->EjecutaQuery("DELETE FROM IDIOMAS WHERE CODIGO='PRUEBA'", false);
  n_->EjecutaQuery("INSERT INTO IDIOMAS (CODIGO, TEXTOS) VALUES ('PRUEBA', :T)", false,
                   {Param("T", "Uno=One\r\nDos=\r\nTres")});
  n_->Idioma = "PRUEBA";
  b.Textos.CargaIdioma(b.Nucleo);
  EXPECT_EQ(b.Textos.Diccionario.Text(), "Uno=One\r\n");
  n_->Idioma = "NOEXISTE";
  b.Textos.CargaIdioma(b.Nucleo);
  EXPECT_EQ(b.Textos.Diccionario.Count(), 0u);
  EXPECT_EQ(b.Textos.Idioma, "NOEXISTE");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoInforme, YR_BACKENDS);
