// Reading a laid-out line's byte code piece by piece: runs of text and the
// codes between them, with their operands decoded.
#pragma once

#include <cstddef>
#include <string>

namespace codigo {

enum class Pieza { Fin, Texto, Codigo };

struct TPieza {
  Pieza tipo = Pieza::Fin;
  std::string texto;  // Texto: the run; code 10 with 9 or 10: the name or name=value
  int codigo = 0;     // 1 colour, 2 font/size/picture, 3 style, 4 link, 5 end, 6 anchor, 7/8 marker, 10 field, 16 row break
  int sub = 0;        // 1 or 2 for colours; 1 size, 2 font, 3 picture; the style code; the field kind
  int a = 0, b = 0, c = 0;  // operands: colour, size, index; picture index, width, height
};

// The longest run of text taken at once.
constexpr std::size_t kMaxRun = 251;

// The piece at `pos` (moved past it). Malformed codes end the line.
TPieza Siguiente(const std::string& contenido, std::size_t& pos);

// True when the byte at `pos` is a row break (code 16).
inline bool EsFila(const std::string& contenido, std::size_t pos) {
  return pos < contenido.size() && contenido[pos] == 16;
}

}  // namespace codigo
