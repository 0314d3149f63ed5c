// The parsers of the remote service's list answers: the rows and the
// person's fields of answers of every shape, each value read within its own
// record.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "web/remote/Eventos.h"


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

std::string A(const std::string& ref, const std::string& fecha, const std::string& estado) {
  return "<Analisis><Referencia>" + ref + "</Referencia><FIngreso>" + fecha + "</FIngreso><FEmision>" + fecha +
         "</FEmision><Estado>" + estado + "</Estado><CodigoInternet>W" + ref + "</CodigoInternet></Analisis>";
}

const char kPersona[] = "<NIF>1H</NIF><Nombre>ANA</Nombre><Apellidos>UNO</Apellidos><FNacimiento>19800101</FNacimiento>"
                        "<Sexo>M</Sexo>";

std::vector<std::string> Filas(const TStringList& l) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < l.Count(); ++i) r.push_back(l[i]);
  return r;
}

// Each value is read within its own record: a patient's fields within his
// element and outside his analyses, an analysis's within its element; a
// field missing or empty (in any spelling) in one record is empty there,
// never the next record's value; analyses need not follow each other at once.
TEST(Remoto, EachValueIsReadWithinItsOwnRecord) {
  struct Caso {
    std::string respuesta;
    std::vector<std::string> muchos;  // REFERENCIA|FINGRESO|FEMISION|NIF|NOMBRE|APELLIDOS|SEXO|FNACIMIENTO|ESTADO|CODIGOINTERNET
    std::string persona;              // NIF|NOMBRE|APELLIDOS|FNACIMIENTO|SEXO
    std::vector<std::string> una;     // FINGRESO|REFERENCIA|FEMISION|ESTADO, sorted
  } casos[] = {
      {"", {}, "||||", {}},
      {"sin etiquetas", {}, "||||", {}},
      {"<Paciente>" + std::string(kPersona) + A("1", "20240301", "3") + A("2", "20240303", "1") +
           A("3", "20240302", "4") + "</Paciente>",
       {"1|20240301|20240301|1H|ANA|UNO|M|19800101|3|W1", "2|20240303|20240303|1H|ANA|UNO|M|19800101|1|W2",
        "3|20240302|20240302|1H|ANA|UNO|M|19800101|4|W3"},
       "1H|ANA|UNO|19800101|M",
       {"20240301|1|20240301|3", "20240302|3|20240302|4", "20240303|2|20240303|1"}},
      // .NET's "<NIF />", a NIF missing, an analysis without Estado: empty
      // there, not the next patient's or analysis's value.
      {"<Paciente><NIF /><Nombre>UNO</Nombre><Analisis><Referencia>7</Referencia><FIngreso>20240101</FIngreso>"
       "</Analisis></Paciente><Paciente><NIF>2J</NIF><Nombre>DOS</Nombre>" + A("8", "20240102", "2") +
           "</Paciente><Paciente><Nombre>TRES</Nombre>" + A("9", "20240103", "3") +
           "</Paciente><Paciente><NIF>4K</NIF><Nombre>CUATRO</Nombre></Paciente>",
       {"7|20240101|||UNO|||||", "8|20240102|20240102|2J|DOS||||2|W8", "9|20240103|20240103||TRES||||3|W9"},
       "|UNO|||",
       {"20240101|7||", "20240102|8|20240102|2", "20240103|9|20240103|3"}},
      // Empty elements in every spelling, attributes, letter case, the
      // person's fields after the analyses, blanks and line ends between them.
      {"<paciente xmlns=\"x\"><nif></nif><NOMBRE i:nil=\"true\"/><Apellidos>CINCO</Apellidos>\r\n  " +
           A("10", "20230101", "1") + "\r\n  " + A("11", "20230102", "2") + " \t" +
           "<ANALISIS><REFERENCIA>12</REFERENCIA><FINGRESO/><ESTADO>4</ESTADO></ANALISIS>"
           "<Sexo>V</Sexo>\r\n</paciente>",
       {"10|20230101|20230101|||CINCO|V||1|W10", "11|20230102|20230102|||CINCO|V||2|W11", "12|||||CINCO|V||4|"},
       "||CINCO||V",
       {"20230101|10|20230101|1", "20230102|11|20230102|2", "|12||4"}},
      // A patient without end tag ends at the next one; an analysis without
      // end tag at the next analysis.
      {"<Paciente><Nif>3K</Nif>" + A("13", "20230103", "3") + "<Paciente><Nif>6M</Nif><Analisis><Referencia>14" +
           A("15", "20230105", "1"),
       {"13|20230103|20230103|3K|||||3|W13", "14|||6M||||||", "15|20230105|20230105|6M|||||1|W15"},
       "3K||||",
       {"20230103|13|20230103|3", "20230105|15|20230105|1", "|14||"}},
      // Records that no element wraps: each from its Referencia to the next.
      {"<Referencia>20</Referencia><Referencia>21</Referencia><Estado>2</Estado><FIngreso>20220101</FIngreso>",
       {},
       "||||",
       {"20220101|21||2", "|20||"}},
      {"<Estado/><Estado>9</Estado><Paciente><Referencia>40</Referencia><Estado/>" + A("41", "20200101", "3") +
           "</Paciente>",
       {"41|20200101|20200101||||||3|W41"},
       "||||",
       {"20200101|41|20200101|3"}},
  };
  for (const Caso& c : casos) {
    TEventos e;
    e.Respuesta = Sobre(c.respuesta);
    EXPECT_EQ(Filas(*e.SacaDatos2()), c.muchos) << c.respuesta;
    e.SacaDatos();
    EXPECT_EQ(e.NIF + "|" + e.NOMBRE + "|" + e.APELLIDOS + "|" + e.FNACIMIENTO + "|" + e.SEXO, c.persona)
        << c.respuesta;
    EXPECT_EQ(Filas(e.Resultados), c.una) << c.respuesta;
  }
}

// A value far ahead belongs to its own record alone: the rows grow with the
// answer, not with its square.
TEST(Remoto, AValueFarAheadIsNoOtherRecordsValue) {
  std::string r = "<Paciente>";
  for (int i = 0; i < 20000; ++i) r += "<Referencia>" + std::to_string(i) + "</Referencia>";
  r += "<FIngreso>" + std::string(200000, '9') + "</FIngreso></Paciente>";
  TEventos e;
  e.Respuesta = Sobre(r);
  e.SacaDatos();
  ASSERT_EQ(e.Resultados.Count(), 20000u);
  std::size_t largo = 0, largas = 0;
  for (std::size_t i = 0; i < e.Resultados.Count(); ++i) {
    largo += e.Resultados[i].size();
    if (e.Resultados[i].size() > 1000) {
      ++largas;
      EXPECT_EQ(e.Resultados[i], std::string(200000, '9') + "|19999||");
    }
  }
  EXPECT_EQ(largas, 1u);
  EXPECT_LT(largo, 20000u * 16 + 200000u);
  const auto muchos = e.SacaDatos2();
  ASSERT_EQ(muchos->Count(), 20000u);
  EXPECT_EQ((*muchos)[0], "0|||||||||");
  EXPECT_EQ((*muchos)[19999], "19999|" + std::string(200000, '9') + "||||||||");
}

}  // namespace
