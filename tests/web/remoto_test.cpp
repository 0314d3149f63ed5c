// The parsers of the remote service's list answers: the one-pass reader gives
// the rows that the plain text search gives (the tags found anywhere in the
// remaining text, ignoring case), on answers of every shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "web/remote/Eventos.h"

using remoto::Elimina;
using remoto::Saca;

namespace {

std::string Escapa(const std::string& t) {
  std::string r;
  for (char c : t) r += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  return r;
}

std::string Sobre(const std::string& resultado) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<ObtenerListado_ParticularResponse><ObtenerListado_ParticularResult>" +
         Escapa(resultado) + "</ObtenerListado_ParticularResult></ObtenerListado_ParticularResponse></s:Body></s:Envelope>";
}

// The rows by searching the remaining text again at every step.
std::vector<std::string> UnaPersona(std::string t, std::string& persona) {
  persona = Saca(t, "<NIF>") + "|" + Saca(t, "<NOMBRE>") + "|" + Saca(t, "<APELLIDOS>") + "|" +
            Saca(t, "<FNACIMIENTO>") + "|" + Saca(t, "<SEXO>");
  std::vector<std::string> filas;
  for (;;) {
    t = Elimina(t, "<REFERENCIA>");
    if (t.empty()) break;
    filas.push_back(Saca(t, "<FINGRESO>") + "|" + Saca(t, "<REFERENCIA>") + "|" + Saca(t, "<FEMISION>") + "|" +
                    Saca(t, "<ESTADO>"));
    t[0] = ' ';
  }
  std::sort(filas.begin(), filas.end());
  return filas;
}

std::vector<std::string> Muchos(std::string t) {
  std::vector<std::string> filas;
  for (;;) {
    t = Elimina(t, "<PACIENTE>");
    if (t.empty()) break;
    const std::string persona = Saca(t, "<NIF>") + "|" + Saca(t, "<NOMBRE>") + "|" + Saca(t, "<APELLIDOS>") + "|" +
                                Saca(t, "<SEXO>") + "|" + Saca(t, "<FNACIMIENTO>");
    for (;;) {
      filas.push_back(Saca(t, "<REFERENCIA>") + "|" + Saca(t, "<FINGRESO>") + "|" + Saca(t, "<FEMISION>") + "|" +
                      persona + "|" + Saca(t, "<ESTADO>") + "|" + Saca(t, "<CODIGOINTERNET>"));
      const std::size_t fin = UpperCase(t).find("</ANALISIS>");
      if (fin == std::string::npos) {
        t.clear();
        break;
      }
      t = t.substr(fin + 11);
      if (UpperCase(t).rfind("<ANALISIS>", 0) != 0) break;
    }
    if (t.empty()) break;
    t[0] = ' ';
  }
  return filas;
}

std::string A(const std::string& ref, const std::string& fecha, const std::string& estado) {
  return "<Analisis><Referencia>" + ref + "</Referencia><FIngreso>" + fecha + "</FIngreso><FEmision>" + fecha +
         "</FEmision><Estado>" + estado + "</Estado><CodigoInternet>W" + ref + "</CodigoInternet></Analisis>";
}

const char kPersona[] = "<NIF>1H</NIF><Nombre>ANA</Nombre><Apellidos>UNO</Apellidos><FNacimiento>19800101</FNacimiento>"
                        "<Sexo>M</Sexo>";

const std::vector<std::string>& Respuestas() {
  static const std::vector<std::string> r = {
      "",
      "sin etiquetas",
      "<Paciente>" + std::string(kPersona) + A("1", "20240301", "3") + A("2", "20240303", "1") +
          A("3", "20240302", "4") + "</Paciente>",
      // Letter case of the tags; empty forms before and after a value.
      "<PACIENTE><nif/><NOMBRE>EVA</NOMBRE><apellidos>dos</apellidos></PACIENTE>"
      "<paciente><NiF>2J</NiF><nif/>" + A("7", "20240101", "2") + "<ANALISIS><REFERENCIA>8</REFERENCIA>"
      "<fingreso/><FINGRESO>20240102</FINGRESO><estado>1</estado></ANALISIS></paciente>",
      // Analyses not right after each other, a patient right after an analysis,
      // fields missing or only further on, a tag without its end.
      "<Paciente>" + std::string(kPersona) + A("10", "20230101", "1") + " " + A("11", "20230102", "2") +
          "</Paciente><Paciente><Nif>3K</Nif>" + A("12", "20230103", "3") + "<Paciente>" + A("13", "x", "4") +
          "<Referencia>14<Referencia>15</Analisis><Analisis><FIngreso>20230109",
      "<Referencia>20</Referencia><Referencia>21</Referencia><Estado>2</Estado><FIngreso>20220101</FIngreso>",
      "<PACIENTE><ANALISIS><REFERENCIA></REFERENCIA></ANALISIS><ANALISIS><REFERENCIA>",
      "<Paciente><Paciente><Paciente>" + A("30", "20210101", "1"),
      "<Estado/><Estado>9</Estado><Referencia>40</Referencia><Estado/>" + A("41", "20200101", "3"),
  };
  return r;
}

TEST(Remoto, OnePassReaderGivesTheSameRows) {
  for (const std::string& r : Respuestas()) {
    TEventos e;
    e.Respuesta = Sobre(r);
    const auto muchos = e.SacaDatos2();
    const std::vector<std::string> esperado = Muchos(r);
    ASSERT_EQ(muchos->Count(), esperado.size()) << r;
    for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ((*muchos)[i], esperado[i]) << r;

    e.SacaDatos();
    std::string persona;
    const std::vector<std::string> filas = UnaPersona(r, persona);
    EXPECT_EQ(e.NIF + "|" + e.NOMBRE + "|" + e.APELLIDOS + "|" + e.FNACIMIENTO + "|" + e.SEXO, persona) << r;
    ASSERT_EQ(e.Resultados.Count(), filas.size()) << r;
    for (std::size_t i = 0; i < filas.size(); ++i) EXPECT_EQ(e.Resultados[i], filas[i]) << r;
  }
  // The table reaches rows of both kinds.
  std::size_t muchos = 0, unos = 0;
  for (const std::string& r : Respuestas()) {
    std::string persona;
    muchos += Muchos(r).size();
    unos += UnaPersona(r, persona).size();
  }
  EXPECT_GE(muchos, 10u);
  EXPECT_GE(unos, 15u);
}

// A value far ahead met by every analysis: the rows would grow with the
// square of the answer, and the answer gives no rows.
TEST(Remoto, RowsFarLongerThanTheAnswerAreRefused) {
  std::string r = "<Paciente>";
  for (int i = 0; i < 20000; ++i) r += "<Referencia>" + std::to_string(i) + "</Referencia>";
  r += "<FIngreso>" + std::string(200000, '9') + "</FIngreso>";
  TEventos e;
  e.Respuesta = Sobre(r);
  e.SacaDatos();
  EXPECT_EQ(e.Resultados.Count(), 0u);
  EXPECT_EQ(e.SacaDatos2()->Count(), 1u);  // one patient, one row: within the bound
  // A handful of analyses meeting it stay within the bound.
  e.Respuesta = Sobre("<Referencia>1</Referencia><Referencia>2</Referencia><FIngreso>" + std::string(200000, '9') +
                      "</FIngreso>");
  e.SacaDatos();
  EXPECT_EQ(e.Resultados.Count(), 2u);
}

}  // namespace
