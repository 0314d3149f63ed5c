// Counters kept in files: parallel changes lose no step, and a rewrite that
// fails (a full disk) keeps the old content.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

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

// A rewrite that cannot be written whole (here the file size limit of the
// process, as a full disk does) fails and leaves the old value in place.
TEST(FilesContador, FailedRewriteKeepsTheOldContent) {
  const std::string dir = CarpetaNueva();
  ASSERT_FALSE(dir.empty());
  const std::string f = dir + "cuenta";
  ASSERT_EQ(files::SumaContador(f, 9), 9);
  // In a child process: files may hold at most one byte, so "10" fails.
  auto enHijo = [&](auto&& paso) {
    const pid_t hijo = fork();
    if (hijo == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit uno{1, 1};
      setrlimit(RLIMIT_FSIZE, &uno);
      try {
        paso();
      } catch (const EInOutError&) {
        _exit(3);
      }
      _exit(0);
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  };
  EXPECT_EQ(enHijo([&] { files::SumaContador(f, 1); }), 3);
  EXPECT_EQ(files::ReadWhole(f), "9");
  EXPECT_EQ(enHijo([&] { files::CambiaBajoCerrojo(f, [](const std::string& v) { return v + "\n1700000000"; }); }), 3);
  EXPECT_EQ(files::ReadWhole(f), "9");
  // No temporary file of the failed writes is left; the counter goes on.
  EXPECT_EQ(files::ListFolder(dir, "*").size(), 1u);
  EXPECT_EQ(files::SumaContador(f, 1), 10);
  std::system(("rm -rf " + dir).c_str());
}
