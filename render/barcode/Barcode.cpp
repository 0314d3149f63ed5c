/*
 * Encodes a text or a number as a bar code and paints it as filled rectangles. calcula writes the
 * symbol as a string of element widths in which bars and spaces alternate, beginning with a bar;
 * GetAncho adds those widths up and Draw walks them with the same AnchoElemento. Simbolo, GetAncho
 * and Draw each lead to calcula, so setters may be called in any order before them. The encoded
 * text is rebuilt from fuente_ or codigo_ each time, so padding, replacements and check digits do
 * not pile up.
 */
#include "render/barcode/Barcode.h"

#include <array>
#include <cstdint>

#include <vector>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"

namespace {

// Bars and spaces of the Codabar characters, 1 for a wide element.
constexpr const char* kCodabarChars = "0123456789-$:/.+AB";
// Each pattern has seven elements, four bars and three spaces, at the same position as its
// character in kCodabarChars. The last two, A and B, serve as start and stop.
constexpr std::array<const char*, 18> kCodabar = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000",
    "1001000", "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001"};

// Code 39 in the order of its check values; the start and stop "*" last.
constexpr const char* kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr std::array<const char*, 44> kCode39 = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100"};

// Code 128: module widths of bar, space, bar, space, bar, space.
constexpr std::array<const char*, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// The stop has a seventh element, a final bar that closes the symbol.
constexpr const char* kCode128Stop = "2331112";

// Interleaved 2 of 5 digits, 1 for a wide element.
constexpr std::array<const char*, 10> kI25 = {"00110", "10001", "01001", "11000", "00101",
                                               "10100", "01100", "00011", "10010", "01010"};

// Accented Latin letters to their plain capital; 0 for any other byte.
char Pliega(unsigned char c) {
  // The ranges are Windows-1252 codes. Lower-case letters also give a capital, and the ligatures
  // 198 and 230 become a single A.
  if ((c >= 192 && c <= 198) || (c >= 224 && c <= 230)) return 'A';
  if (c == 199 || c == 231) return 'C';
  if ((c >= 200 && c <= 203) || (c >= 232 && c <= 235)) return 'E';
  if ((c >= 204 && c <= 207) || (c >= 236 && c <= 239)) return 'I';
  if (c == 209 || c == 241) return 'N';
  if ((c >= 210 && c <= 214) || (c >= 242 && c <= 246)) return 'O';
  if ((c >= 217 && c <= 220) || (c >= 249 && c <= 252)) return 'U';
  if (c == 221 || c == 253 || c == 255 || c == 159) return 'Y';
  return 0;
}

