// The range bar picture and TNucleus::HazGraficoSOL, which writes it into the
// temporary folder for the report builder.
#include "labcore/results/GraficoSOL.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "labcore/results/Referencias.h"
#include "platform/draw/Canvas.h"
#include "platform/crypto/Digest.h"
#include "platform/base/SysUtils.h"

namespace graficosol {

namespace {

// Percentages far beyond the picture are held here, so that the integer
// steps below cannot overflow; the bar is cut at the frame anyway.
constexpr double kTope = 1e9;

bool Numero(const std::string& text, double& out) {
  return TryStrToFloat(Trim(text), out) && std::isfinite(out);
}

// round(x * 100 / mid), halves to even.
long long Porcentaje(double x, double mid) {
  const double p = std::nearbyint(x * 100.0 / mid);
  if (std::isnan(p)) return 0;
  return static_cast<long long>(std::clamp(p, -kTope, kTope));
}

void SinSignos(std::string& v) {
  for (char c : {'<', '>'}) {
    const std::size_t p = v.find(c);
    if (p != std::string::npos) v.erase(p, 1);
  }
  v = Trim(v);
}

// The n-th (1-based) word of a text, words separated by blanks.
std::string Palabra(const std::string& text, int n) {
  std::size_t p = 0;
  for (int i = 1;; ++i) {
    p = text.find_first_not_of(' ', p);
    if (p == std::string::npos) return "";
    const std::size_t fin = std::min(text.find(' ', p), text.size());
    if (i == n) return text.substr(p, fin - p);
    p = fin;
  }
}

// The end of a bar that starts at the middle: right of it from 152, left
// of it from 151.
void Tramo(long long p, long long pBajo, long long& x1, long long& x2) {
  const long long d = 100 - pBajo;
  if (p >= 100) {
    x1 = 152;
    x2 = 150 + (p - 100) * 100 / d;
  } else {
    x1 = 151;
    x2 = 150 - (100 - p) * 100 / d;
  }
}

}  // namespace

bool Calcula(std::string_view referencia, std::string valor, std::string anterior, Barra& out) {
  std::string r(referencia.substr(0, referencia.find(')')));
  // A range is printed in parentheses; any other text has no limits.
  if (r.empty() || r[0] != '(') return false;
  r.erase(0, 1);
  std::string bajo, alto;
  if (const std::size_t guion = r.find('-'); guion != std::string::npos) {
    bajo = Trim(r.substr(0, guion));
    alto = Trim(r.substr(guion + 1));
  }
  if (r.find("Inf") != std::string::npos) {
    bajo = "0";
    alto = Palabra(r, 2);
  }
  // Without a lower limit the range has no middle: no picture.
  if (Trim(bajo).empty()) return false;
  SinSignos(valor);
  SinSignos(anterior);
  double b = 0, a = 0, v = 0;
  if (!Numero(bajo, b) || !Numero(alto, a) || !Numero(valor, v)) return false;
  const double mid = (a + b) / 2;
  if (mid == 0 || !std::isfinite(mid)) return false;
  out = Barra{};
  out.pAlto = Porcentaje(a, mid);
  out.pBajo = Porcentaje(b, mid);
  out.pValor = Porcentaje(v, mid);
  double p = 0;
  out.conAnterior = Numero(anterior, p);
  if (out.conAnterior) out.pAnterior = Porcentaje(p, mid);
  if (out.pBajo == 100) return false;
  const bool ceroBajo = out.pBajo == 0;
  const long long u = (100 - out.pBajo) / 2;
  if (out.pValor < out.pBajo || out.pValor > out.pAlto)
    out.color = kRojo;
  else if (out.pValor > out.pAlto - u || (out.pValor < out.pBajo + u && !ceroBajo))
    out.color = kAmarillo;
  else
    out.color = kVerde;
  Tramo(out.pValor, out.pBajo, out.x1, out.x2);
  if (out.conAnterior) Tramo(out.pAnterior, out.pBajo, out.ax1, out.ax2);
  return true;
}

namespace {

void Linea(TCanvas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// A bar filled with its colour and outlined in the grid colour on whole
// pixels, as the platform's rectangle draws it (right and bottom edges
// excluded); a bar beyond the picture is cut inside the frame.
void Caja(TCanvas& c, long long x1, long long x2, int y1, int y2, int color) {
  const int a = static_cast<int>(std::clamp(std::min(x1, x2), 1LL, kAncho - 1LL));
  const int b = static_cast<int>(std::clamp(std::max(x1, x2), 1LL, kAncho - 1LL));
  if (b <= a) return;
  c.Brush().Style = bsSolid;
  c.Brush().Color = color;
  c.FillRect(TRect{a, y1, b, y2});
  c.Pen().Color = kRejilla;
  c.MoveTo(a, y1);
  c.LineTo(b - 1, y1);
  c.LineTo(b - 1, y2 - 1);
  c.LineTo(a, y2 - 1);
  c.LineTo(a, y1);
}

}  // namespace

void Dibuja(TCanvas& c, const Barra& b) {
  c.Pen().Style = psSolid;
  c.Pen().Width = 1;
  c.Pen().Color = kNegro;
  c.MoveTo(0, 0);
  c.LineTo(301, 0);
  c.LineTo(301, 41);
  c.LineTo(0, 41);
  c.LineTo(0, 0);
  c.Brush().Style = bsSolid;
  c.Brush().Color = kBanda;
  c.FillRect(TRect{50, 1, 250, 41});
  c.Brush().Color = kBandaInterior;
  c.FillRect(TRect{100, 1, 200, 41});
  c.Pen().Color = kRejilla;
  for (int x : {151, 50, 100, 200, 250}) Linea(c, x, 1, x, 41);
  Caja(c, b.x1, b.x2, 10, 31, b.color);
  if (b.conAnterior) Caja(c, b.ax1, b.ax2, 30, 39, kAzul);
}

}  // namespace graficosol

namespace {

// A data text as part of a file name: letters, digits and '-' as they are,
// any other byte as "_" and its two hexadecimal digits.
std::string ParteNombre(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-') {
      r += static_cast<char>(ch);
    } else {
      r += '_';
      r += kHex[ch >> 4];
      r += kHex[ch & 15];
    }
  }
  return r;
}

}  // namespace

