// Files and folders as the program uses them. Paths are "/" paths; names of
// files beside the program are found ignoring the case of their letters, as
// on the system the program came from.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The executable's real path (symlinks resolved) and its folder with a final "/".
std::string ProgramPath();
std::string ProgramFolder();
// Tests may point the program's folder elsewhere; empty restores the real one.
void SetProgramFolderForTests(const std::string& folder);
// The process's command-line argument i (0 the program); empty when there is none.
std::string ParamStr(int i);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);

bool FileExists(const std::string& path);       // an ordinary file
bool DirectoryExists(const std::string& path);
bool CreateDir(const std::string& path);
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);  // replaces `to`
// Size in bytes, -1 when the file does not exist.
std::int64_t FileSize(const std::string& path);
// Last-write time as seconds since the epoch; false when the file does not exist.
bool FileMTime(const std::string& path, std::time_t& out);

// Whole-file read and write; raise EInOutError naming the file.
std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, std::string_view data);
// Writes to a temporary name in the same folder and renames it into place, so
// that readers never see a half-written file; a failed write leaves neither
// the temporary file nor a changed target. `mode` is the new file's mode
// (before the umask): 0600 for files that hold sessions, credentials or
// patient documents.
void WriteAtomic(const std::string& path, std::string_view data, mode_t mode = 0666);
// The mode of files that only the program itself reads.
constexpr mode_t kPrivado = 0600;
// A counter kept as a decimal number in a file, changed under an exclusive
// lock so that parallel processes never lose a step: adds `delta` (0 only
// reads) and returns the new value; a missing file counts 0 and is created
// when delta is not 0. Raises EInOutError when the file cannot be used.
long long SumaContador(const std::string& path, long long delta);
// Changes a small file under an exclusive lock that parallel processes share:
// `cambio` gets the old content ("" for a new file) and gives the new one,
// which is written to a temporary file and renamed into place, so that a
// failed write never loses the old content. Answers the new content; raises
// EInOutError when the file cannot be locked, read or written.
std::string CambiaBajoCerrojo(const std::string& path,
                              const std::function<std::string(const std::string&)>& cambio);

// `name` inside `dir` ignoring case: the existing path, or dir + name when none matches.
std::string FindIgnoreCase(const std::string& dir, const std::string& name);
// A file beside the program, found ignoring case.
std::string BesideProgram(const std::string& name);

// Wildcard match ("*" and "?") of a file name against a mask, ignoring case.
bool MatchesMask(std::string_view name, std::string_view mask);

struct DirEntry {
  std::string name;  // without folder
  std::time_t mtime;
  bool regular;      // an ordinary file (not a folder, link target aside)
  bool hidden;       // a name that starts with "."
};
// The entries of a folder whose names match the mask; empty when it cannot be read.
std::vector<DirEntry> ListFolder(const std::string& dir, std::string_view mask);

std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with the final "/"
std::string ExtractFileExt(std::string_view path);   // with the "."
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingSlash(std::string_view dir);

}  // namespace files
