#include "platform/draw/DibujoApi.h"
#include "platform/draw/Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "platform/base/SysUtils.h"

namespace fonts {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { dibujoapi::Dibujo().FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The metric twins of the Windows fonts, a monospaced stand-in for the
// fixed-pitch font the report builder asks for, and the face that draws the
// Symbol font's letters.
const char* Twin(const std::string& name) {
  static const struct {
    const char* windows;
    const char* twin;
  } kTwins[] = {
      {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},  {"Times New Roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},         {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},        {"Lucida Console", "Liberation Mono"},
      // Symbol-coded text is drawn as Unicode Greek and signs (platform/draw/SymbolFont.h).
      {"Symbol", "Liberation Serif"},
  };
  for (const auto& t : kTwins)
    if (SameText(name, t.windows)) return t.twin;
  return nullptr;
}

bool Installed(const std::string& family) {
  if (family.empty()) return false;
  Pattern pat(dibujoapi::Dibujo().FcPatternCreate());
  dibujoapi::Dibujo().FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = dibujoapi::Dibujo().FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = dibujoapi::Dibujo().FcFontList(nullptr, pat.get(), os);
  dibujoapi::Dibujo().FcObjectSetDestroy(os);
  const bool found = set && set->nfont > 0;
  if (set) dibujoapi::Dibujo().FcFontSetDestroy(set);
  return found;
}

// The system's configuration (fonts.conf and its thirty-odd rule files) is
// read and parsed by every process, which a CGI program is: about 7 ms of each
// request. The program needs no rule of it (it names real families itself and
// sets its own rendering options), only the installed fonts: the system's
// font folders with the system's prebuilt caches. A configuration named in the
// environment (FONTCONFIG_FILE or FONTCONFIG_PATH) is used as it stands.
void Configura() {
  static const bool hecho = [] {
    if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH")) return true;
    static const char kConfig[] =
        "<?xml version=\"1.0\"?><fontconfig>"
        "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
        "<cachedir>/var/cache/fontconfig</cachedir></fontconfig>";
    FcConfig* config = dibujoapi::Dibujo().FcConfigCreate();
    if (config && dibujoapi::Dibujo().FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfig), FcFalse) &&
        dibujoapi::Dibujo().FcConfigBuildFonts(config) && dibujoapi::Dibujo().FcConfigSetCurrent(config)) {
      dibujoapi::Dibujo().FcConfigDestroy(config);  // the current configuration holds its own reference
      return true;
    }
    if (config) dibujoapi::Dibujo().FcConfigDestroy(config);
    return false;  // fontconfig reads the system's configuration at its first use
  }();
  (void)hecho;
}

// fontconfig's best face for the family and style (never none while any
// font is installed).
Pattern Busca(const std::string& family, bool bold, bool italic) {
  Configura();
  Pattern pat(dibujoapi::Dibujo().FcPatternCreate());
  dibujoapi::Dibujo().FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  dibujoapi::Dibujo().FcPatternAddInteger(pat.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  dibujoapi::Dibujo().FcPatternAddInteger(pat.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  dibujoapi::Dibujo().FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  dibujoapi::Dibujo().FcDefaultSubstitute(pat.get());
  FcResult result = FcResultNoMatch;
  Pattern match(dibujoapi::Dibujo().FcFontMatch(nullptr, pat.get(), &result));
  if (!match) throw Exception("Lienzo: no hay ninguna fuente instalada");
  return match;
}

}  // namespace

std::string FicheroFuente(const std::string& family, bool bold, bool italic) {
  Pattern match = Busca(family, bold, italic);
  FcChar8* fam = nullptr;
  FcChar8* file = nullptr;
  int weight = -1, slant = -1;
  const auto& fc = dibujoapi::Dibujo();
  const bool found = fc.FcPatternGetString(match.get(), FC_FAMILY, 0, &fam) == FcResultMatch &&
                     SameText(reinterpret_cast<const char*>(fam), family) &&
                     fc.FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch &&
                     weight == (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) &&
                     fc.FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant) == FcResultMatch &&
                     slant == (italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) &&
                     fc.FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch;
  if (!found)
    throw Exception("No est\341 instalada la fuente " + family + (bold ? " negrita" : "") +
                    (italic ? " cursiva" : ""));
  return reinterpret_cast<const char*>(file);
}

const char* FuenteReserva() { return "Liberation Sans"; }

std::string FamiliaInstalada(const std::string& name) {
  Configura();
  if (const char* twin = Twin(name)) return Installed(twin) ? twin : "";
  return Installed(name) ? name : "";
}

int NumFuentes(const std::string& name) {
  Configura();
  if (!name.empty()) return FamiliaInstalada(name).empty() ? 0 : 1;
  Pattern pat(dibujoapi::Dibujo().FcPatternCreate());
  FcObjectSet* os = dibujoapi::Dibujo().FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = dibujoapi::Dibujo().FcFontList(nullptr, pat.get(), os);
  dibujoapi::Dibujo().FcObjectSetDestroy(os);
  std::set<std::string> families;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* fam = nullptr;
      if (dibujoapi::Dibujo().FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
        families.insert(reinterpret_cast<const char*>(fam));
    }
    dibujoapi::Dibujo().FcFontSetDestroy(set);
  }
  return static_cast<int>(families.size());
}

TCacheFuentes::~TCacheFuentes() {
  for (auto& [key, e] : faces_) dibujoapi::Dibujo().cairo_font_face_destroy(e.face);
}

cairo_font_face_t* TCacheFuentes::Face(const std::string& name, bool bold, bool italic,
                                       bool& missing) {
  const auto key = std::make_tuple(UpperCase(name), bold, italic);
  if (auto it = faces_.find(key); it != faces_.end()) {
    missing = it->second.missing;
    return it->second.face;
  }
  std::string family = FamiliaInstalada(name);
  missing = family.empty();
  if (missing) family = FuenteReserva();
  Pattern match = Busca(family, bold, italic);
  cairo_font_face_t* face = dibujoapi::Dibujo().cairo_ft_font_face_create_for_pattern(match.get());
  if (dibujoapi::Dibujo().cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    dibujoapi::Dibujo().cairo_font_face_destroy(face);
    throw Exception("Lienzo: no pudimos cargar la fuente " + family);
  }
  faces_.emplace(key, Entry{face, missing});
  return face;
}

}  // namespace fonts
