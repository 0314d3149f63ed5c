#include "foundation/DocumentoGuardado.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(DocumentoGuardado, Base64AfterB64ElseTheBytesThemselves) {
  const std::pair<std::string, std::string> casos[] = {
      {"B64JVBERi0=\r\n", "%PDF-"},           // Base64 with a line break
      {"B64JVBE\r\nRi0xLjQ=", "%PDF-1.4"},    // broken across lines
      {"B64", "B64"},                         // the mark alone is no document
      {"b64JVBERi0=", "b64JVBERi0="},         // the mark is upper case only
      {" B64JVBERi0=", " B64JVBERi0="},       // and only at the start
      {"%PDF-1.4\n%\xE2\xE3", "%PDF-1.4\n%\xE2\xE3"},
      {"", ""},
  };
  for (const auto& [datos, bytes] : casos) EXPECT_EQ(PasaPDF64(datos), bytes) << datos;
}

}  // namespace
