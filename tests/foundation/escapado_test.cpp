// Every escaping rule over every byte value, against tables written here.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/text/Escapado.h"

namespace {

using Regla = std::string (*)(std::string_view);

// What each rule makes of one byte (after a byte that is not a control
// byte); bytes not named are copied. nullptr: the byte is dropped.
struct Tabla {
  const char* nombre;
  Regla regla;
  std::map<int, const char*> especiales;
  bool controlesFuera;  // the control bytes below 32 not named are dropped
  bool tabulador;       // ...except the tab
};

std::string Esperado(const Tabla& t, int b) {
  const auto it = t.especiales.find(b);
  if (it != t.especiales.end()) return it->second ? it->second : "";
  if (t.controlesFuera && b < 32 && !(t.tabulador && b == '\t')) return "";
  return std::string(1, static_cast<char>(b));
}

const Tabla kTablas[] = {
    {"TrataHTML", Tipos::TrataHTML,
     {{'\r', "<BR>"}, {'"', "&quot;"}, {'&', "&amp;"}, {'>', "&gt;"}, {'<', "&lt;"}, {160, "&nbsp;"}}, false, false},
    {"TrataPRE", Tipos::TrataPRE, {{'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {160, " "}},
     false, false},
    {"HTML", escapa::HTML, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}}, false,
     false},
    {"XML", escapa::XML, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}}, true,
     true},
    {"TextoRico", escapa::TextoRico, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\r', " "}, {'\n', " "}, {254, " "}},
     false, false},
    {"Marca", escapa::Marca,
     {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}, {'[', "&#91;"}, {']', "&#93;"}},
     true, false},
};

TEST(Escapado, EveryByteAfterALetterFollowsItsRule) {
  for (const Tabla& t : kTablas)
    for (int b = 0; b < 256; ++b) {
      const std::string texto = std::string("x") + static_cast<char>(b);
      EXPECT_EQ(t.regla(texto), "x" + Esperado(t, b)) << t.nombre << " byte " << b;
    }
}

TEST(Escapado, AccentedLettersPassUnchanged) {
  // "À" and "ù" (and the rest of Latin-1) are text, never markup.
  const std::string texto = "\xC0\xF9\xE9\xD1";
  for (const Tabla& t : kTablas) EXPECT_EQ(t.regla(texto), texto) << t.nombre;
}

TEST(Escapado, TrataHtmlKeepsOnlyBareTagsAndDropsLeadingControls) {
  struct Caso { const char* texto; const char* esperado; } casos[] = {
      {"a<b>x</b>\r\nc", "a<B>x</B><BR>c"},
      {"1<2", "1&lt;2"},
      {"<br>", "<BR>"},
      {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
      {"<b onclick=x>y", "<B>y"},  // the attributes of a kept tag go
      {"<sub", "<SUB>"},         // a tag without its ">" runs to the end
      {"\x01\x02" "a\x01\x02", "a\x01"},  // a control byte is copied only after another byte
      {"it's", "it's"},
  };
  for (const auto& c : casos) EXPECT_EQ(Tipos::TrataHTML(c.texto), c.esperado) << c.texto;
  // Alone, a control byte other than CR is dropped: nothing came before it.
  for (int b = 0; b < 32; ++b) {
    if (b != '\r') {
      EXPECT_EQ(Tipos::TrataHTML(std::string(1, static_cast<char>(b))), "") << b;
    }
  }
}

// Only B, U, I, BR, SUB and SUP pass, bare: any other tag, in any letter
// case, closing or not, with or without attributes, is text. Tags that start
// like an allowed one (BR2, BUTTON, SUBMIT, IMG, S) are others.
TEST(Escapado, TrataHtmlWritesEveryOtherTagAsText) {
  const char* tags[] = {
      "<A>", "<a>", "</A>", "</a>", "<A HREF=\"x\">", "<a href=javascript:x>", "<IMG SRC=x>", "<img src=x onerror=y>",
      "<Svg/onload=x>", "<SCRIPT>", "<ScRiPt>", "</script>", "<iframe>", "<STYLE>", "<body onload=x>", "<S>", "<s>",
      "<BR2>", "<br/>", "<BUTTON>", "<BB>", "<SUBMIT>", "<supx>", "<Iframe src=x>", "<P>", "<DIV>", "<!-- x -->",
      "<!DOCTYPE html>", "<?xml?>", "< b>", "<>", "<B\tonclick=x>", "<form action=x>", "<input>", "<meta>", "<link>",
      "<object>", "<embed>", "<base href=x>", "<TD>", "<TABLE>", "<FONT COLOR=red>", "<A", "<img",
  };
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    const std::string r = Tipos::TrataHTML(std::string("x") + tag + "y");
    EXPECT_EQ(r.substr(0, 5), "x&lt;");
    EXPECT_EQ(r.find('<'), std::string::npos) << r;
  }
  // The allowed ones, in every case and form, come out bare and upper-cased.
  const struct {
    const char* texto;
    const char* esperado;
  } permitidas[] = {
      {"<b>", "<B>"},     {"</B>", "</B>"},   {"<u>", "<U>"}, {"</u>", "</U>"},     {"<i>", "<I>"},
      {"</I>", "</I>"},   {"<Br>", "<BR>"},   {"<sub>", "<SUB>"}, {"</Sub>", "</SUB>"}, {"<SUP>", "<SUP>"},
      {"</sup>", "</SUP>"}, {"<i style=x>", "<I>"}, {"<u class=\"x\">", "<U>"},
  };
  for (const auto& c : permitidas) EXPECT_EQ(Tipos::TrataHTML(c.texto), c.esperado) << c.texto;
}

TEST(Escapado, TrataHtmlLeavesTheApostropheAndHtmlEscapesIt) {
  // The two page rules differ exactly there: a value of a single-quoted
  // attribute or script string takes escapa::HTML.
  EXPECT_EQ(Tipos::TrataHTML("O'Neill"), "O'Neill");
  EXPECT_EQ(Tipos::TrataPRE("O'Neill"), "O'Neill");
  EXPECT_EQ(escapa::HTML("O'Neill"), "O&#39;Neill");
  EXPECT_EQ(escapa::XML("O'Neill"), "O&apos;Neill");
}

}  // namespace
