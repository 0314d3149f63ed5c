/*
 * Builds search keys from names in two independent ways. sndx folds each character and turns it
 * into a phonetic code, and sndx2 wraps that key as a LIKE pattern; selector2 keeps the folded
 * words themselves but drops the particles, and selector shortens its result.
 */
#include "foundation/text/Soundex.h"

#include "foundation/text/Acentos.h"
#include "platform/base/SysUtils.h"

namespace soundex {

namespace {

using acentos::kCedilla;
using acentos::kEnye;

// Code of a letter inside a word; 0 for none (vowels, H).
char Codigo(unsigned char c) {
  // G, V, W and Ç need no case here because sndx has already rewritten them as J, B and C.
  switch (c) {
    case 'B': return '2';
    case 'C': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '3';
    case 'D': case 'P': case 'T': return '5';
    case 'F': return '1';
    case 'J': return '4';
    case 'L': return '6';
    case 'M': case 'N': case kEnye: return '7';
    case 'R': return '8';
    default: return 0;
  }
}

void QuitaTodas(std::string& text, std::string_view particula) {
  // Each removal keeps one blank, so a run of particles goes too.
  for (std::size_t at = text.find(particula); at != std::string::npos; at = text.find(particula))
    text.erase(at, particula.size() - 1);
}

}  // namespace

std::string sndx(std::string_view name) {
  std::string key;
  bool inicio = true;
  char previo = 0;  // code of the previous character, 0 for none
  for (const char ch : name) {
    if (key.size() >= 20) break;
    unsigned char c = acentos::Pliega(static_cast<unsigned char>(ch));
    if (c == kCedilla) c = 'C';  // the key codes Ç as C
    if (c == 'G') c = 'J';
    else if (c == 'V' || c == 'W') c = 'B';
    if (!((c >= 'A' && c <= 'Z') || c == kEnye)) {
      inicio = true;
      previo = 0;
      continue;
    }
    char code = 0;
    // The first coded letter of a word stands for itself. H gives no code and leaves inicio set,
    // so HERRERA starts with E and gives E88.
    if (c != 'H') code = inicio ? static_cast<char>(c) : Codigo(c);
    if (code != 0 && code != previo) {
      key += code;
      inicio = false;
    }
    // A vowel or H resets previo, so only adjacent equal codes merge: RR counts once, R-E-R twice.
    previo = code;
  }
  return key;
}

std::string sndx2(std::string_view name) {
  // 18 characters leave room for both signs within 20.
  std::string r = sndx(name).substr(0, 18);
  if (!r.empty()) r += "%";
  if (r.size() > 2) r.insert(r.begin(), '%');
  return r;
}

std::string selector2(std::string_view name) {
  // The blanks at both ends let a particle match as the first or last word; a name made only of
  // particles ends up empty.
  std::string r = " ";
  for (const char ch : name) {
    unsigned char c = acentos::Pliega(static_cast<unsigned char>(ch));
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == kCedilla || c == kEnye;
    if (!keep) c = ' ';
    if (c == ' ' && r.back() == ' ') continue;
    r += static_cast<char>(c);
  }
  r += ' ';
  for (std::string_view p : {" DE ", " DEL ", " LA ", " LAS ", " LOS ", " SAN "}) QuitaTodas(r, p);
  return Trim(r);
}

std::string selector(std::string_view name) { return selector2(name).substr(0, 50); }

}  // namespace soundex
