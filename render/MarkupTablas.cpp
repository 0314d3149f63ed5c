/*
 * Holds the fixed vocabulary of the markup in constant tables and answers lookups by scanning them
 * from the start. Tags and directives share one table, where a flag on each row keeps the two sets
 * of names apart. Position carries meaning: a row's index is its Tag or Atributo value, and a
 * Latin-1 entity's index plus 160 is its code, so moving an entry changes what it stands for.
 * Names are compared exactly, so tag and attribute names must arrive in upper case. Pointers and
 * references into the tables stay valid while the program runs.
 */
#include "render/MarkupTablas.h"

#include <array>

namespace markup {
namespace {

// Shorthand for the rows below. A zero there cannot mean "no alignment", because 0 is kCentro, so
// a row that sets none must say H. CENTER, LEFT, PRE, RIGHT and TR are the rows that set their
// own.
constexpr int H = kHereda;

// name, tag, break, nesting, style, alignment, size, font, indent, paragraph, directive
constexpr std::array<TEtiqueta, 58> kEtiquetas = {{
    {"A", Tag::A, kSinCorte, kContenedor, 0, H, 0, 0, 0, false, false},
    {"ADDRESS", Tag::ADDRESS, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"B", Tag::B, kSinCorte, kContenedor, kNegrita, H, 0, 0, 0, false, false},
    {"BIG", Tag::BIG, kSinCorte, kContenedor, 0, H, 0, 0, 0, false, false},
    {"BLOCKQUOTE", Tag::BLOCKQUOTE, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 30, false, false},
    {"BR", Tag::BR, kSiempre, kVacio, 0, H, 0, 0, 0, false, false},
    {"CAPTION", Tag::CAPTION, kAlAbrir, kContenedor, 0, H, 0, 0, 0, false, false},
    {"CENTER", Tag::CENTER, kAbrirYCerrar, kContenedor, 0, kCentro, 0, 0, 0, false, false},
    {"CITE", Tag::CITE, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"CODE", Tag::CODE, kSinCorte, kContenedor, 0, H, 0, 1, 0, false, false},
    {"DD", Tag::DD, kAlAbrir, kVacio, 0, H, 0, 0, 0, false, false},
    {"DFN", Tag::DFN, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"DIR", Tag::DIR, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 30, false, false},
    {"DIV", Tag::DIV, kSiempre, kCierraIgual, 0, H, 0, 0, 0, false, false},
    {"DL", Tag::DL, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, false},
    {"DT", Tag::DT, kAlAbrir, kVacio, 0, H, 0, 0, 0, false, false},
    {"EM", Tag::EM, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"FONT", Tag::FONT, kSinCorte, kContenedor, 0, H, 0, 0, 0, false, false},
    {"H1", Tag::H1, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 6, 0, 0, true, false},
    {"H2", Tag::H2, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 5, 0, 0, true, false},
    {"H3", Tag::H3, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 4, 0, 0, true, false},
    {"H4", Tag::H4, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 3, 0, 0, true, false},
    {"H5", Tag::H5, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 2, 0, 0, true, false},
    {"H6", Tag::H6, kAbrirYCerrar, kContenedor, kLimpia | kNegrita, H, 1, 0, 0, true, false},
    {"HEAD", Tag::HEAD, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, false},
    {"HR", Tag::HR, kAlAbrir, kContenedor, 0, H, 0, 0, 0, false, false},
    {"I", Tag::I, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"IMG", Tag::IMG, kSinCorte, kVacio, 0, H, 0, 0, 0, false, false},
    {"KBD", Tag::KBD, kSinCorte, kContenedor, 0, H, 0, 1, 0, false, false},
    {"LEFT", Tag::LEFT, kIzquierda, kContenedor, 0, kIzquierdaA, 0, 0, 0, false, false},
    {"LI", Tag::LI, kAlAbrir, kVacio, 0, H, 0, 0, 0, false, false},
    {"MENU", Tag::MENU, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 30, false, false},
    {"OL", Tag::OL, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 30, false, false},
    {"P", Tag::P, kSiempre, kCierraIgual, 0, H, 0, 0, 0, true, false},
    {"PRE", Tag::PRE, kSinCorte, kContenedor, kPreformateado, kPre, 0, 1, 0, false, false},
    {"RIGHT", Tag::RIGHT, kSinCorte, kContenedor, 0, kDerecha, 0, 0, 0, false, false},
    {"SAMP", Tag::SAMP, kSinCorte, kContenedor, 0, H, 0, 1, 0, false, false},
    {"SCRIPT", Tag::SCRIPT, kSinCorte, kContenedor, 0, H, 0, 0, 0, false, false},
    {"SMALL", Tag::SMALL, kSinCorte, kContenedor, 0, H, 0, 0, 0, false, false},
    {"STRONG", Tag::STRONG, kSinCorte, kContenedor, kNegrita, H, 0, 0, 0, false, false},
    {"SUB", Tag::SUB, kSinCorte, kContenedor, kSubindice, H, 0, 0, 0, false, false},
    {"SUP", Tag::SUP, kSinCorte, kContenedor, kSuperindice, H, 0, 0, 0, false, false},
    {"TABLE", Tag::TABLE, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, false},
    {"TD", Tag::TD, kAlAbrir, kCierraIgualEnTabla, 0, H, 0, 0, 0, false, false},
    {"TH", Tag::TH, kAlAbrir, kCierraIgualEnTabla, kNegrita, H, 0, 0, 0, false, false},
    {"TITLE", Tag::TITLE, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, false},
    {"TR", Tag::TR, kAlAbrir, kCierraIgualEnTabla, 0, kIzquierdaA, 0, 0, 0, false, false},
    {"TT", Tag::TT, kSinCorte, kContenedor, 0, H, 0, 1, 0, false, false},
    {"U", Tag::U, kSinCorte, kContenedor, kSubrayado, H, 0, 0, 0, false, false},
    {"UL", Tag::UL, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 30, false, false},
    {"VAR", Tag::VAR, kSinCorte, kContenedor, kCursiva, H, 0, 0, 0, false, false},
    {"CAB", Tag::CAB, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, true},
    {"PAG", Tag::PAG, kAlAbrir, kVacio, 0, H, 0, 0, 0, false, true},
    {"PARRAFO", Tag::PARRAFO, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, true},
    {"PIE", Tag::PIE, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, true},
    {"TABLA", Tag::TABLA, kSinCorte, kVacio, 0, H, 0, 0, 0, false, true},
    {"DOBLE", Tag::DOBLE, kSinCorte, kVacio, 0, H, 0, 0, 0, false, true},
    {"NCAB", Tag::NCAB, kAbrirYCerrar, kContenedor, 0, H, 0, 0, 0, false, true},
}};

// Entry i names the Atributo of value i. The shared order is not quite alphabetical (COMPACT
// stands before COLSPAN, ULTIMO after WIDTH), and sorting this list alone would make lookups
// return the wrong attribute. A new name goes at the same position in the enum and here, with
// kNumAtributos raised to match: one string too many does not compile, but one too few compiles
// and leaves an empty last entry, which an empty name would then match.
constexpr std::array<std::string_view, kNumAtributos> kAtributos = {
    "ALIGN",      "BACKGROUND", "BGCOLOR", "BORDER",      "BORDERCOLOR", "BORDERCOLORDARK",
    "BORDERCOLORLIGHT", "CABECERA", "CAPITALIZE", "CELLPADDING", "CELLSPACING", "CLEAR",
    "COLOR",      "COMPACT",    "COLSPAN", "FACE",        "HEIGHT",      "HREF",
    "LOWERCASE",  "MINIMOTABLA", "NAME",   "NOSHADE",     "NOWRAP",      "PAGINA",
    "PRIMERO",    "RESET",      "ROWSPAN", "SIZE",        "SRC",         "TYPE",
    "VALIGN",     "VALUE",      "WIDTH",   "ULTIMO",      "UPPERCASE",   "POSX",
    "POSY"};

// The HTML 4 Latin-1 names of the codes 160 to 255.
constexpr std::array<std::string_view, 96> kEntidades = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

}  // namespace

// The flag is part of the key: TABLA is found only with directiva true and TABLE only with false,
// so an ordinary tag cannot pass for a directive. An unknown name gives nullptr, which the caller
// must test before reading the row. H1, for example, yields style kLimpia | kNegrita, that is 1 +
// 2 = 3, and size 6.
const TEtiqueta* BuscaEtiqueta(std::string_view nombre, bool directiva) {
  for (const auto& e : kEtiquetas)
    if (e.directiva == directiva && e.nombre == nombre) return &e;
  return nullptr;
}

// Indexes the table with no search and no bounds check, so row n must describe the Tag of value n:
// B has value 2 and is the third row. Tag::Ninguna has value 58, one past the last row, and must
// not be passed.
const TEtiqueta& Etiqueta(Tag tag) { return kEtiquetas[static_cast<size_t>(tag)]; }

// The index found is itself the answer: BORDER, fourth in the list, gives value 3. An unknown,
// lower-case or empty name runs through the whole list and ends as Ninguno.
Atributo BuscaAtributo(std::string_view nombre) {
  for (size_t i = 0; i < kAtributos.size(); ++i)
    if (kAtributos[i] == nombre) return static_cast<Atributo>(i);
  return Atributo::Ninguno;
}

// Case tells entities apart, Eacute being 201 and eacute 233, so the name must not be folded
// before the call. The four names with ASCII codes are tested on their own because the list starts
// at 160.
int BuscaEntidad(std::string_view nombre) {
  if (nombre == "quot") return '"';
  if (nombre == "amp") return '&';
  if (nombre == "lt") return '<';
  if (nombre == "gt") return '>';
  // The offset works only while the list has no gaps: copy is at index 9 and gives 160 + 9 = 169.
  for (size_t i = 0; i < kEntidades.size(); ++i)
    if (kEntidades[i] == nombre) return static_cast<int>(160 + i);
  // Real codes are all positive, so -1 is free to mean unknown; TLector::LeeEntidad turns it into
  // '#'.
  return -1;
}

}  // namespace markup
