// The PDF toolkit: merging in order, page counts, the user password,
// loading damaged or foreign bytes, and saves that never leave a half file.
#include "tests/platform/PdfFixtures.h"
#include "platform/pdf/PdfToolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/Files.h"
#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "tests/platform/PictureFixtures.h"

namespace {


// A PDF of `paginas` pages, each with its label and page number.
std::string Documento(const std::string& dir, const std::string& etiqueta, int paginas,
                      const std::string& password = "") {
  TPdfBox box;
  box.FileName = dir + etiqueta + ".pdf";
  box.SetUserPassword(password);
  box.BeginDoc();
  for (int p = 1; p <= paginas; ++p) {
    // BeginDoc already opens the first page, so NewPage is called only from page 2 on: three pages
    // take two calls.
    if (p > 1) box.NewPage();
    box.Canvas().TextOut(200, 200, etiqueta + " " + std::to_string(p));
  }
  box.EndDoc();
  return box.FileName;
}

// The path goes to the shell inside single quotes, so it must not contain one itself.
std::string Bytes(const std::string& f) { return fixtures::Run("cat '" + f + "'"); }

TEST(PdfToolkit, MergesInOrderAndSavesOverItsOwnSource) {
  fixtures::TempDir dir;
  const std::string a = Documento(dir.path, "primero", 2), b = Documento(dir.path, "segundo", 1);
  const std::string c = Documento(dir.path, "tercero", 3);
  TPdfToolkit kit;
  kit.SetPageSize("A4");
  const int ia = kit.LoadFromFile(a, "");
  EXPECT_EQ(kit.SelectedDocument(), ia);
  const int ib = kit.LoadFromString(Bytes(b), "");
  const int ic = kit.LoadFromFile(c, "");
  EXPECT_EQ(kit.SelectedDocument(), ic);
  // Each load selects the document it read, so the third one is current here. MergeDocument
  // appends to the selected document; without this line the pages would gather behind "tercero".
  kit.SelectDocument(ia);
  kit.MergeDocument(ib);
  kit.MergeDocument(ic);
  // 2 + 1 + 3 pages, all counted on the selected document.
  EXPECT_EQ(kit.PageCount(), 6);
  kit.CompressContent();
  kit.SaveToFile(a);  // over the file it read
  // qpdf also ends with a nonzero status for mere warnings, so the merged file must pass without
  // any.
  EXPECT_EQ(std::system(("qpdf --check '" + a + "' >/dev/null 2>&1").c_str()), 0);
  const std::string t = fixtures::Run("pdftotext '" + a + "' -");
  // The last page of the first document, the only page of the second and the last of the third:
  // finding them in this order shows that "segundo" follows the whole of "primero".
  const std::size_t p1 = t.find("primero 2"), p2 = t.find("segundo 1"), p3 = t.find("tercero 3");
  // npos is the largest size_t, so a missing "tercero 3" would satisfy the order checks below;
  // presence is settled first.
  ASSERT_NE(p1, std::string::npos) << t;
  ASSERT_NE(p2, std::string::npos);
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  // Only the saved file is left: no temporary name beside it.
  EXPECT_EQ(fixtures::Run("ls '" + dir.path + "'"), "primero.pdf\nsegundo.pdf\ntercero.pdf\n");
}

TEST(PdfToolkit, UserPasswordIsNeededToOpenAndRefusesChanges) {
  fixtures::TempDir dir;
  const std::string a = Documento(dir.path, "cifrado", 1, "clave1"), b = Documento(dir.path, "claro", 1);
  TPdfToolkit kit;
  EXPECT_THROW(kit.LoadFromFile(a, ""), Exception);
  EXPECT_THROW(kit.LoadFromFile(a, "otra"), Exception);
  // The same toolkit goes on after two refused loads, so a failed load must leave it usable.
  const int ia = kit.LoadFromFile(a, "clave1");
  const int ib = kit.LoadFromFile(b, "");
  kit.SelectDocument(ia);
  kit.MergeDocument(ib);
  kit.EncryptWithUserPassword("clave1");
  const std::string salida = dir.path + "salida.pdf";
  kit.SaveToFile(salida);
  EXPECT_NE(fixtures::Run("pdfinfo '" + salida + "' 2>&1").find("Incorrect password"), std::string::npos);
  const std::string info = fixtures::Run("pdfinfo -upw clave1 '" + salida + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // Opened with the user password, the file grants that user's rights: printing and copying stay
  // allowed, changes and notes do not.
  EXPECT_NE(info.find("print:yes copy:yes change:no addNotes:no"), std::string::npos) << info;
  EXPECT_EQ(std::system(("qpdf --password=clave1 --check '" + salida + "' >/dev/null 2>&1").c_str()), 0);
}

TEST(PdfToolkit, BadInputRaisesWithTheLibrarysMessageAndWritesNothing) {
  fixtures::TempDir dir;
  const std::string bueno = Bytes(Documento(dir.path, "bueno", 1));
  // A PDF's trailer stands at its end, so the first half lacks it.
  std::string truncado = bueno.substr(0, bueno.size() / 2);
  struct Caso {
    const char* nombre;
    std::string bytes;
  } casos[] = {{"sin bytes", ""}, {"texto", "esto no es un PDF"}, {"truncado", truncado},
               {"cabecera sola", "%PDF-1.4\n%%EOF\n"}};
  for (const auto& c : casos) {
    TPdfToolkit kit;
    try {
      kit.LoadFromString(c.bytes, "");
      ADD_FAILURE() << c.nombre << " was accepted";
    } catch (const Exception& e) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind("PDF: ", 0), 0u) << c.nombre << ": " << e.what();
    }
  }
  TPdfToolkit kit;
  EXPECT_THROW(kit.LoadFromFile(dir.path + "no-existe.pdf", ""), Exception);
  EXPECT_THROW(kit.SelectDocument(1), Exception);
  kit.LoadFromString(bueno, "");
  // The document just loaded is number 1 and is also the selected one, so this asks for a merge
  // into itself.
  EXPECT_THROW(kit.MergeDocument(1), Exception);
  EXPECT_THROW(kit.SetPageSize("A3"), Exception);
  // A folder that cannot be written: the error says so and no file is left.
  EXPECT_THROW(kit.SaveToFile(dir.path + "falta/x.pdf"), Exception);
  // The path is the folder itself, with no file name after the slash.
  EXPECT_THROW(kit.SaveToFile(dir.path), Exception);
  EXPECT_EQ(fixtures::Run("ls '" + dir.path + "'"), "bueno.pdf\n");
}

}  // namespace
