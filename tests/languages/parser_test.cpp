/*
 * Expands small templates with TParser and compares the document they produce. Parse copies plain
 * text and hands each bracketed token to OnToken, which may change the token in place; what it
 * leaves there is written out. The document grows across calls to Parse until Inicializa empties
 * it, and the parser remembers its place between calls, which the tests on suspending, jumping and
 * changed templates depend on.
 */
#include "languages/Parser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Expands `lines` with a handler that maps tokens through `answers`
// (unknown tokens stay as they are) and records what it was handed.
struct Expander {
  TParser p;
  std::map<std::string, std::string> answers;
  std::vector<std::string> seen;
  Expander() {
    p.OnToken = [this](TParser&, std::string& token) {
      // Logged before the replacement, so `seen` holds what the parser delivered and not the
      // answer.
      seen.push_back(token);
      const auto it = answers.find(token);
      if (it != answers.end()) token = it->second;
    };
  }
  std::string Run(const std::vector<std::string>& lines) {
    p.Plantilla().Clear();
    for (const auto& l : lines) p.Plantilla().Add(l);
    p.Inicializa();
    p.Parse();
    return p.Documento();
  }
};

struct Caso {
  std::vector<std::string> lines;
  std::string output;
  std::vector<std::string> seen;
};

class ParserGrammar : public ::testing::TestWithParam<Caso> {};

TEST_P(ParserGrammar, Expands) {
  Expander e;
  e.answers = {{"X", "1"}, {"A[B]C", "abc"}};
  EXPECT_EQ(e.Run(GetParam().lines), GetParam().output);
  EXPECT_EQ(e.seen, GetParam().seen);
}

// Blanks and line breaks around a token are trimmed, so it may run over two lines. An empty token
// vanishes without a call to the handler. Inner brackets are matched and stay part of the token. A
// stray ] is plain text, but an unclosed [ drops everything after it, the line end included.
INSTANTIATE_TEST_SUITE_P(
    Templates, ParserGrammar,
    ::testing::Values(Caso{{"a[X]b"}, "a1b\r\n", {"X"}},
                      Caso{{"[ X ]", "[\tX\t]"}, "1\r\n1\r\n", {"X", "X"}},
                      Caso{{"p[]q[   ]r"}, "pqr\r\n", {}},
                      Caso{{"x]y"}, "x]y\r\n", {}},
                      Caso{{"x[y"}, "x", {}},
                      Caso{{"[A[B]C]!"}, "abc!\r\n", {"A[B]C"}},
                      Caso{{"a[X", "]b"}, "a1b\r\n", {"X"}},
                      Caso{{"[Y]"}, "Y\r\n", {"Y"}},
                      Caso{{}, "", {}}));

TEST(Parser, WithoutHandlerTokensStayAsTheyAre) {
  TParser p;
  p.Plantilla().Add("a[X]b[ Y ]");
  p.Parse();
  EXPECT_EQ(p.Documento(), "aXbY\r\n");
}

TEST(Parser, StarTokenSuspendsAndTheNextParseGoesOn) {
  Expander e;
  e.answers = {{"*PAUSA", ""}, {"X", "1"}};
  EXPECT_EQ(e.Run({"a[X][*PAUSA]b[X]", "c"}), "a1");
  e.p.Parse();
  EXPECT_EQ(e.p.Documento(), "a1b1\r\nc\r\n");
  // After the whole template, a new Parse starts from the beginning again.
  e.p.Parse();
  EXPECT_EQ(e.p.Documento(), "a1b1\r\nc\r\na1");
}

TEST(Parser, SaltaSkipsForwardAndBackward) {
  TParser p;
  int vueltas = 0;
  std::vector<bool> respuestas;
  p.OnToken = [&](TParser& s, std::string& token) {
    if (token == "!FIN") {
      respuestas.push_back(s.Salta("#fin"));
      token = "";
    } else if (token == "!NADA") {
      respuestas.push_back(s.Salta("#nada"));
      token = "";
    } else if (token == "!OTRA") {
      token = "";
      // Only the first two visits jump back, so d is written three times; without the counter the
      // loop would not end. A jump lands on the token itself, which is then handed to the handler
      // again.
      if (++vueltas < 3) respuestas.push_back(s.Salta("#OTRA"));
    } else {
      token = "<" + token + ">";
    }
  };
  p.Plantilla().Add("a[!FIN]skipped[#X]more");
  p.Plantilla().Add("[#FIN]b[!NADA]c");
  p.Plantilla().Add("[#OTRA]d[!OTRA]e");
  p.Parse();
  EXPECT_EQ(p.Documento(), "a<#FIN>bc\r\n<#OTRA>d<#OTRA>d<#OTRA>de\r\n");
  EXPECT_EQ(respuestas, (std::vector<bool>{true, false, true, true}));
}

TEST(Parser, ChangedTemplateRestartsFromTheBeginning) {
  Expander e;
  e.answers = {{"*P", "|"}};
  EXPECT_EQ(e.Run({"a[*P]b"}), "a|");
  e.p.Plantilla().Add("c");  // a change marks the index stale: the next run starts over
  e.p.Parse();
  EXPECT_EQ(e.p.Documento(), "a|a|");
  TStringList otra;
  otra.Add("[*P]z");
  e.p.SetPlantilla(otra);
  // Empties the document, so the a|a| from before is gone; the two runs below then write | and z.
  e.p.Inicializa();
  e.p.Parse();
  e.p.Parse();
  EXPECT_EQ(e.p.Documento(), "|z\r\n");
}

TEST(Parser, SaltaFindsTheFirstOfRepeatedTokensIgnoringCase) {
  TParser p;
  p.Plantilla().Add("x[#L]y[#l]z");
  p.BuscaTokens();
  std::string salida;
  p.OnToken = [&](TParser& s, std::string& token) {
    if (token == "go") {
      token = "";
      static bool una = false;
      if (!una) {
        una = true;
        s.Salta("#L");
      }
    }
  };
  p.Plantilla().Add("[go]");
  p.Parse();
  // The jump leaves before the line end that follows [go]. The second visit does not jump, which
  // gives the empty last line.
  EXPECT_EQ(p.Documento(), "x#Ly#lz\r\n#Ly#lz\r\n\r\n");
}

}  // namespace
