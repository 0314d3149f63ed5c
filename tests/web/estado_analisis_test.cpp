// The state letter of an analysis, from its results' status letters and from
// the remote service's state, over every byte value.
#include <gtest/gtest.h>

#include <string>

#include "web/lists/Estado.h"
#include "web/lists/EstadoAnalisis.h"

namespace {

using estado_analisis::LetraRemota;
using estado_analisis::Recuento;

TEST(EstadoAnalisis, EveryStatusLetter) {
  const std::string pendientes = "DFPRdr", informados = "HIYiy";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool p = b != 0 && pendientes.find(c) != std::string::npos;
    const bool i = b != 0 && informados.find(c) != std::string::npos;
    EXPECT_EQ(estado_analisis::EsPendiente(c), p) << b;
    EXPECT_EQ(estado_analisis::EsInformado(c), i) << b;
    // An analysis of one result with that status ("-" and "h" among the others).
    Recuento r;
    r.Cuenta(std::string(1, c) + "x");
    EXPECT_EQ(r.Letra(), p ? 'N' : i ? 'I' : 'C') << b;
  }
}

// The SQL lists of the queries that count pending and reported results hold
// the same letters as the byte-wise checks above.
TEST(EstadoAnalisis, TheSqlListsOfTheLetters) {
  EXPECT_EQ(estado_analisis::ListaSQL(estado_analisis::kPendientes), "('D','F','P','R','d','r')");
  EXPECT_EQ(estado_analisis::ListaSQL(estado_analisis::kInformados), "('H','I','Y','i','y')");
  EXPECT_EQ(estado_analisis::ListaSQL(""), "()");
}

TEST(EstadoAnalisis, LettersOfSeveralResults) {
  struct Caso { std::vector<std::string> status; char letra; } casos[] = {
      {{}, 'N'},          {{"P", "D"}, 'N'},  {{"P", "I"}, 'P'}, {{"I", "Y"}, 'I'},
      {{"V", "h"}, 'C'},  {{"-", "I"}, 'C'},  {{"", "I"}, 'C'},  {{"-", "P"}, 'P'},
  };
  for (const auto& c : casos) {
    Recuento r;
    for (const auto& s : c.status) r.Cuenta(s);
    EXPECT_EQ(r.Letra(), c.letra) << ::testing::PrintToString(c.status);
  }
}

TEST(EstadoAnalisis, EveryRemoteState) {
  // "1" to "4" name the four states; any other text, "-" itself among them,
  // is the unknown state "-", never one of the four.
  for (int b = 0; b < 256; ++b) {
    const char esperado = b == '1' ? 'N' : b == '2' ? 'P' : b == '3' ? 'C' : b == '4' ? 'I' : '-';
    EXPECT_EQ(LetraRemota(std::string(1, static_cast<char>(b))), esperado) << b;
  }
  for (const char* s : {"", "0", "5", "7", "01", "1 ", " 1", "11", "-", "P", "N"}) EXPECT_EQ(LetraRemota(s), '-') << s;
}

TEST(EstadoAnalisis, RemoteListIconOfEachState) {
  struct Caso { const char* estado; char letra; const char* imagen; } casos[] = {
      {"1", 'N', "rojo.gif"}, {"2", 'P', "naranja.gif"}, {"3", 'C', "verde.gif"},
      {"4", 'I', "azul.gif"}, {"7", '-', "verde.gif"},   {"-", '-', "verde.gif"}, {"", '-', "verde.gif"},
  };
  for (const auto& c : casos) {
    const listas::EstadoDeAnalisis e = listas::EstadoRemoto(c.estado);
    EXPECT_EQ(e.letra, c.letra) << c.estado;
    EXPECT_NE(e.imagen.find(std::string("../public/images/") + c.imagen), std::string::npos) << c.estado << e.imagen;
  }
}

}  // namespace
