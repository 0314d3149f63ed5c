// Counters kept in files: parallel changes lose no step, and a rewrite that
// fails (a full file system) keeps the old content.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

std::string CarpetaNueva() {
  char plantilla[] = "/tmp/yrcontadorXXXXXX";
  const char* d = mkdtemp(plantilla);
  return d ? std::string(d) + "/" : std::string();
}

}  // namespace

TEST(FilesContador, ParallelStepsAreAllCounted) {
  const std::string dir = CarpetaNueva();
  ASSERT_FALSE(dir.empty());
  const std::string f = dir + "cuenta";
  std::vector<std::thread> hilos;
  for (int h = 0; h < 8; ++h)
    hilos.emplace_back([&] {
      for (int i = 0; i < 50; ++i) files::SumaContador(f, 1);
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(files::SumaContador(f, 0), 400);
  EXPECT_EQ(files::ReadWhole(f), "400");
  std::system(("rm -rf " + dir).c_str());
}

TEST(FilesContador, FailedRewriteKeepsTheOldContent) {
  const std::string dir = CarpetaNueva();
  ASSERT_FALSE(dir.empty());
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const std::string f = dir + "cuenta";
  EXPECT_EQ(files::SumaContador(f, 7), 7);
  // Fill every block that is left.
  if (FILE* r = std::fopen((dir + "relleno").c_str(), "w")) {
    const std::string bloque(4096, 'x');
    while (std::fwrite(bloque.data(), 1, bloque.size(), r) == bloque.size() && std::fflush(r) == 0) {
    }
    std::fclose(r);
  }
  EXPECT_THROW(files::SumaContador(f, 1), EInOutError);
  EXPECT_EQ(files::ReadWhole(f), "7");
  EXPECT_EQ(files::SumaContador(f, 0), 7);
  EXPECT_THROW(files::CambiaBajoCerrojo(f, [](const std::string& v) { return v + "\n1700000000"; }),
               EInOutError);
  EXPECT_EQ(files::ReadWhole(f), "7");
  // No temporary file of the failed writes is left.
  int ficheros = 0;
  for (const auto& e : files::ListFolder(dir, "*")) ficheros += e.regular ? 1 : 0;
  EXPECT_EQ(ficheros, 2);
  umount2(dir.c_str(), MNT_DETACH);
  std::system(("rm -rf " + dir).c_str());
}
