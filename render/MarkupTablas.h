// The vocabulary of the report markup: its tags and ZENTA directives with
// their line-break, nesting and style classes, its attributes and its
// character entities.
#pragma once

#include <string_view>

namespace markup {

enum class Tag {
  A, ADDRESS, B, BIG, BLOCKQUOTE, BR, CAPTION, CENTER, CITE, CODE, DD, DFN, DIR, DIV, DL, DT, EM,
  FONT, H1, H2, H3, H4, H5, H6, HEAD, HR, I, IMG, KBD, LEFT, LI, MENU, OL, P, PRE, RIGHT, SAMP,
  SCRIPT, SMALL, STRONG, SUB, SUP, TABLE, TD, TH, TITLE, TR, TT, U, UL, VAR,
  // directives (<!--ZENTA word-->)
  CAB, PAG, PARRAFO, PIE, TABLA, DOBLE, NCAB,
  Ninguna
};

// Line break at the tag.
enum Corte { kSinCorte = 0, kSiempre = 1, kAlAbrir = 2, kAbrirYCerrar = 3, kIzquierda = 4 };
// Nesting.
enum Anidado { kContenedor = 0, kVacio = 1, kCierraIgual = 2, kCierraIgualEnTabla = 3 };

// Style bits of an element record.
enum Estilo : int {
  kLimpia = 1, kNegrita = 2, kSubrayado = 4, kCursiva = 8, kSubindice = 32, kSuperindice = 64,
  kPreformateado = 128
};
// Alignment values of lines and records (5 = inherit).
enum Alineacion { kCentro = 0, kDerecha = 1, kIzquierdaA = 2, kJustifica = 3, kPre = 4, kHereda = 5,
                  kOculta = 6 };

struct TEtiqueta {
  std::string_view nombre;
  Tag tag;
  int corte;
  int anidado;
  int estilo;      // Estilo bits
  int alineacion;  // Alineacion, kHereda when the tag sets none
  int tamano;      // markup size set by the tag (0 = none)
  int fuente;      // 1 = fixed-pitch font
  int sangria;     // left indent in markup units
  bool parrafo;    // paragraph spacing (P, H1..H6)
  bool directiva;
};

// The entry of a tag or directive name (upper case), or nullptr.
const TEtiqueta* BuscaEtiqueta(std::string_view nombre, bool directiva);
const TEtiqueta& Etiqueta(Tag tag);

enum class Atributo {
  ALIGN, BACKGROUND, BGCOLOR, BORDER, BORDERCOLOR, BORDERCOLORDARK, BORDERCOLORLIGHT, CABECERA,
  CAPITALIZE, CELLPADDING, CELLSPACING, CLEAR, COLOR, COMPACT, COLSPAN, FACE, HEIGHT, HREF,
  LOWERCASE, MINIMOTABLA, NAME, NOSHADE, NOWRAP, PAGINA, PRIMERO, RESET, ROWSPAN, SIZE, SRC, TYPE,
  VALIGN, VALUE, WIDTH, ULTIMO, UPPERCASE, POSX, POSY,
  Ninguno
};
constexpr int kNumAtributos = 37;

// The attribute of an upper-case name, or Atributo::Ninguno.
Atributo BuscaAtributo(std::string_view nombre);

// The code of a named character entity (names compared with case), or -1.
int BuscaEntidad(std::string_view nombre);

}  // namespace markup
