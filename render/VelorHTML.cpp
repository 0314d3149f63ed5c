/*
 * Prepares and runs the layout of one document, and gives the drawing code its scale and colour
 * helpers. Procesa needs Documento and a canvas set beforehand; it clears the previous results,
 * derives the usable area and font names, then passes this object first to TLecturaHTML and after
 * it to maquetado::Pagina. The scale behind EscalaXY is one pair of globals shared by all
 * instances, so PonEscalaXY has to be called before drawing with another scale.
 */
#include "render/VelorHTML.h"

#include <algorithm>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/draw/Fonts.h"
#include "platform/base/SysUtils.h"
#include "render/LecturaHTML.h"
#include "render/Maquetado.h"
#include "render/xml/BloqueXML.h"

namespace {
int gEscalaNum = 120, gEscalaDen = 120;
}  // namespace

TVelorHTML::TVelorHTML() : DibujaXML(DibujaBloqueXML) {}

TVelorHTML::~TVelorHTML() {
  Finaliza();
  LiberaParrafos();
}

void TVelorHTML::LiberaParrafos() {
  try {
    Parrafos.reset();
  } catch (...) {
  }
}

void TVelorHTML::Finaliza() { Imagenes.clear(); }

int TVelorHTML::IndiceNombre(const std::string& name) {
  const auto it = std::find(Nombres.begin(), Nombres.end(), name);
  if (it != Nombres.end()) return static_cast<int>(it - Nombres.begin());
  Nombres.push_back(name);
  return static_cast<int>(Nombres.size() - 1);
}

void TVelorHTML::Procesa() {
  DobleColumna = false;
  Separacion = 0;
  MaxGrupo = 0;
  // The PDF canvas wins when both canvases are set.
  ModoPDF = LienzoPDF != nullptr;
  TCanvas* canvas = ModoPDF ? LienzoPDF : Lienzo;
  if (!canvas) throw Exception("HTML: ¡Canvas no asignado!"_w);
  if (!Documento) throw Exception("HTML: ¡Documento no asignado!"_w);
  RegLOG().Registra("primo free");
  LiberaParrafos();
  Paginas = 0;
  AltoCabecera = 0;
  Titulo.clear();
  Enlaces.clear();
  RegLOG().Registra("fichero guardar " + FicheroGuardar);
  if (!FicheroGuardar.empty()) {
    files::WriteAtomic(FicheroGuardar, std::string_view(Documento));
    RegLOG().Registra("guardado");
  }
  AnchoUtil = Margenes.Right - Margenes.Left;
  AltoUtil = Margenes.Bottom - Margenes.Top;
  LargoXML = LargoTotal > 0 ? LargoTotal : Margenes.Bottom;
  RegLOG().Registra("Largototal: " + IntToStr(LargoTotal));
  ColorPagina = -1;
  DesplazaPagina = 0;
  PaginaReinicio = 0;
  Nombres.clear();
  if (ModoPDF) {
    // Positions 0 to 2 are fixed: variable, fixed-width, variable. IndiceNombre adds new names
    // from 3 on, and finds the variable font at 0 because the search stops at the first match.
    Nombres = {FuenteVariable, FuenteFija, FuenteVariable};
  } else {
    const std::string variable = NumFuentes(canvas, FuenteVariable) > 0 ? FuenteVariable : "Arial";
    const std::string fija = NumFuentes(canvas, FuenteFija) > 0 ? FuenteFija : "Courier New";
    Nombres = {variable, fija, variable};
  }
  CabeceraPrimera = CabeceraUltima = PiePrimera = PieUltima = true;
  // A handler the caller has already put on the canvas is kept.
  if (!canvas->OnAviso) canvas->OnAviso = [](const std::string& m) { RegLOG().Registra(m); };
  lectura::TLecturaHTML(*this, *canvas).Lee();
  maquetado::Pagina(*this);
  RegLOG().Registra("Fin maquetado");
}

void PonEscalaXY(int numerador, int denominador) {
  gEscalaNum = numerador;
  // A zero denominator becomes 1, so EscalaXY can divide without a check.
  gEscalaDen = denominador ? denominador : 1;
}

int EscalaXY(int v) { return v * gEscalaNum / gEscalaDen; }
int EscalaPDF(int v) { return v * 2970 / 1200; }
// Both conversions drop the fraction, so a round trip can lose units: 1 becomes 2 in EscalaPDF,
// and 2 comes back as 0.
int rEscalaPDF(int v) { return v * 1200 / 2970; }

int NumFuentes(const TCanvas*, const std::string& name) { return fonts::NumFuentes(name); }

TColor MezclaColor(TColor a, TColor b, int percent) {
  percent = std::clamp(percent, 0, 100);
  TColor out = (a | b) & static_cast<TColor>(0xFF000000);
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Each channel is mixed on its own. With percent 25, a channel of 200 in a and 100 in b gives
    // (75 * 100 + 25 * 200) / 100 = 125.
    out |= (((100 - percent) * cb + percent * ca) / 100) << shift;
  }
  return out;
}
