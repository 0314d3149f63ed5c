// Built-in functions that reach files and the machine, and the identity
// document checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

namespace {

struct DocCaso {
  const char* texto;
  std::string tipo;
};

class Documentos : public ::testing::TestWithParam<DocCaso> {};

TEST_P(Documentos, Tipo) { EXPECT_EQ(TipoDocumentoIdentificacion(GetParam().texto), GetParam().tipo); }

// The control letter of a NIF comes from its number modulo 23: 12345678 leaves 14, which is Z. For
// a NIE the first letter counts as a digit, X as 0 and Y as 1, so X1234567 leaves 19, L, and
// Y1234567 leaves 10, X. A passport is three letters and six digits, with or without a control
// character. Blanks at the ends and lower case are accepted.
INSTANTIATE_TEST_SUITE_P(
    Identidad, Documentos,
    ::testing::Values(DocCaso{"12345678z", "NIF"}, DocCaso{" X1234567L ", "NIE"},
                      DocCaso{"Y1234567X", "NIE"},
                      DocCaso{"12345678A", "ERROR | Letra NIF incorrecta"},
                      DocCaso{"X1234567A", "ERROR | Letra NIE incorrecta"}, DocCaso{"", "ERROR | Sin Parámetros"_w},
                      DocCaso{"ABC123456", "Pasaporte"}, DocCaso{"ABC12345X", "ERROR | Letra Pasaporte incorrecta"},
                      DocCaso{"ABC123456D", "Pasaporte"},
                      DocCaso{"ABC12X456D", "ERROR | Letra de control de Pasaporte incorrecta"},
                      DocCaso{"1A2345678", "ERROR"}, DocCaso{"1234", "ERROR"}));

TEST(Traductor, LetraNIF) {
  EXPECT_EQ(Traductor::LetraNIF("12345678"), 'Z');
  // Remainder 0, the first letter of the sequence.
  EXPECT_EQ(Traductor::LetraNIF("0"), 'T');
  EXPECT_THROW(Traductor::LetraNIF("12a"), EConvertError);
}

// A scratch folder removed at the end.
struct Carpeta {
  std::string dir;
  Carpeta() {
    char tpl[] = "/tmp/yrscriptXXXXXX";
    // mkdtemp writes the final name over the X characters, which is why the template is a local
    // array and not a literal.
    dir = mkdtemp(tpl);
  }
  // Removes the folder with all its contents, so a Carpeta must not be copied: the first copy to
  // go would delete the folder of the other.
  ~Carpeta() { std::filesystem::remove_all(dir); }
  std::string operator/(const std::string& n) const { return dir + "/" + n; }
};

// Makes a script text literal. Quotes inside are not doubled, so it suits only names without them,
// such as the scratch paths.
std::string Comillas(const std::string& s) { return "'" + s + "'"; }

// Runs a command and answers its exit status and its output.
int Ejecuta(const std::string& cmd, std::string& out) {
  out.clear();
  // The command goes through the shell with its error output joined to the normal one. Paths are
  // put in unquoted, so they must not contain blanks.
  FILE* f = popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  const int st = pclose(f);
  // A command ended by a signal has no exit status and gives -1, as does one that could not be
  // started.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Traductor, ListsSaveLoadBakAndDelete) {
  Carpeta c;
  xTraductor t;
  const std::string f = c / "notas.txt";
  ASSERT_TRUE(t.Traduce("l = new text; l.add('uno'); l.add('dos'); l.save(" + Comillas(f) + ");", true)) << t.Error;
  EXPECT_EQ(files::ReadWhole(f), "uno\r\ndos\r\n");
  ASSERT_TRUE(t.Traduce("m = new text; m.load(" + Comillas(f) + "); n = new var; n = m.count + m.2;", true));
  // Items count from 1, so m.2 is dos, and + joins the count 2 and the text instead of adding.
  EXPECT_EQ(t.Variable("n")->Valor, "2dos");
  ASSERT_TRUE(t.Traduce("bak(" + Comillas(f) + ");", true));
  EXPECT_FALSE(files::FileExists(f));
  EXPECT_TRUE(files::FileExists(f + ".bak"));
  ASSERT_TRUE(t.Traduce("deletefile(" + Comillas(f + ".bak") + ");", true));
  EXPECT_FALSE(files::FileExists(f + ".bak"));
  // Folders written with "\" as the stored scripts write them.
  std::filesystem::create_directory(c / "sub");
  ASSERT_TRUE(t.Traduce("html.add('x'); html.save(" + Comillas(c.dir + "\\sub\\x.htm") + ");", true)) << t.Error;
  EXPECT_EQ(files::ReadWhole(c / "sub/x.htm"), "x\r\n");
  // A dialog nobody can answer writes nothing.
  ASSERT_TRUE(t.Traduce("html.savefn('informe.htm'); alert('hola');", true));
}

TEST(Traductor, FileErrorsStopTheRun) {
  Carpeta c;
  xTraductor t;
  EXPECT_FALSE(t.Traduce("m = new text; m.load(" + Comillas(c / "falta.txt") + ");", true));
  EXPECT_NE(t.Error.find("falta.txt"), std::string::npos) << t.Error;
  // Positions count from 1 and point at the statement that failed: `m = new text;` and a blank
  // take 14 characters, so m.load starts at 15.
  EXPECT_EQ(t.PosError, 15);
}

TEST(Traductor, NamesWithParentFoldersAreRefused) {
  Carpeta c;
  files::WriteWhole(c / "keep.txt", "x");
  xTraductor t;
  // The folder sub is never created: the name has to be refused for its .. part, whatever exists
  // on disk.
  const std::string nombre = c.dir + "/sub/../keep.txt";
  const std::vector<std::string> scripts = {"deletefile('" + nombre + "');", "bak('" + nombre + "');",
                                            "html.save('" + c.dir + "\\..\\x');", "dirlist('../*');",
                                            "zip('../x.zip');"};
  for (const std::string& s : scripts) {
    EXPECT_FALSE(t.Traduce(s, true)) << s;
    // rfind with start 0 tests only for the prefix; the rest of the message is left open.
    EXPECT_EQ(t.Error.rfind("Ruta no permitida  ", 0), 0u) << t.Error;
    EXPECT_EQ(t.PosError, 1);
  }
  EXPECT_TRUE(files::FileExists(c / "keep.txt"));
  // ".." inside a name is no folder.
  EXPECT_TRUE(t.Traduce("deletefile('" + c.dir + "/a..b');", true)) << t.Error;
}

TEST(Traductor, DirListFillsList) {
  Carpeta c;
  for (const char* n : {"b.txt", "a.txt", "c.dat"}) files::WriteWhole(c / n, n);
  std::filesystem::create_directory(c / "d.txt");
  xTraductor t;
  ASSERT_TRUE(t.Traduce("dirlist(" + Comillas(c / "*.TXT") + ");", true)) << t.Error;
  const xVarTexto* l = t.Variable("list");
  ASSERT_NE(l, nullptr);
  // The files were created out of order and the pattern is in upper case, so this checks both the
  // sorting and that case is ignored. A folder that matches is listed as well.
  EXPECT_EQ(l->Lista->Lines(), (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
  EXPECT_EQ(l->Valor, c.dir + "/");
  // `l` still points to the variable from the first run, so a new dirlist has to refill the same
  // object and not replace it.
  ASSERT_TRUE(t.Traduce("dirlist(" + Comillas(c / "*.none") + ");", true));
  EXPECT_TRUE(l->Lista->Empty());
  EXPECT_EQ(l->Valor, c.dir + "/");  // kept when nothing matches
}

TEST(Traductor, ZipOpensWithItsPasswordInSevenZip) {
  std::string out;
  if (Ejecuta("command -v 7zz", out) != 0) GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
  Carpeta c;
  files::WriteWhole(c / "informe1.txt", "resultado uno\r\n");
  files::WriteWhole(c / "informe2.txt", "Ni\xF1o\r\n");
  files::WriteWhole(c / "otro.dat", "no");
  const std::string antes = files::GetCurrentDir();
  xTraductor t;
  // zip takes its files from the list that dirlist filled and its password from the variable
  // zippassword. The bare name paquete.zip is placed in the listed folder, not in the current one.
  ASSERT_TRUE(t.Traduce("dirlist(" + Comillas(c / "informe*.txt") +
                            "); zippassword = new var; zippassword = 'S3creta!'; zip('paquete.zip');",
                        true))
      << t.Error;
  // Relative names must not be solved by leaving the process in another folder.
  EXPECT_EQ(files::GetCurrentDir(), antes);
  const std::string zip = c / "paquete.zip";
  ASSERT_TRUE(files::FileExists(zip));
  // A wrong password has to fail; otherwise the success below would not prove that the files are
  // encrypted.
  EXPECT_NE(Ejecuta("7zz t -pmala " + zip, out), 0) << out;
  ASSERT_EQ(Ejecuta("7zz t -pS3creta! " + zip, out), 0) << out;
  ASSERT_EQ(Ejecuta("7zz l -slt " + zip, out), 0) << out;
  EXPECT_NE(out.find("Method = AES-256"), std::string::npos) << out;
  EXPECT_NE(out.find("Path = informe1.txt"), std::string::npos);
  EXPECT_NE(out.find("Path = informe2.txt"), std::string::npos);
  EXPECT_EQ(out.find("otro.dat"), std::string::npos);
  // Extracts to the output, so the bytes can be compared directly, including the single-byte ñ.
  ASSERT_EQ(Ejecuta("7zz e -so -pS3creta! " + zip + " informe2.txt", out), 0);
  EXPECT_EQ(out, "Ni\xF1o\r\n");

  // Another extension: the archive is made as .zip and moved to the name given.
  ASSERT_TRUE(t.Traduce("zip('envio.DAT');", true)) << t.Error;
  EXPECT_FALSE(files::FileExists(c / "envio.zip"));
  ASSERT_EQ(Ejecuta("7zz t -pS3creta! " + (c / "envio.DAT"), out), 0) << out;
}

TEST(Traductor, ZipWithoutListingOrPasswordIsPlain) {
  Carpeta c;
  xTraductor t;
  // With no listing there is nothing to pack: the script succeeds and no archive is made.
  ASSERT_TRUE(t.Traduce("zip(" + Comillas(c / "nada.zip") + ");", true));
  EXPECT_FALSE(files::FileExists(c / "nada.zip"));
  std::string out;
  if (Ejecuta("command -v unzip", out) != 0) GTEST_SKIP() << "unzip is not installed";
  files::WriteWhole(c / "a.txt", "abc");
  ASSERT_TRUE(t.Traduce("dirlist(" + Comillas(c / "a.txt") + "); zip('plano.zip');", true)) << t.Error;
  // No password is given here, so an encrypted entry would make the command fail.
  ASSERT_EQ(Ejecuta("unzip -p " + (c / "plano.zip") + " a.txt", out), 0) << out;
  EXPECT_EQ(out, "abc");
}

TEST(Traductor, MachineNameAndAddress) {
  xTraductor t;
  ASSERT_TRUE(t.Traduce("a = new var; b = new var; a = TERMINAL; b = ip;", true)) << t.Error;
  EXPECT_EQ(t.Variable("a")->Valor, GetTerminal());
  EXPECT_LE(t.Variable("a")->Valor.size(), 15u);
  EXPECT_EQ(t.Variable("b")->Valor, ObtenerDatosPC());
}

}  // namespace
