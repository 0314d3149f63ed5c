/*
 * Checks the daily log writer: line layout, one file per day number, rotation by size, purge by
 * age, and what happens when a file cannot be opened. The fixture supplies a folder that serves as
 * both program and current folder, and a clock that reads the field now, which a test changes to
 * move time. TLog keeps a base name and adds the day number and extension for the file on disk, so
 * Fichero() shows only the base.
 */
#include "foundation/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace {

struct LogFixture : ::testing::Test {
  std::string dir;
  TDateTime now = EncodeDate(2024, 3, 7) + EncodeTime(10, 15, 2, 5);
  void SetUp() override {
    char tmpl[] = "/tmp/yrlog.XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    files::CreateDir(dir + "log");
    SetClock([this] { return now; });
    files::SetProgramFolderForTests(dir);
    cwd = files::GetCurrentDir();
    files::SetCurrentDir(dir);
  }
  void TearDown() override {
    // The current folder is left before it is removed, and the clock's lambda holds this, so it
    // must be reset before the fixture is destroyed.
    files::SetCurrentDir(cwd);
    ResetClock();
    files::SetProgramFolderForTests("");
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string Read(const std::string& name) {
    return files::FileExists(dir + name) ? files::ReadWhole(dir + name) : "<none>";
  }
  std::string cwd;
};

}  // namespace

TEST_F(LogFixture, LineFormatAndDayFileName) {
  LOG::TLog log;
  log.SetLogName("  " + dir + "log/yrweb  ");
  log.Registra("");
  EXPECT_FALSE(files::FileExists(dir + "log/YRWEB_7.LOG"));  // an empty message writes nothing
  EXPECT_DOUBLE_EQ(log.Registra("Entramos"), now);
  log.RegistraFMT("valor %d de %s", 3, "x");
  log.RegistraFMT("patr\xF3n roto %d");  // a pattern that does not fit goes out as it is
  EXPECT_EQ(Read("log/YRWEB_7.LOG"),
            "10:15:02.005 -> Entramos\r\n10:15:02.005 -> valor 3 de x\r\n"
            "10:15:02.005 -> patr\xF3n roto %d\r\n");
}

TEST_F(LogFixture, MidnightStartsTheNextDayFile) {
  LOG::TLog log;
  log.SetLogName(dir + "log/prog");
  now = EncodeDate(2024, 3, 7) + EncodeTime(23, 59, 59, 999);
  log.Registra("antes");
  now = EncodeDate(2024, 3, 8);
  log.Registra("despues");
  EXPECT_EQ(Read("log/PROG_7.LOG"), "23:59:59.999 -> antes\r\n");
  EXPECT_EQ(Read("log/PROG_8.LOG"), "00:00:00.000 -> despues\r\n");
}

TEST_F(LogFixture, RotationAboveThirtyMillionBytes) {
  // A file of exactly 30,000,000 bytes is still appended to; one byte more moves it away.
  for (long size : {30000000L, 30000001L}) {
    const std::string day = dir + "log/PROG_7.LOG";
    // The comma expression first creates the empty file, then truncate stretches it to size
    // without writing the bytes.
    ASSERT_EQ(truncate((files::WriteWhole(day, ""), day.c_str()), size), 0);
    LOG::TLog log;
    log.SetLogName(dir + "log/prog");
    log.Registra("linea");
    log.CierraLOG();
    const std::string moved = dir + "log/PROG_7__07-03-24 10-15-02.log";
    if (size == 30000000L) {
      // The line is 12 characters of time, 4 of arrow, 5 of text and 2 of line end: 23 bytes.
      EXPECT_EQ(files::FileSize(day), size + 23);
      EXPECT_FALSE(files::FileExists(moved));
    } else {
      EXPECT_EQ(files::FileSize(moved), size);
      EXPECT_EQ(Read("log/PROG_7.LOG"), "10:15:02.005 -> linea\r\n");
      files::DeleteFile(moved);
    }
  }
}

