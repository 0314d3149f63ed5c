/*
 * Checks whole-file reads and writes, listing and deletion by age, name lookup and masks, plus the
 * program version. The file tests work in a folder of their own under /tmp, which TempDir makes
 * and removes when the test ends. Age sets file times back, so the age limits can be checked
 * without waiting.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace {
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/yrtest.XXXXXX";
    path = mkdtemp(tmpl);
    path += "/";
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

void Age(const std::string& file, int minutes) {
  utimbuf t;
  t.actime = t.modtime = std::time(nullptr) - minutes * 60;
  utime(file.c_str(), &t);
}
}  // namespace

TEST(Ficheros, WholeFileReadAndWrite) {
  TempDir d;
  // The length 3 is given because a bare literal would stop at the zero byte, which the round trip
  // must keep.
  Tipos::StringToFile(d.path + "a.txt", std::string("x\0y", 3));
  EXPECT_EQ(Tipos::StringFromFile(d.path + "a.txt"), std::string("x\0y", 3));
  try {
    Tipos::StringFromFile(d.path + "no.txt");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "¡No existe "_w + d.path + "no.txt!");
  }
  try {
    Tipos::StringToFile(d.path + "falta/b.txt", "x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "¡No pudimos grabar "_w + d.path + "falta/b.txt!");
  }
}

TEST(Ficheros, ListingAndDeletionByAge) {
  TempDir d;
  for (const char* n : {"viejo.pdf", "NUEVO.PDF", "viejo.CSV", ".oculto.pdf"})
    Tipos::StringToFile(d.path + n, "x");
  files::CreateDir(d.path + "carpeta.pdf");
  Age(d.path + "viejo.pdf", 10);
  Age(d.path + "viejo.CSV", 10);
  Age(d.path + ".oculto.pdf", 10);
  Age(d.path + "carpeta.pdf", 10);
  TStringList names;
  // Only viejo.pdf passes the 3 minute limit and the filters: NUEVO.PDF is too young, .oculto.pdf
  // starts with a dot and carpeta.pdf is a folder.
  Tipos::DirectorioT(d.path + "*.pdf", names, 3);
  ASSERT_EQ(names.Count(), 1u);
  EXPECT_EQ(names[0], "viejo.pdf");
  // The result 0 is not a count of deleted files, since viejo.CSV is gone afterwards.
  EXPECT_EQ(Tipos::BorraFicherosT(d.path + "*.csv", 3), 0);  // the mask ignores case
  EXPECT_FALSE(files::FileExists(d.path + "viejo.CSV"));
  EXPECT_TRUE(files::FileExists(d.path + "NUEVO.PDF"));
  EXPECT_TRUE(files::DirectoryExists(d.path + "carpeta.pdf"));
}

TEST(Ficheros, CaseInsensitiveLookupAndMasks) {
  TempDir d;
  Tipos::StringToFile(d.path + "Index.HTM", "x");
  EXPECT_EQ(files::FindIgnoreCase(d.path, "index.htm"), d.path + "Index.HTM");
  // A name without a match comes back as given, joined to the folder.
  EXPECT_EQ(files::FindIgnoreCase(d.path, "otro.htm"), d.path + "otro.htm");
  EXPECT_TRUE(files::MatchesMask("YRWEB_7.LOG", "*.log"));
  EXPECT_TRUE(files::MatchesMask("a.b.c", "*.?"));
  EXPECT_FALSE(files::MatchesMask("a.logx", "*.log"));
  EXPECT_TRUE(files::MatchesMask("x", "*"));
}

TEST(Programa, Version) { EXPECT_EQ(Tipos::CalculaVersion(), "1.0.0.0"); }
