// The demo database of each back end, shared by the report tests of one
// suite, with a data core opened on it and a builder made as the report
// producer makes it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "reports/builder/Imprime.h"
#include "tests/db/Sitio.h"

namespace informe {

// The showcase analyses are dated two working days before --today 2024-06-14.
inline const char* const kFecha = "20240612";

inline std::map<testdb::Kind, std::unique_ptr<testdb::Sitio>>& Demos() {
  static std::map<testdb::Kind, std::unique_ptr<testdb::Sitio>> demos;
  return demos;
}

class DemoInforme : public testing::TestWithParam<testdb::Kind> {
 protected:
  static void TearDownTestSuite() { Demos().clear(); }

  void SetUp() override {
    YR_REQUIRE_BACKEND(GetParam());
    auto& d = Demos()[GetParam()];
    if (!d) d = std::make_unique<testdb::Sitio>(GetParam(), testdb::Sitio::Demo);
    s_ = d.get();
    files::SetProgramFolderForTests(s_->folder);
    RegLOG().SetLogName(s_->folder + "log/yrweb");
    Abre();
  }
  void TearDown() override {
    b_.reset();
    n_.reset();
  }

  // The data core with the demo's dialect settings and the given lines.
  void Abre(const std::string& ini = "") {
    b_.reset();
    n_.reset();
    s_->Ini("SQLNULO=-\r\nLabo_Nombre=Laboratorio de Análisis Clínicos\r\n"_w + ini);
    n_ = std::make_unique<TNucleus>("nucleus.ini");
    n_->ACREDITADA = "S";
  }
  // Loads the analysis and makes a fresh builder.
  TDMImprime& Carga(const std::string& sid) {
    b_.reset();
    EXPECT_TRUE(n_->CargaAnalisis(sid, kFecha)) << sid;
    b_ = std::make_unique<TDMImprime>(*n_);
    return *b_;
  }
  // The report document of the analysis as the report producer asks for it.
  std::string Informe(const std::string& sid) {
    TDMImprime& b = Carga(sid);
    b.GeneraHTML(false, false, false, false, true);
    return b.GetHTML();
  }

  testdb::Sitio* s_ = nullptr;
  std::unique_ptr<TNucleus> n_;
  std::unique_ptr<TDMImprime> b_;
};

// The demo's sections run on from one another (PAGINA 0); a test that looks
// at page breaks gives three of them the page settings 1, 2 and 4 for its
// length. It holds the test's data core by its owner, which a test may open
// anew meanwhile.
class PaginasDeSeccion {
 public:
  explicit PaginasDeSeccion(const std::unique_ptr<TNucleus>& n) : n_(n) {
    for (const auto& [s1, pagina] : kPaginas) Cambia(s1, "0", pagina);
  }
  ~PaginasDeSeccion() {
    for (const auto& [s1, pagina] : kPaginas) Cambia(s1, pagina, "0");
  }
  PaginasDeSeccion(const PaginasDeSeccion&) = delete;
  PaginasDeSeccion& operator=(const PaginasDeSeccion&) = delete;

 private:
  static constexpr std::pair<const char*, const char*> kPaginas[] = {{"BIO", "1"}, {"HOR", "2"}, {"ORI", "4"}};
  void Cambia(const std::string& s1, const std::string& de, const std::string& a) {
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,:DE,:A) WHERE SECCION1=:S1 AND SECCION2='-'", false,
                    {Param("DE", "PAGINA=" + de), Param("A", "PAGINA=" + a), Param("S1", s1)});
  }
  const std::unique_ptr<TNucleus>& n_;
};

// A parameter line added to a demo section's PARAMS for as long as it lives.
class ParametroDeSeccion {
 public:
  ParametroDeSeccion(const std::unique_ptr<TNucleus>& n, const std::string& s1, const std::string& s2,
                     const std::string& linea)
      : n_(n), s1_(s1), s2_(s2), linea_("\r\n" + linea) {
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=PARAMS || :P WHERE SECCION1=:S1 AND SECCION2=:S2", false,
                     {Param("P", linea_), Param("S1", s1_), Param("S2", s2_)});
  }
  ~ParametroDeSeccion() {
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,:P,'') WHERE SECCION1=:S1 AND SECCION2=:S2", false,
                     {Param("P", linea_), Param("S1", s1_), Param("S2", s2_)});
  }
  ParametroDeSeccion(const ParametroDeSeccion&) = delete;
  ParametroDeSeccion& operator=(const ParametroDeSeccion&) = delete;

 private:
  const std::unique_ptr<TNucleus>& n_;
  std::string s1_, s2_, linea_;
};

// Expands one template line with the builder's expander and handler.
inline std::string Linea(TDMImprime& b, const std::string& plantilla) {
  b.Salida.PARSER.Inicializa();
  b.Salida.PARSER.Plantilla().Clear();
  b.Salida.PARSER.Plantilla().Add(plantilla);
  b.Salida.PARSER.Parse();
  std::string r = b.Salida.PARSER.Documento();
  if (r.size() >= 2 && r.compare(r.size() - 2, 2, "\r\n") == 0) r.resize(r.size() - 2);
  return r;
}

inline std::size_t Veces(const std::string& doc, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = doc.find(part); p != std::string::npos; p = doc.find(part, p + 1)) ++n;
  return n;
}

// The builder as the report driver leaves it at the document head: lines
// loaded and ordered, the root section's parameters, the first position.
inline void Prepara(TDMImprime& b) {
  b.Encargo.MarcaPatologicos = true;
  b.Textos.CargaIdioma(b.Nucleo);
  b.Precarga(false, false, false);
  b.Adicionales();
  b.RevisaTextual();
  b.Salida.PARSER.Inicializa();
  b.Cursor.Posicion = 1;
  b.Cursor.Total = static_cast<int>(b.Lineas.Orden.size());
  b.HazCabG();
}

inline tItemPrueba* LineaDe(TDMImprime& b, const std::string& clave) {
  for (auto& it : b.Lineas.Items)
    if (it->Clave == clave) return it.get();
  return nullptr;
}

// Every SRC="..." value replaced by "*", so that markup naming picture files
// compares as text.
inline std::string SinRutas(std::string t) {
  for (std::size_t a = t.find("SRC=\""); a != std::string::npos; a = t.find("SRC=\"", a + 1)) {
    const std::size_t b = t.find('"', a + 5);
    t.replace(a + 5, b - a - 5, "*");
  }
  return t;
}

}  // namespace informe
