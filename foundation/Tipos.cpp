/*
 * Gives the rest of the program its small text, code, SQL, HTML and file helpers. Most work on
 * single bytes of Cp1252 text and keep no state; the exception is the table behind TextosSexo,
 * which SexoToStr reads. ExtraeCampo and Traduce are the building blocks for delimited lines and
 * translated texts. On the file side, DirectorioT selects old files and BorraFicherosT deletes
 * what it selected.
 */
#include "foundation/Tipos.h"

#include <cstdint>

#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace Tipos {

// The single quotes belong to the text, so passing it through PoneComas would double them.
const char* const T3000Literal = "'1/1/3000'";

// Created on first use with 70 empty texts and handed out by reference, so a change made by one
// caller is seen by the others.
std::array<std::string, 70>& TextosSexo() {
  static std::array<std::string, 70> textos;
  return textos;
}

// ---------------------------------------------------------------- fields

std::string ExtraeCampo(std::string_view text, int n, char sep) {
  if (n <= 0) return {};
  int field = 1;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // field. Fields count from 1; an empty field and one beyond the end both give "".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      if (field == n) return std::string(text.substr(start, i - start));
      ++field;
      start = i + 1;
    }
  }
  return {};
}

int NCampos(std::string_view text, char sep) {
  // An empty text has no fields, while "a,,b" has three, the empty one included.
  if (text.empty()) return 0;
  return CountOfChar(text, sep) + 1;
}

int CountOfChar(std::string_view text, char c) {
  int n = 0;
  for (char x : text)
    if (x == c) ++n;
  return n;
}

// The '\0' for an empty text lets callers switch on the result without testing the length first.
char PrimoChar(std::string_view text) { return text.empty() ? '\0' : text[0]; }

void CambiaChar(std::string& text, char oldc, char newc) {
  for (char& c : text)
    if (c == oldc) c = newc;
}

// Repeats until the old text is gone, including occurrences that a replacement creates: three
// spaces, with two replaced by one, end as a single space. Mind the argument order, with the new
// text first.
std::string CambiaCadena(std::string_view nuevo, std::string_view text, std::string_view viejo) {
  if (viejo.empty()) return std::string(text);
  // A replacement that contains what it replaces would never end: one pass.
  if (nuevo.find(viejo) != std::string_view::npos)
    return StringReplace(text, viejo, nuevo, rfReplaceAll);
  std::string r(text);
  std::size_t from = 0;
  while (true) {
    const std::size_t f = r.find(viejo, from);
    if (f == std::string::npos) break;
    r.replace(f, viejo.size(), nuevo);
    // A new occurrence can only start where the replacement began or before it.
    from = f >= viejo.size() ? f - viejo.size() + 1 : 0;
  }
  return r;
}

std::string LimpiaTexto(std::string_view text) {
  std::string r;
  bool prevAbove = false;
  for (char ch : text) {
    // Unsigned, because accented bytes could be negative as plain char and would then pass for
    // control characters.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32) c = ' ';
    if (c == ' ') {
      // A space is written just after a visible character, which collapses runs and drops leading
      // ones; the final Trim removes the one that may remain at the end.
      if (prevAbove) r += ' ';
      prevAbove = false;
    } else {
      r += static_cast<char>(c);
      prevAbove = true;
    }
  }
  return Trim(r);
}

void TrimStrings(TStringList& list) {
  // Trimmed first, so that lines of blanks count as empty when the ends are removed. Empty lines
  // in the middle stay.
  for (std::size_t i = 0; i < list.Count(); ++i) list[i] = TrimRight(list[i]);
  while (list.Count() > 0 && list[list.Count() - 1].empty()) list.Delete(list.Count() - 1);
  while (list.Count() > 0 && list[0].empty()) list.Delete(0);
}

std::string LimpiaComenta(std::string_view text) {
  TStringList lines(text);
  TrimStrings(lines);
  std::string r;
  for (const auto& l : lines) {
    // An asterisk anywhere drops the whole line. The break is added once there is text, so blank
    // lines left at the top by dropped ones add nothing.
    if (l.find('*') != std::string::npos) continue;
    if (!r.empty()) r += "\r\n";
    r += l;
  }
  return r;
}

