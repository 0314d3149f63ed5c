// The SOAP answer reader: an element with more attributes than the service
// ever sends is refused before libxml2 sees it, and the worst answer within
// the bounds (9 MB of elements at the attribute bound) is read whole. How fast
// it reads is measured by bench/xml_bench.cpp.
#include <gtest/gtest.h>

#include "platform/net/Xml.h"

namespace {

std::string Atributos(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return r;
}

TEST(Xml, AttributesPastTheBoundAreRefused) {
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
    EXPECT_EQ(xml::TextoDe(c.doc, "resultado", false, texto), c.leido) << c.doc.substr(0, 80);
    EXPECT_EQ(texto, c.leido ? "dato" : "") << c.doc.substr(0, 80);
  }
  // 9 MB of elements with 64 attributes each (the parser itself takes no
  // more than 10,000,000 bytes in one piece of content).
  std::string doc = "<r>";
  const std::string e = "<e" + Atributos(64) + "/>";
  while (doc.size() < 9000000) doc += e;
  doc += "<resultado>fin</resultado></r>";
  EXPECT_TRUE(xml::TextoDe(doc, "resultado", false, texto));
  EXPECT_EQ(texto, "fin");
}

}  // namespace
