// The text of a chart token of a section template: its first line is the
// token name, then name=value settings, a line "PUNTOS:", the data lines and a
// line "FIN:".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/StringList.h"

namespace graficos {

class TGrafico;

struct TokenGrafico {
  TStringList Ajustes;
  // The data lines as written, trimmed (empty lines left out).
  std::vector<std::string> Datos;

  std::string Ajuste(std::string_view nombre) const;
  // An integer setting, or defecto when it is missing or not a number.
  int Entero(std::string_view nombre, int defecto) const;
};

// Without "PUNTOS:" the whole text is settings; without "FIN:" the data run to
// the end of the text. At most kMaxLineasGrafico data lines are kept.
TokenGrafico LeeTokenGrafico(std::string_view texto);

constexpr std::size_t kMaxLineasGrafico = 2000;

// The side of a chart picture from ANCHO or ALTO: the default when missing,
// not a number or not positive, and never more than kMaxLadoGrafico pixels.
int LadoGrafico(const TokenGrafico& t, std::string_view nombre, int defecto);
constexpr int kMaxLadoGrafico = 4000;

// Begins the update of a cleared chart with the token's title and axis
// captions (TITULO, EJEY, EJEX) and, with `bandas`, its grey bands above
// BANDAALTA and below BANDABAJA; the caller adds the data and ends the update.
void EmpiezaGrafico(TGrafico& g, const TokenGrafico& t, bool bandas);

// Sets a chart up in bar mode for the rows of a bar token (values and ranges
// in percent of the range's centre) with the token's settings; the y axis
// reaches EJEY, or arribaDefecto, percent.
void PreparaBarras(TGrafico& g, const TokenGrafico& t, const TStringList& filas, int arribaDefecto);

}  // namespace graficos