// "0"/"1" pattern to element widths: 1 narrow, X wide.
void Anchos(std::string& out, const char* patron) {
  for (const char* p = patron; *p; ++p) out += *p == '1' ? 'X' : '1';
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TBarcode::SetTexto(const std::string& v) {
  // An empty text leaves the current text or number in place.
  if (v.empty()) return;
  fuente_ = texto_ = v;
  // Clearing the number makes calcula use the text, since a codigo_ of 1 or more takes precedence.
  codigo_ = 0;
}

void TBarcode::SetLongitud(int v) { longitud_ = v < 0 ? 0 : v > 20 ? 20 : v; }
void TBarcode::SetBase(int v) { base_ = v < 1 ? 1 : v > 100 ? 100 : v; }
void TBarcode::SetAlto(int v) { altura_ = v < 10 ? 10 : v > 2000 ? 2000 : v; }

void TBarcode::calcula() {
  // Numbers are padded on the left with zeros, texts on the right with blanks: with longitud_ 5,
  // the number 42 becomes "00042" and the text "42" gets three blanks after it.
  if (codigo_ >= 1) {
    texto_ = std::to_string(codigo_);
    if (texto_.size() < static_cast<std::size_t>(longitud_))
      texto_.insert(0, static_cast<std::size_t>(longitud_) - texto_.size(), '0');
  } else {
    texto_ = fuente_;
    if (texto_.size() < static_cast<std::size_t>(longitud_)) texto_.append(static_cast<std::size_t>(longitud_) - texto_.size(), ' ');
  }
  if (texto_.size() > kMaxTexto) {
    RegLOG().Registra("Código de barras de "_w + std::to_string(texto_.size()) + " caracteres: se cortan a " +
                      std::to_string(kMaxTexto));
    texto_.resize(kMaxTexto);
  }
  std::string& s = simbolo_;
  s.clear();
  switch (Tipo) {
    case cbCODABAR:
    case cbCODABARCHK: {
      // Characters outside Codabar's data set (the padding blanks too) are
      // written as "-", as Code 39 writes its unknown characters.
      int suma = 33;
      // The check sum begins at 33 because the start and stop characters, values 16 and 17, count
      // in it.
      Anchos(s, kCodabar[16]);
      // A character begins and ends with a bar, so a narrow space must follow it. Without it the
      // alternation would turn the next character's bars into spaces.
      s += '1';
      for (char& c : texto_) {
        // Searching only the first 16 characters keeps A and B out of the data, as they are
        // reserved for start and stop.
        const char* p = std::char_traits<char>::find(kCodabarChars, 16, c);
        if (c == '\0' || p == nullptr) {
          c = '-';
          p = kCodabarChars + 10;
        }
        const int v = static_cast<int>(p - kCodabarChars);
        suma += v;
        Anchos(s, kCodabar[static_cast<std::size_t>(v)]);
        s += '1';
      }
      if (Tipo == cbCODABARCHK) {
        // The check value brings the sum to a multiple of 16. For "12" the sum is 33 + 1 + 2 = 36,
        // so 12 is added to reach 48. The outer remainder turns 16 into 0.
        Anchos(s, kCodabar[static_cast<std::size_t>((16 - suma % 16) % 16)]);
        s += '1';
      }
      Anchos(s, kCodabar[17]);
      break;
    }
    case cbCODE128A:
    case cbCODE128B:
    case cbCODE128C: {
      const int inicio = Tipo == cbCODE128A ? 103 : Tipo == cbCODE128B ? 104 : 105;
      std::vector<int> valores;
      if (Tipo == cbCODE128C) {
        // Set C holds digit pairs only: any other character is written as "0".
        for (char& c : texto_)
          if (!Digito(c)) c = '0';
        // The zero goes in front so that the number keeps its value: "123" becomes "0123", encoded
        // as the pairs 1 and 23.
        if (texto_.size() % 2) texto_.insert(0, 1, '0');
        for (std::size_t i = 0; i + 1 < texto_.size(); i += 2)
          valores.push_back((texto_[i] - '0') * 10 + (texto_[i + 1] - '0'));
      } else {
        for (char& c : texto_) {
          const unsigned char u = static_cast<unsigned char>(c);
          // Accents are folded before the range test, which would otherwise turn those letters
          // into "_". The result is a capital in set B too.
          if (const char f = Pliega(u)) c = f;
          else if (u < 32 || u > 126) c = '_';
          // Set A has no lower-case letters: its values 64 to 95 stand for
          // control characters. Capitals keep the letters readable, and
          // the few other characters beyond "_" become "_".
          if (Tipo == cbCODE128A) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            else if (c > '_') c = '_';
          }
          // After the replacements the codes run from 32 to 126, so the values run from 0 to 94
          // and stay inside kCode128.
          valores.push_back(static_cast<unsigned char>(c) - 32);
        }
      }
      // The start value counts once, and each character is weighted by its position from 1. For
      // "AB" in set B: 104 + 33 * 1 + 34 * 2 = 205, and 205 % 103 gives check value 102.
      long long check = inicio;
      s += kCode128[static_cast<std::size_t>(inicio)];
      for (std::size_t i = 0; i < valores.size(); ++i) {
        check += static_cast<long long>(valores[i]) * static_cast<long long>(i + 1);
        s += kCode128[static_cast<std::size_t>(valores[i])];
      }
      s += kCode128[static_cast<std::size_t>(check % 103)];
      s += kCode128Stop;
      break;
    }
    case cbCODE39:
    case cbCODE39CHK: {
      int suma = 0;
      Anchos(s, kCode39[43]);
      s += '1';
      for (char& c : texto_) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (const char f = Pliega(u)) c = f;
        const bool valido = c == ' ' || c == '$' || c == '%' || c == '+' || c == '.' || c == '/' ||
                            c == '_' || Digito(c) || (c >= 'A' && c <= 'Z');
        // Replacements are written back into texto_, so it shows "_" where the symbol carries
        // value 36, the pattern of "-".
        if (!valido) c = '_';
        int v = 36;
        // The test above ensures that the search finds the character. The length 43 leaves out the
        // final "*", which is only for start and stop.
        if (c != '_') v = static_cast<int>(std::char_traits<char>::find(kCode39Chars, 43, c) - kCode39Chars);
        suma += v;
        Anchos(s, kCode39[static_cast<std::size_t>(v)]);
        s += '1';
      }
      if (Tipo == cbCODE39CHK) {
        // For "A1" the sum is 10 + 1 = 11, which adds the pattern of "B".
        Anchos(s, kCode39[static_cast<std::size_t>(suma % 43)]);
        s += '1';
      }
      Anchos(s, kCode39[43]);
      break;
    }
    case cbINTERLEAVED25:
    case cbINTERLEAVED25CHK: {
      // Digits only: any other character is written as "0".
      for (char& c : texto_)
        if (!Digito(c)) c = '0';
      if (Tipo == cbINTERLEAVED25CHK) {
        // Weights 3 and 1 alternate from the last digit backwards. For "1234": 4 * 3 + 3 * 1 + 2 *
        // 3 + 1 * 1 = 22, so the check digit is 8. A leading zero added later would not alter the
        // sum.
        int suma = 0, peso = 3;
        for (std::size_t i = texto_.size(); i-- > 0;) {
          suma += (texto_[i] - '0') * peso;
          peso = 4 - peso;
        }
        texto_ += static_cast<char>('0' + (10 - suma % 10) % 10);
      }
      // Digits go in pairs: an odd count is encoded with a leading "0",
      // which the text (check digit included) does not keep.
      const std::string cifras = texto_.size() % 2 ? "0" + texto_ : texto_;
      // Start pattern: two narrow bars, each with a narrow space after it.
      s += "1111";
      for (std::size_t i = 0; i + 1 < cifras.size(); i += 2) {
        const char* a = kI25[static_cast<std::size_t>(cifras[i] - '0')];
        const char* b = kI25[static_cast<std::size_t>(cifras[i + 1] - '0')];
        for (int k = 0; k < 5; ++k) {
          // The first digit of a pair gives the five bars and the second the five spaces between
          // them. The pair "01" comes out as "1X11X1X11X".
          s += a[k] == '1' ? 'X' : '1';
          s += b[k] == '1' ? 'X' : '1';
        }
      }
      // Stop pattern: wide bar, narrow space, narrow bar.
      s += "X11";
      break;
    }
  }
}