// An empty path becomes "/", the root, so callers that mean the current folder must test for it
// beforehand.
std::string HazDirectorio(std::string_view path) {
  std::string p = Trim(path);
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

void Traduce(const TStringList* dictionary, std::string& text) {
  if (!dictionary) return;
  std::string key = Trim(text);
  if (key.empty()) return;
  // The list splits its entries at the first '=', so a key cannot contain one; dictionary entries
  // must use '_' in its place. With no translation the text is left as it came, outer blanks
  // included.
  CambiaChar(key, '=', '_');
  const std::string value = Trim(dictionary->Values(key));
  if (!value.empty()) text = value;
}

std::string Traduccion(const TStringList* dictionary, std::string_view text) {
  std::string t(text);
  Traduce(dictionary, t);
  return t;
}

// ---------------------------------------------------------------- numbers and codes

double StrToFloatDef(std::string_view text, double def) {
  double v;
  return TryStrToFloat(text, v) ? v : def;
}

double QuebradoToFloat(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return StrToFloat(text);
  const int a = StrToInt(text.substr(0, slash));
  const int b = StrToInt(text.substr(slash + 1));
  // Checked by hand, since a floating division by zero would give infinity or NaN instead of
  // raising.
  if (b == 0) throw Exception("Floating point division by zero");
  return static_cast<double>(a) / b;
}

namespace {
constexpr unsigned char kCCedilla = 0xC7;  // Ç
constexpr unsigned char kNTilde = 0xD1;    // Ñ

bool IsUpperCodeLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || c == kCCedilla || c == kNTilde;
}
}  // namespace

bool EsCodigo(std::string_view text, int maxLen) {
  if (maxLen > 255) maxLen = 255;
  if (text.empty() || static_cast<int>(text.size()) > maxLen) return false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = c == '#' || c == '%' || c == '+' || c == '-' || c == '.' || c == '/' ||
                    (c >= '0' && c <= '9') || IsUpperCodeLetter(c);
    if (!ok) return false;
  }
  return true;
}

