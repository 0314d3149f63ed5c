// The stamps: drawn by the qpdf module (platform/pdf/Qpdf.h), opened at the
// first stamped file of the process; the file is written here.
#include "platform/pdf/PdfSellos.h"

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <set>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/draw/Fonts.h"
#include "platform/pdf/Qpdf.h"
#include "platform/pdf/TrueType.h"
#include "platform/text/Cp1252.h"

namespace {

// The Liberation faces that share the metrics of the standard PDF fonts.
struct Cara {
  const char* familia;
  bool negrita, cursiva, serif;
};
constexpr Cara kCaras[] = {
    {"Liberation Mono", false, false, false},  {"Liberation Mono", true, false, false},
    {"Liberation Mono", true, true, false},    {"Liberation Mono", false, true, false},
    {"Liberation Sans", false, false, false},  {"Liberation Sans", true, false, false},
    {"Liberation Sans", true, true, false},    {"Liberation Sans", false, true, false},
    {"Liberation Serif", true, false, true},   {"Liberation Serif", true, true, true},
    {"Liberation Serif", false, true, true},   {"Liberation Serif", false, false, true},
};
constexpr int kHelvetica = 4;

// The face of a font number (PdfSellos.h): 0-7 Courier and Helvetica, 9-12
// Times; Symbol, ZapfDingbats and any other number Helvetica.
int CaraDe(int numero) {
  if (numero >= 0 && numero <= 7) return numero;
  if (numero >= 9 && numero <= 12) return numero - 1;
  return kHelvetica;
}

// A code of WinAnsiEncoding with a glyph: not a control, nor one of the five
// bytes that Windows-1252 leaves undefined.
bool ConGlifo(unsigned char c) { return c >= 32 && c != 127 && cp1252::ToCodePoint(c) != 0; }

// Six capital letters that name the subset (the same glyphs of the same face
// give the same tag, so a file written twice is the same).
std::string Etiqueta(const std::string& programa) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : programa) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
  return tag;
}

// The embedded subset of a face with the codes drawn in it.
modqpdf::FuenteIncrustada Incrustada(const Cara& c, const std::bitset<256>& usados) {
  const std::string fichero = fonts::FicheroFuente(c.familia, c.negrita, c.cursiva);
  std::string bytes;
  try {
    bytes = files::ReadWhole(fichero);
  } catch (const Exception&) {
    throw Exception("PDF: no pudimos leer la fuente " + fichero);
  }
  const truetype::Cara cara(std::move(bytes), fichero);
  const auto miles = [&](int v) { return static_cast<int>(std::lround(v * 1000.0 / cara.UnidadesEm())); };
  modqpdf::FuenteIncrustada f;
  std::set<unsigned> caracteres;
  int ultimo = -1;
  f.primero = 256;
  for (int code = 0; code < 256; ++code) {
    if (!usados[code]) continue;
    caracteres.insert(cp1252::ToCodePoint(static_cast<unsigned char>(code)));
    f.primero = std::min(f.primero, code);
    ultimo = code;
  }
  for (int code = f.primero; code <= ultimo; ++code)
    f.anchos.push_back(
        usados[code] ? miles(cara.Avance(cara.Glifo(cp1252::ToCodePoint(static_cast<unsigned char>(code))))) : 0);
  f.programa = cara.Subconjunto(caracteres);
  f.nombre = Etiqueta(f.programa) + "+" + cara.NombrePostScript();
  f.flags = (cara.AnchoFijo() ? 1 : 0) | (c.serif ? 2 : 0) | 32 /* nonsymbolic */ | (c.cursiva ? 64 : 0);
  f.caja[0] = miles(cara.xMin()), f.caja[1] = miles(cara.yMin());
  f.caja[2] = miles(cara.xMax()), f.caja[3] = miles(cara.yMax());
  f.anguloItalica = cara.AnguloItalica();
  f.ascendente = miles(cara.Ascendente());
  f.descendente = miles(cara.Descendente());
  f.alturaMayusculas = miles(cara.AlturaMayusculas());
  // A TrueType face records no stem width: the usual estimate from its weight.
  f.trazoVertical = static_cast<int>(std::lround(50 + std::pow(cara.Peso() / 65.0, 2)));
  return f;
}

}  // namespace

struct TPdfSellos::Impl {
  Impl() { sellos->EligeFuente(cara); }
  std::unique_ptr<modqpdf::Sellos> sellos =
      modqpdf::Llama([](std::string& f) { return modqpdf::Qpdf().NuevosSellos(f); });
  std::string fichero;
  int cara = kHelvetica;
  std::map<int, std::bitset<256>> usados;  // face -> the codes drawn in it
};

TPdfSellos::TPdfSellos() : impl_(std::make_unique<Impl>()) {}
TPdfSellos::~TPdfSellos() = default;

void TPdfSellos::LoadFromFile(const std::string& file, const std::string& password, int ownPages) {
  impl_->fichero = file;
  // Read whole: qpdf's file reader seeks before nearly every read.
  std::string bytes;
  try {
    bytes = files::ReadWhole(file);
  } catch (const Exception&) {
    throw Exception("PDF: no pudimos leer " + file);
  }
  modqpdf::Llama([&](std::string& f) { impl_->sellos->Carga(std::move(bytes), file, password, ownPages, f); });
}

int TPdfSellos::PageCount() const { return impl_->sellos->Paginas(); }
void TPdfSellos::SelectPage(int n) {
  modqpdf::Llama([&](std::string& f) { impl_->sellos->EligePagina(n, f); });
}
double TPdfSellos::PageWidth() const {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->Ancho(f); });
}
double TPdfSellos::PageHeight() const {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->Alto(f); });
}

bool TPdfSellos::DrawQRCode(double left, double top, double size, const std::string& text) {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->CodigoQR(left, top, size, text, f); });
}

void TPdfSellos::SelectFont(int number) {
  impl_->cara = CaraDe(number);
  impl_->sellos->EligeFuente(impl_->cara);
}
void TPdfSellos::SetTextSize(double size) { impl_->sellos->Tamano(size); }

void TPdfSellos::DrawText(double left, double baseline, const std::string& text) {
  std::string codes = text;
  std::bitset<256>& usados = impl_->usados[impl_->cara];
  for (char& ch : codes) {
    if (!ConGlifo(static_cast<unsigned char>(ch))) ch = '?';
    usados.set(static_cast<unsigned char>(ch));
  }
  if (usados.none()) usados.set(' ');  // an empty text still names the font
  modqpdf::Llama([&](std::string& f) { impl_->sellos->Texto(left, baseline, codes, f); });
}

void TPdfSellos::SaveToFile(const std::string& file) {
  for (const auto& usada : impl_->usados) {
    const auto cara = usada.first;
    const modqpdf::FuenteIncrustada fuente = Incrustada(kCaras[cara], usada.second);
    modqpdf::Llama([&](std::string& f) { impl_->sellos->Fuente(cara, fuente, f); });
  }
  const std::string out = modqpdf::Llama([&](std::string& f) { return impl_->sellos->Escribe(f); });
  struct stat st {};
  const mode_t mode = stat(impl_->fichero.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  files::WriteAtomic(file, out, mode);
}