std::string TNucleus::HazGraficoSOL(const std::string& code, const std::string& value, const std::string& previous) {
  if (!Adatos || !Paciente) return "";
  // A report line of a result with a sample ("code@sample") takes the range
  // of its test; the file keeps the whole key.
  const std::string prueba = code.substr(0, code.find('@'));
  const int dia = StrToIntDef(Trim(Adatos->FECHA), 0);
  const TDateTime fecha = dia > 0 ? FechaToInstante(dia) : 0;
  const std::string items = Leetexto(
      LimitaFilas("SELECT ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA>:FECHA ORDER BY BAJA", 1),
      {Param("CODIGO", prueba), ParamFecha("FECHA", fecha)});
  const std::string sexo = Paciente->sexo.empty() ? "X" : Paciente->sexo.substr(0, 1);
  const std::string r = Tipos::TextoPato(sexo, Paciente->Edad, items);
  graficosol::Barra barra;
  if (!graficosol::Calcula(r, value, previous, barra)) return "";
  const std::string dir = DirectorioTemporal();
  if (dir.empty()) throw Exception("No se puede crear la carpeta temporal");
  // The name holds this request's own random part: parallel reports of one
  // analysis never write the same file, and a second bar of the same test
  // in this report replaces the first.
  if (SufijoGraficos.empty()) SufijoGraficos = RandomHex(6);
  const std::string nombre = dir + ParteNombre(Adatos->SID) + "-" + ParteNombre(Adatos->FECHA) + "-" +
                             ParteNombre(code) + "-" + SufijoGraficos + ".bmp";
  TRasterCanvas canvas(graficosol::kAncho, graficosol::kAlto);
  graficosol::Dibuja(canvas, barra);
  canvas.SaveToBMP(nombre);
  return nombre;
}
