/*
 * Reads the text of a chart token into settings and data lines, and sets charts up from them.
 * LeeTokenGrafico fills the TokenGrafico that the other functions query by setting name.
 * EmpiezaGrafico leaves the chart inside an open update for its caller to finish, while
 * PreparaBarras builds on it and closes the update itself.
 */
#include "reports/charts/LecturaGrafico.h"

#include <algorithm>

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "render/charts/Grafico.h"

namespace graficos {

std::string TokenGrafico::Ajuste(std::string_view nombre) const { return Trim(Ajustes.Values(nombre)); }

int TokenGrafico::Entero(std::string_view nombre, int defecto) const {
  return StrToIntDef(Ajuste(nombre), defecto);
}

TokenGrafico LeeTokenGrafico(std::string_view texto) {
  TokenGrafico t;
  const TStringList lineas(texto);
  bool datos = false;
  // Starts at the second line, since the first holds the token's name.
  for (std::size_t i = 1; i < lineas.Count(); ++i) {
    const std::string& l = lineas[i];
    if (!datos) {
      // Compared exactly as written, while the end mark below is trimmed and may be in either
      // letter case.
      if (l == "PUNTOS:")
        datos = true;
      else
        t.Ajustes.Add(l);
      continue;
    }
    const std::string d = Trim(l);
    if (UpperCase(d) == "FIN:") break;
    if (d.empty()) continue;
    // Tested after the end mark and the empty lines, so a token with exactly the maximum of data
    // lines logs nothing.
    if (t.Datos.size() >= kMaxLineasGrafico) {
      RegLOG().Registra("Grafico: demasiadas lineas de datos, se ignoran las restantes");
      break;
    }
    t.Datos.push_back(d);
  }
  return t;
}

int LadoGrafico(const TokenGrafico& t, std::string_view nombre, int defecto) {
  const int v = t.Entero(nombre, defecto);
  // A side of 0 or -5 gives the default, whereas 5000 is logged and cut to 4000.
  if (v <= 0) return defecto;
  if (v > kMaxLadoGrafico) {
    RegLOG().Registra("Grafico: " + std::string(nombre) + "=" + std::to_string(v) + " limitado a " +
                      std::to_string(kMaxLadoGrafico));
    return kMaxLadoGrafico;
  }
  return v;
}

void EmpiezaGrafico(TGrafico& g, const TokenGrafico& t, bool bandas) {
  g.BeginUpdate();
  g.Clear();
  g.Title = t.Ajuste("TITULO");
  g.Yunits = t.Ajuste("EJEY");
  g.Xunits = t.Ajuste("EJEX");
  if (!bandas) return;
  constexpr TColor kGrisBanda = 0xDDDDDD;
  double banda = 0;
  // The huge outer bound leaves the band open on that side. A missing or non-numeric setting draws
  // no band.
  if (TryStrToFloat(t.Ajuste("BANDAALTA"), banda)) g.AddZone("", kGrisBanda, banda, 1e20);
  if (TryStrToFloat(t.Ajuste("BANDABAJA"), banda)) g.AddZone("", kGrisBanda, -1e20, banda);
}

void PreparaBarras(TGrafico& g, const TokenGrafico& t, const TStringList& filas, int arribaDefecto) {
  EmpiezaGrafico(g, t, false);
  g.AnchoRango = t.Entero("TAMBARRA", 4);
  g.AnchoValor = t.Entero("TAMBARRITA", 2);
  g.TamTexto = t.Entero("TAMTEXTO", 0);
  g.ColorValor = t.Entero("COLOR", 0);
  g.ColorRango = t.Entero("BARRA", 255);
  // EJEY serves twice: EmpiezaGrafico has already taken it as the axis caption, and here it is the
  // top of the axis. With EJEY=150 the axis reaches 150 and the caption becomes "150 %".
  const int arriba = t.Entero("EJEY", arribaDefecto);
  // The bars and the axis are in percent of the range's centre: the numbers
  // say so, the top of the axis too when EJEY gives it as a bare number.
  g.UnidadBarras = "%";
  int escrito = 0;
  if (TryStrToInt(g.Yunits, escrito)) g.Yunits += " %";
  const int filasN = static_cast<int>(filas.Count());
  // The x axis runs one place beyond the rows, so three rows give 0 to 4 and the outer bars keep
  // clear of the edges.
  g.SetAxis(0, filasN + 1, filasN + 1, 0, arriba, arriba / 100);
  g.HayBarras = true;
  g.Barras = filas;
  g.EndUpdate();
}

}  // namespace graficos