// The reference is to the member itself, whose content is rewritten by the next call that
// recalculates.
const std::string& TBarcode::Simbolo() {
  calcula();
  return simbolo_;
}

int TBarcode::GetAncho() {
  calcula();
  // The width includes a blank margin of ten base units on each side; Draw starts its first bar
  // after the left one.
  long long w = 20LL * base_;
  for (char e : simbolo_) w += AnchoElemento(e);
  return w > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<int>(w);
}

void TBarcode::Draw(TCanvas& canvas, int x, int y) {
  // This call also fills simbolo_, which the loop below reads.
  const int total = GetAncho();
  const TBrush guardada = canvas.Brush();
  if (Color != clNone) {
    // The background width is taken from the symbol only while it is zero; later draws use the
    // stored value.
    if (anchoFondo_ == 0) anchoFondo_ = total;
    canvas.Brush().Color = Color;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect({x, y, x + anchoFondo_, y + altura_ + 1});
  }
  canvas.Brush().Color = clBlack;
  canvas.Brush().Style = bsSolid;
  // Bars stay two base units away from the top and bottom of the background. With y 0, base_ 2 and
  // altura_ 50, the background spans 0 to 51 and the bars 4 to 47.
  const int arriba = y + 2 * base_, abajo = y + altura_ - 2 * base_ + 1;
  long long px = static_cast<long long>(x) + 10LL * base_;
  bool barra = true;
  for (char e : simbolo_) {
    const int w = AnchoElemento(e);
    if (barra) canvas.FillRect({static_cast<int>(px), arriba, static_cast<int>(px + w), abajo});
    px += w;
    // Stopping here keeps the next left edge within int when it is cast.
    if (px > 0x3FFFFFFF) break;
    barra = !barra;
  }
  // The canvas gets back the brush it had before drawing.
  canvas.Brush() = guardada;
}