// Stricter than EsCodigo: at most 10 characters, no '+', '-' or '/', and no digit or sign in
// front. "GLU_2" passes and "2GLU" does not.
bool EsIdent(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  if (!IsUpperCodeLetter(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool ok = c == '#' || c == '%' || c == '.' || (c >= '0' && c <= '9') || IsUpperCodeLetter(c);
    if (!ok) return false;
  }
  return true;
}

char LetraNIF(std::string_view number) {
  std::string t(number);
  // A leading X counts as digit 0, so it can simply be removed; Y and Z stand for 1 and 2.
  if (!t.empty() && t[0] == 'X') t.erase(0, 1);
  if (!t.empty() && t[0] == 'Y') t[0] = '1';
  if (!t.empty() && t[0] == 'Z') t[0] = '2';
  std::int64_t v;
  if (!TryStrToInt64(t, v)) v = 0;
  if (v < 1 || v > 999999999) return '-';
  static const char kLetras[] = "TRWAGMYFPDXBNJZSQVHLCKET";
  // The remainder picks the letter: 12345678 leaves 14, which is 'Z'.
  return kLetras[v % 23];
}

bool EsDNI(std::string_view text) {
  if (text.empty()) return false;
  const std::string t = UpperCase(text);
  const char last = t.back();
  // The letter test must come first: LetraNIF answers '-' for a bad number, and a text ending in
  // '-' would otherwise match it.
  if (last < 'A' || last > 'Z' || t.size() < 2) return false;
  return LetraNIF(std::string_view(t).substr(0, t.size() - 1)) == last;
}

// ---------------------------------------------------------------- SQL and HTML

std::string PoneComas(std::string_view text) {
  return "'" + StringReplace(text, "'", "''", rfReplaceAll) + "'";
}

std::string HazTD(std::string_view text, int width, int colour, bool header, char style) {
  std::string content = TrataHTML(text);
  // An empty cell becomes a plain data cell with a hard space, losing header and style but keeping
  // width and colour.
  if (content.empty()) {
    content = "&nbsp;";
    header = false;
    style = '\0';
  }
  std::string tag = header ? "<TH" : "<TD";
  if (width >= 1 && width <= 99) tag += " WIDTH=\"" + IntToStr(width) + "%\"";
  // Colour 0 is black; a negative value means no colour.
  if (colour >= 0) tag += " BGCOLOR=\"#" + IntToHex(static_cast<std::uint32_t>(colour), 6) + "\"";
  // The signs wrap the content, while the letters extend the tag, which is still open until the
  // return.
  switch (style) {
    case '+': content = "<BIG>" + content + "</BIG>"; break;
    case '-': content = "<SMALL>" + content + "</SMALL>"; break;
    case '=': content = "<TT>" + content + "</TT>"; break;
    case 'C': case 'c': tag += " ALIGN=\"CENTER\""; break;
    case 'D': case 'd': tag += " ALIGN=\"RIGHT\""; break;
    case 'I': case 'i': tag += " ALIGN=\"LEFT\""; break;
    default: break;
  }
  return tag + ">" + content + (header ? "</TH>" : "</TD>");
}

// ---------------------------------------------------------------- demographics and sex

std::string CampoDemo(int index) {
  // One index covers both column families: 3 is DEMO3 and 23 is EXTRA3.
  if (index >= 0 && index <= 19) return Format("DEMO%d", index);
  if (index >= 20 && index <= 29) return Format("EXTRA%d", index - 20);
  return {};
}

int DemoCampo(std::string_view column) {
  if (column.substr(0, 4) == "DEMO") return StrToIntDef(column.substr(4), -1);
  if (column.substr(0, 5) == "EXTRA") {
    const int n = StrToIntDef(column.substr(5), -1);
    // The -1 is passed on before adding 20, or a bad suffix would come out as 19, the index of
    // DEMO19.
    return n == -1 ? -1 : n + 20;
  }
  return -1;
}

std::string StringDemos(std::string_view prefix) {
  std::string r = std::string(prefix) + "DEMO0";
  for (int n = 1; n <= 19; ++n) r += "," + std::string(prefix) + "DEMO" + IntToStr(n);
  return r;
}

std::string StringExtras(std::string_view prefix) {
  std::string r = std::string(prefix) + "EXTRA0";
  for (int n = 1; n <= 9; ++n) r += "," + std::string(prefix) + "EXTRA" + IntToStr(n);
  return r;
}

std::string SexoToStr(std::string_view code) {
  if (code.empty()) return {};
  const unsigned char c = static_cast<unsigned char>(code[0]);
  if (c >= '0' && c <= '9') return TextosSexo()[c - '0'];
  if (c == 'H') return "Hombre";
  if (c == 'M') return "Mujer";
  // Bytes 161 to 220 follow the ten digit slots: 161 reads slot 10 and 220 reads slot 69, the
  // last.
  if (c >= 161 && c <= 220) return TextosSexo()[10 + (c - 161)];
  return {};
}

std::string SexoToStrT(const TStringList* dictionary, std::string_view code) {
  return Traduccion(dictionary, SexoToStr(code));
}

// ---------------------------------------------------------------- files

std::string StringFromFile(const std::string& fileName) {
  try {
    return files::ReadWhole(fileName);
  } catch (const std::exception&) {
    throw Exception(Format("¡No existe %s!"_w, fileName));
  }
}

void StringToFile(const std::string& fileName, std::string_view text) {
  try {
    files::WriteWhole(fileName, text);
  } catch (const std::exception&) {
    throw Exception(Format("¡No pudimos grabar %s!"_w, fileName));
  }
}

void DirectorioT(const std::string& mask, TStringList& names, double minutes) {
  names.Clear();
  const std::string dir = files::ExtractFilePath(mask);
  const std::string pattern = files::ExtractFileName(mask);
  // An instant counts in days, hence 1440 minutes to one; 43200 minutes reach back 30 days.
  const TDateTime limit = Now() - minutes / 1440.0;
  for (const auto& e : files::ListFolder(dir, pattern)) {
    if (!e.regular || e.hidden) continue;
    if (UnixToDateTime(e.mtime) < limit) names.Add(e.name);
  }
}

int BorraFicherosT(const std::string& mask, double minutes) {
  TStringList names;
  DirectorioT(mask, names, minutes);
  const std::string dir = files::ExtractFilePath(mask);
  // The listed names carry no folder, so it is put back here. An empty one stays empty, since
  // HazDirectorio would turn it into the root.
  const std::string folder = dir.empty() ? std::string() : HazDirectorio(dir);
  int failed = 0;
  for (const auto& n : names)
    if (!files::DeleteFile(folder + n)) ++failed;
  // Counts the files that could not be deleted; 0 also means that nothing matched.
  return failed;
}

std::string CalculaVersion() {
  // The executable carries its version as a build setting; none gives "".
#ifdef YRWEB_VERSION
  return YRWEB_VERSION;
#else
  return {};
#endif
}

}  // namespace Tipos

namespace Rutinas {

std::string Extrae(std::string_view text, int n, char sep) {
  // Any n below 1 reads the first field, where ExtraeCampo would give "".
  return Tipos::ExtraeCampo(text, n <= 1 ? 1 : n, sep);
}

std::string PoneComas(std::string_view text) {
  // The quote becomes a space here, while Tipos::PoneComas doubles it: O'Neil turns into 'O Neil'
  // and not 'O''Neil', so the two are not interchangeable.
  return "'" + StringReplace(text, "'", " ", rfReplaceAll) + "'";
}

}  // namespace Rutinas