TEST_F(LogFixture, FileOfAnEarlierMonthIsReplacedAndOldLogsPurged) {
  // File ages are compared with the real time: run on the real clock.
  ResetClock();
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  const std::string today = "log/PROG_" + IntToStr(d) + ".LOG";
  // The number differs from today's: day 7 gives 8 and day 28 gives 1.
  const std::string old31 = "log/PROG_" + IntToStr(d % 28 + 1) + "X.LOG";
  const std::string recent = "log/OTRO_1.LOG";
  auto write = [&](const std::string& name, int daysOld) {
    files::WriteWhole(dir + name, "anterior\r\n");
    utimbuf t{};
    t.actime = t.modtime = time(nullptr) - daysOld * 86400L;
    utime((dir + name).c_str(), &t);
  };
  // At 29 days it is below the purge age, so its old text must go by replacement.
  write(today, 29);   // the same day number, one month ago
  write(old31, 31);   // older than 30 days
  write(recent, 1);
  LOG::TLog log;
  log.SetLogName(dir + "log/prog");
  log.Registra("nuevo");
  const std::string text = Read(today);
  EXPECT_EQ(text.find("anterior"), std::string::npos);
  EXPECT_NE(text.find("nuevo"), std::string::npos);
  EXPECT_EQ(Read(old31), "<none>");
  EXPECT_EQ(Read(recent), "anterior\r\n");
}

TEST_F(LogFixture, FileHeldByAnotherWriterGoesToAlternateName) {
  files::WriteWhole(dir + "log/PROG_7.LOG", "");
  const int other = open((dir + "log/PROG_7.LOG").c_str(), O_WRONLY);
  // An flock lock belongs to the open file description, so this one keeps out another open of the
  // file even within the same process.
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  LOG::TLog log;
  log.SetLogName(dir + "log/prog");
  // This message reaches no day file: the failure is noted in KibLog.txt, and the next line is the
  // first under the new name.
  log.Registra("perdida");
  EXPECT_EQ(Read("KibLog.txt"), "No abre log " + dir + "log/prog");
  EXPECT_EQ(log.Fichero(), dir + "log/prog_1");
  log.Registra("segunda");
  EXPECT_EQ(Read("log/PROG_1_7.LOG"), "10:15:02.005 -> segunda\r\n");
  EXPECT_EQ(Read("log/PROG_7.LOG"), "");
  close(other);
}

TEST_F(LogFixture, MissingFolderNeverRaises) {
  LOG::TLog log;
  log.SetLogName(dir + "nofolder/prog");
  EXPECT_NO_THROW(log.Registra("uno"));
  EXPECT_EQ(Read("errorlog.txt"), "Error al abrir el fichero " + dir + "nofolder/PROG_7.LOG");
  EXPECT_EQ(log.Fichero(), dir + "nofolder/prog_1");
  EXPECT_NO_THROW(log.Registra("dos"));
  // The suffix is replaced, not added to: prog_1 becomes prog_2 and not prog_1_2.
  EXPECT_EQ(log.Fichero(), dir + "nofolder/prog_2");
}

TEST_F(LogFixture, FolderRule) {
  EXPECT_EQ(LOG::BaseDeLog(dir + "yrweb"), dir + "log/yrweb");
  EXPECT_TRUE(files::DirectoryExists(dir + "log"));
  files::CreateDir(dir + "a.b");
  // Only the file's extension is cut; the dot in the folder a.b stays, and the call itself creates
  // the log folder.
  EXPECT_EQ(LOG::BaseDeLog(dir + "a.b/prog.exe"), dir + "a.b/log/prog");
  EXPECT_TRUE(files::DirectoryExists(dir + "a.b/log"));
  EXPECT_EQ(LOG::BaseDeLog("prog.exe"), "prog");
}

TEST_F(LogFixture, AlternateNameKeepsTheFolder) {
  // Only the file name is cut at its first "_": a folder with "_" in its
  // name (the installation folders have one) keeps the log where it was.
  struct Case { const char* base; const char* first; const char* second; } cases[] = {
      {"sin_carpeta/prog", "sin_carpeta/prog_1", "sin_carpeta/prog_2"},
      {"sin_carpeta/mi_prog", "sin_carpeta/mi_1", "sin_carpeta/mi_2"},
  };
  for (const auto& c : cases) {
    LOG::TLog log;
    log.SetLogName(dir + c.base);
    // The folder sin_carpeta is not created, so each Registra fails and moves on to the next name.
    log.Registra("uno");
    EXPECT_EQ(log.Fichero(), dir + c.first) << c.base;
    log.Registra("dos");
    EXPECT_EQ(log.Fichero(), dir + c.second) << c.base;
  }
}
