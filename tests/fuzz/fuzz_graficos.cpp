// The chart token reader and the charts drawn from what it reads, on a small
// raster canvas: the token's first line picks a line chart (points "x,y",
// settings TITULO, BANDAALTA, BANDABAJA, EXP), bars (GRAFICO2: rows
// "caption|value|low-high|colour|group", EJEY), a pie (GRAFICO4: "label,colour,
// value", RADIO) or a history picture (HISTORIAL: "day,value", REF).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Tipos.h"
#include "platform/draw/Canvas.h"
#include "platform/base/SysUtils.h"
#include "render/charts/Grafico.h"
#include "render/charts/Tarta.h"
#include "reports/charts/Historial.h"
#include "reports/charts/LecturaGrafico.h"

// Font lookups keep fontconfig's process-wide cache, which it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

namespace {

double Numero(const std::string& s) {
  double v = 0;
  return TryStrToFloat(Trim(s), v) ? v : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const graficos::TokenGrafico t = graficos::LeeTokenGrafico(in);
  const std::string nombre = UpperCase(Trim(in.substr(0, in.find_first_of("\r\n"))));
  const int ancho = graficos::LadoGrafico(t, "ANCHO", 120) % 160 + 1;
  const int alto = graficos::LadoGrafico(t, "ALTO", 90) % 120 + 1;
  TRasterCanvas c(nombre == "HISTORIAL" ? graficos::kAnchoHistorial : ancho,
                  nombre == "HISTORIAL" ? graficos::kAltoHistorial : alto);
  try {
    if (nombre == "GRAFICO4") {
      graficos::TTarta tarta;
      tarta.Formato = t.Ajuste("FORMATO").empty() ? "####.0" : t.Ajuste("FORMATO");
      tarta.Simple = t.Ajuste("SIMPLE") == "S";
      tarta.Title = t.Ajuste("TITULO");
      tarta.Radio = t.Entero("RADIO", 0) % 200;
      for (const std::string& l : t.Datos)
        tarta.AddData(Tipos::ExtraeCampo(l, 1, ','), Tipos::ExtraeCampo(l, 2, ','), Numero(Tipos::ExtraeCampo(l, 3, ',')));
      tarta.Draw(c, {0, 0, ancho, alto}, clWhite);
    } else if (nombre == "HISTORIAL") {
      std::vector<graficos::PuntoHistorial> puntos;
      for (const std::string& l : t.Datos)
        puntos.push_back({Numero(Tipos::ExtraeCampo(l, 1, ',')), Numero(Tipos::ExtraeCampo(l, 2, ','))});
      graficos::DibujaHistorial(c, t.Ajuste("TITULO"), t.Ajuste("EJEY"), t.Ajuste("REF"), puntos);
    } else {
      graficos::TGrafico g;
      graficos::EmpiezaGrafico(g, t, true);
      if (nombre == "GRAFICO2") {
        g.HayBarras = true;
        for (const std::string& l : t.Datos) g.Barras.Add(l);
        const int n = static_cast<int>(g.Barras.Count());
        const int arriba = t.Entero("EJEY", 500);
        g.TamTexto = t.Entero("TAMTEXTO", 0) % 40;
        g.SetAxis(0, n + 1, n + 1, 0, arriba, arriba / 100);
      } else {
        for (const std::string& l : t.Datos)
          g.AddPoint("", graficos::clBlue, Numero(Tipos::ExtraeCampo(l, 1, ',')), Numero(Tipos::ExtraeCampo(l, 2, ',')));
        g.Logaritmica = t.Ajuste("EXP") == "SI";
        g.Series = true;
      }
      g.EndUpdate();
      g.Draw(c, {0, 0, ancho, alto}, clWhite);
    }
  } catch (const graficos::EGrafico&) {
    // A logarithmic scale over a value of 0 or less: the chart's own answer.
  }
  return 0;
}
