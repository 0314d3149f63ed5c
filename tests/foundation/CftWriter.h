// Test-only writer of enciphered settings files (".cft"); the program itself
// only reads them. Used to make the fixtures of the reader's tests.
#pragma once

#include <string>
#include <string_view>

#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "platform/base/Files.h"

namespace cftwriter {

// Cifra(outer key, "Ctf" + file key + CR + Cifra(file key, settings)).
inline std::string Contenido(std::string_view fileKey, std::string settings,
                             std::string_view outerKey) {
  Cifra(fileKey, settings);
  std::string todo = "Ctf" + std::string(fileKey) + "\r" + settings;
  Cifra(outerKey, todo);
  return todo;
}

inline std::string Contenido(std::string_view fileKey, std::string settings) {
  return Contenido(fileKey, std::move(settings), Claves().cft);
}

inline void Escribe(const std::string& path, std::string_view fileKey, std::string settings) {
  files::WriteWhole(path, Contenido(fileKey, std::move(settings)));
}

}  // namespace cftwriter
