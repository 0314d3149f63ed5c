// The SOAP answer reader: an element with more attributes than the service
// ever sends is refused before libxml2 sees it, and the worst answer within
// the bounds (9 MB of elements at the attribute bound) reads within a second.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/net/Xml.h"

namespace {

// The sanitizers slow the parser down several times over: their builds get
// bounds as many times wider (the quadratic case took minutes, not seconds).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kLento = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kLento = 8;
#else
constexpr double kLento = 1;
#endif
#else
constexpr double kLento = 1;
#endif

std::string Atributos(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return r;
}

// The processor time of one reading (the machine's other work left out).
double Segundos(const std::string& doc, bool& leido, std::string& texto) {
  const std::clock_t t0 = std::clock();
  leido = xml::TextoDe(doc, "resultado", false, texto);
  return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
}

TEST(Xml, AttributesPastTheBoundAreRefusedFast) {
  bool leido = false;
  std::string texto;
  struct Caso {
    std::string doc;
    bool leido;
  } casos[] = {
      {"<r xmlns:s=\"u\"" + Atributos(63) + "><resultado>dato</resultado></r>", true},
      {"<r" + Atributos(65) + "><resultado>dato</resultado></r>", false},
      {"<r" + Atributos(50000) + "><resultado>dato</resultado></r>", false},
      // Quotes that do not match cannot hide the attributes of the next tag.
      {"<r><x b\"='1' <y" + Atributos(50000) + "/><resultado>dato</resultado></x></r>", false},
  };
  for (const Caso& c : casos) {
    EXPECT_LT(Segundos(c.doc, leido, texto), 0.1 * kLento);
    EXPECT_EQ(leido, c.leido) << c.doc.substr(0, 80);
    EXPECT_EQ(texto, c.leido ? "dato" : "") << c.doc.substr(0, 80);
  }
  // 9 MB of elements with 64 attributes each (the parser itself takes no
  // more than 10,000,000 bytes in one piece of content).
  std::string doc = "<r>";
  const std::string e = "<e" + Atributos(64) + "/>";
  while (doc.size() < 9000000) doc += e;
  doc += "<resultado>fin</resultado></r>";
  EXPECT_LT(Segundos(doc, leido, texto), 1.0 * kLento);
  EXPECT_TRUE(leido);
  EXPECT_EQ(texto, "fin");
}

}  // namespace
