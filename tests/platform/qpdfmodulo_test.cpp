// The qpdf module is opened from the folder of the running program, and only
// when a PDF job first needs it. Each case runs a copy of this test program
// (a hard link in a fresh folder, with or without a copy of the module) on
// one of the DISABLED_ tests below, which check what that process sees.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/base/Files.h"
#include "platform/draw/PdfBox.h"
#include "platform/pdf/PdfToolkit.h"
#include "platform/pdf/Qpdf.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

const char kModulo[] = "libyrqpdf.so";

std::string Carpeta() { return files::ExtractFilePath(files::ProgramPath()); }

bool ModuloCargado() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream ss;
  ss << maps.rdbuf();
  return ss.str().find(Carpeta() + kModulo) != std::string::npos;
}

// Writes a one-page PDF with the writer box (no password: no qpdf).
std::string UnaPagina(const std::string& password = "") {
  const std::string file = Carpeta() + "una.pdf";
  TPdfBox box;
  box.FileName = file;
  box.SetUserPassword(password);
  box.BeginDoc();
  box.Canvas().TextOut(100, 100, "Hola");
  box.EndDoc();
  return file;
}

struct Hijo {
  int estado = -1;
  std::string salida;
};

// Runs the test `nombre` of this program from a link to it in a new folder;
// `modulo` puts a copy of the build's module beside it.
Hijo Ejecuta(const std::string& nombre, bool modulo) {
  char plantilla[] = "/tmp/yrqpdfmod.XXXXXX";
  if (!mkdtemp(plantilla)) throw std::runtime_error("mkdtemp");
  const fs::path dir(plantilla);
  const fs::path programa = dir / "programa";
  std::error_code ec;
  fs::create_hard_link(files::ProgramPath(), programa, ec);
  if (ec) fs::copy_file(files::ProgramPath(), programa);
  if (modulo) fs::copy_file(Carpeta() + kModulo, dir / kModulo);
  Hijo h;
  const std::string cmd = programa.string() + " --gtest_also_run_disabled_tests --gtest_filter=QpdfModuloHijo." +
                          nombre + " 2>&1";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) h.salida.append(buf, n);
    h.estado = pclose(p);
  }
  fs::remove_all(dir);
  return h;
}

}  // namespace

// A plain PDF does not open the module; the first toolkit opens the one
// beside the program and works.
TEST(QpdfModuloHijo, DISABLED_ConModulo) {
  const std::string file = UnaPagina();
  EXPECT_FALSE(ModuloCargado());
  TPdfToolkit toolkit;
  EXPECT_TRUE(ModuloCargado());
  toolkit.LoadFromFile(file, "");
  EXPECT_EQ(toolkit.PageCount(), 1);
  // The same module serves the writer box's encryption.
  const std::string cifrado = UnaPagina("clave");
  EXPECT_THROW(toolkit.LoadFromFile(cifrado, ""), Exception);
  EXPECT_EQ(toolkit.LoadFromFile(cifrado, "clave"), 2);
}

// Without the module a plain PDF is still written; every job that needs
// qpdf raises the Spanish message that names the missing file.
TEST(QpdfModuloHijo, DISABLED_SinModulo) {
  UnaPagina();
  const std::string esperado = "No se pudo cargar la biblioteca " + Carpeta() + kModulo;
  try {
    TPdfToolkit toolkit;
    ADD_FAILURE() << "the toolkit was made without its module";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(esperado, 0), 0u) << e.what();
  }
  try {
    UnaPagina("clave");
    ADD_FAILURE() << "an encrypted PDF was written without the module";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(esperado), std::string::npos) << e.what();
  }
}

TEST(QpdfModulo, FoundBesideTheRunningProgramAndOpenedOnlyWhenNeeded) {
  for (const auto& [nombre, modulo] : {std::pair{"DISABLED_ConModulo", true}, std::pair{"DISABLED_SinModulo", false}}) {
    const Hijo h = Ejecuta(nombre, modulo);
    EXPECT_TRUE(WIFEXITED(h.estado) && WEXITSTATUS(h.estado) == 0) << nombre << "\n" << h.salida;
    EXPECT_NE(h.salida.find("[  PASSED  ] 1 test."), std::string::npos) << nombre << "\n" << h.salida;
  }
}

// At the module's edge a failure comes back as a message with an empty value,
// never as an exception: the program and the module each carry their own C++
// runtime, which do not share a throw. (Every call is noexcept: a throw would
// end this test program.)
TEST(QpdfModulo, FailuresComeBackAsMessagesAndSuccessLeavesNone) {
  const modqpdf::Funciones& m = modqpdf::Qpdf();
  std::string fallo = "previo";
  auto docs = m.NuevosDocumentos(fallo);
  ASSERT_TRUE(docs && fallo.empty()) << fallo;
  auto sellos = m.NuevosSellos(fallo);
  ASSERT_TRUE(sellos && fallo.empty()) << fallo;
  const std::string una = files::ReadWhole(UnaPagina());
  const int id = docs->Carga(una, "una.pdf", "", fallo);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(fallo, "");

  const std::vector<std::pair<const char*, std::function<bool()>>> casos = {
      {"not a PDF", [&] { return docs->Carga("esto no es un PDF", "roto.pdf", "", fallo) == 0; }},
      {"merged into itself", [&] { docs->Une(id, id, fallo); return true; }},
      {"no such document", [&] { return docs->Paginas(7, fallo) == 0; }},
      {"unwritable", [&] { docs->Guarda(id, "/no/existe/x.pdf", true, "", fallo); return true; }},
      {"stamps on no PDF", [&] { sellos->Carga("", "vacio.pdf", "", 0, fallo); return true; }},
      {"no page", [&] { sellos->EligePagina(1, fallo); return true; }},
      {"no page's width", [&] { return sellos->Ancho(fallo) == 0.0; }},
      {"no page's text", [&] { sellos->Texto(10, 10, "x", fallo); return true; }},
      {"no page's QR", [&] { return !sellos->CodigoQR(10, 10, 10, "x", fallo); }},
      {"encrypt no PDF", [&] { return m.Cifra("no", "u", "p", fallo).empty(); }},
      {"sign a missing file", [&] { return m.ConCampoFirma("/no/existe.pdf", "", modqpdf::CampoFirma{}, fallo).empty(); }},
  };
  for (const auto& [caso, llamada] : casos) {
    fallo.clear();
    EXPECT_TRUE(llamada()) << caso;
    EXPECT_FALSE(fallo.empty()) << caso;
  }
  // The program's side raises it with the module's message.
  try {
    modqpdf::Llama([&](std::string& f) { return docs->Paginas(7, f); });
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("7"), std::string::npos) << e.what();
  }
  // A document loaded before the failures is still there.
  EXPECT_EQ(docs->Paginas(id, fallo), 1);
  EXPECT_EQ(fallo, "");
}
