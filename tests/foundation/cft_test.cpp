/*
 * Reads enciphered settings files with Leefichero and checks the text returned or the message of
 * the Exception thrown. Each test works in a temporary directory that the fixture creates and
 * removes. Files come from cftwriter, or are enciphered here with Cifra when the header has to be
 * wrong. Two keys take part: the outer one in Claves().cft enciphers the whole content and must be
 * the same when writing and reading, while the file key stands inside, between "Ctf" and a CR,
 * with the body after it.
 */
#include "foundation/codes/Cft.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "tests/foundation/CftWriter.h"

namespace {

class CftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cft_test.XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable data(); the unique name keeps
    // parallel runs apart.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Turns the refusal into a value to compare. A read that succeeds gives a text no test expects,
  // so a missing exception fails too.
  std::string MessageOf(const std::string& file, std::string_view key) {
    try {
      Leefichero(file, key);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no exception)";
  }

  // Ends in "/", so the tests append bare file names.
  std::string dir_;
};

TEST_F(CftTest, ReadsTheSettingsText) {
  const std::string settings = "USR=lab\r\nPWD=s3creto\r\nODBC=Driver=SQLite3;Database=lab.db\r\n";
  const std::string file = dir_ + "nucleus.cft";
  cftwriter::Escribe(file, "CLAVENUCLEO", settings);
  EXPECT_EQ(Leefichero(file, "CLAVENUCLEO"), settings);
  EXPECT_EQ(Rutinas::Leefichero(file, "CLAVENUCLEO"), settings);
}

// The header ends at the first CR, so a body may itself begin with CR or LF, or hold a zero byte;
// the explicit length 3 keeps that zero in the string.
TEST_F(CftTest, EdgeBodies) {
  const std::string bodies[] = {"", "\n", "\nUSR=a", "sin salto", std::string("\r\0\xFF", 3)};
  for (const auto& body : bodies) {
    const std::string file = dir_ + "e.cft";
    cftwriter::Escribe(file, "K", body);
    EXPECT_EQ(Leefichero(file, "K"), body);
  }
}

TEST_F(CftTest, WrongFileKeyIsRefused) {
  const std::string file = dir_ + "simple.cft";
  cftwriter::Escribe(file, "CLAVE", "USR=a\r\nPWD=b");
  // Another letter case, a prefix, a longer key and a leading blank all fail: the comparison is
  // exact.
  for (const char* key : {"clave", "CLAV", "CLAVEX", "OTRA", " CLAVE"})
    EXPECT_EQ(MessageOf(file, key), "¡Clave no coincidente!"_w) << key;
}

TEST_F(CftTest, FileWithoutCtfHeaderIsRefusedWithItsName) {
  const std::string outer = Claves().cft;
  struct Case { const char* name; std::string plainFile; };
  const Case cases[] = {
      {"sincabecera.cft", "XtfCLAVE\rUSR=a"},
      {"minusculas.cft", "ctfCLAVE\rUSR=a"},
      {"sinretorno.cft", "CtfCLAVE"},        // no CR: the header is empty
      {"saltolinea.cft", "CtfCLAVE\nUSR=a"},  // LF does not end the header
      {"vacio.cft", ""},
  };
  for (const auto& c : cases) {
    std::string content = c.plainFile;
    // Cifra works in place. Using the right outer key leaves the header as the one thing wrong.
    Cifra(outer, content);
    const std::string file = dir_ + c.name;
    files::WriteWhole(file, content);
    EXPECT_EQ(MessageOf(file, "CLAVE"), "¡"_w + file + " no es un fichero cifra válido!"_w);
  }
  // Enciphered with another outer key, or not enciphered at all.
  const std::string other = dir_ + "otra.cft";
  files::WriteWhole(other, cftwriter::Contenido("CLAVE", "USR=a", "OTRACLAVEEX"));
  EXPECT_EQ(MessageOf(other, "CLAVE"), "¡"_w + other + " no es un fichero cifra válido!"_w);
  const std::string plain = dir_ + "plano.cft";
  files::WriteWhole(plain, "CtfCLAVE\rUSR=a");
  EXPECT_EQ(MessageOf(plain, "CLAVE"), "¡"_w + plain + " no es un fichero cifra válido!"_w);
}

TEST_F(CftTest, MissingFile) {
  const std::string file = dir_ + "noexiste.cft";
  EXPECT_EQ(MessageOf(file, "CLAVE"), "¡No existe "_w + file + "!");
}

TEST_F(CftTest, OuterKeyComesFromTheEnvironment) {
  // Claves() is shared by the whole process, so the copy is put back at the end for later tests.
  const ClavesInstalacion old = Claves();
  ASSERT_EQ(setenv("YRWEB_CLAVE_CFT", "CLAVEFUERA1", 1), 0);
  RecargaClaves();
  EXPECT_EQ(Claves().cft, "CLAVEFUERA1");
  EXPECT_EQ(Claves().kode, ClavesInstalacion().kode);  // unset: default
  const std::string file = dir_ + "entorno.cft";
  files::WriteWhole(file, cftwriter::Contenido("K", "USR=x", "CLAVEFUERA1"));
  EXPECT_EQ(Leefichero(file, "K"), "USR=x");
  ASSERT_EQ(setenv("YRWEB_CLAVE_CFT", "", 1), 0);  // empty: default again
  RecargaClaves();
  EXPECT_EQ(Claves().cft, ClavesInstalacion().cft);
  unsetenv("YRWEB_CLAVE_CFT");
  Claves() = old;
}

}  // namespace
