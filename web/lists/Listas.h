// Helpers shared by the analysis list query, the list builders and the
// monitor table: which optional fields a list row carries and where.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TUSRWEB;
class TNucleus;
class TStringList;

namespace listas {

// The most rows the name, day and monitor lists hold.
constexpr int kTope = 1000;

// A setting counts as present when it compares greater than a single blank.
inline bool Presente(const std::string& s) { return s > " "; }

// A column list taken from the settings (WEB, WEB1, BLOQUEO): names of
// letters, digits, "_" and ".", separated by commas. Anything else is refused
// so that a setting can only name columns.
bool EsListaColumnas(const std::string& s);

// The listing demographics that get a column: their DEMOn numbers (0 to 14),
// in the order of the comma-separated list.
std::vector<int> Demograficos(const std::string& demosl);

// A request value inside a link's query string (percent-encoded).
std::string Codifica(const std::string& v);

// What the icon of an analysis's state letter says, in words for a screen
// reader (the letters of the lists and of the portal: N, P, C, I, "-" and B,
// locked).
std::string TextoDeEstado(char letra);

// The session user's access condition `acceso` for the lists: locked
// analyses are never listed, also before a profile is loaded (a patient's login).
std::string CondicionListas(const std::string& acceso);

// Where the fields of a list row are (1-based), from the settings.
struct Posiciones {
  int k = 0;            // how many of WEB and WEB1 are present
  bool bloqueo = false;  // the lock field is there
  int Sid() const { return k + 3; }
  int Fecha() const { return k + 4; }
  int Pruebas() const { return k + 5; }
  int PrimerDemo() const { return bloqueo ? k + 7 : k + 6; }
  int Sexo() const { return k + 3; }
  int Nacimiento() const { return k + 4; }
};
Posiciones PosicionesDe(const TNucleus& n);
// The SID and date of the list rows `desde` to `hasta` (both included).
std::vector<std::pair<std::int64_t, int>> AnalisisDeFilas(const TStringList& filas, const Posiciones& pos,
                                                          int desde, int hasta);

// A row of the remote report service: NIF, name, an empty field, the remote
// analysis number, its date, three empty fields, sex, birth date and the
// remote state.
constexpr int kSidRemoto = 4;
constexpr int kFechaRemota = 5;
constexpr int kEstadoRemoto = 11;

// The field n (1-based) of a "|"-separated list row; "" when missing.
std::string Campo(const std::string& fila, int n);

// The first line of DEMOSL.txt beside the program, trimmed, replaces the
// session user's listing demographics (a missing file leaves them).
void LeeDemosL(TUSRWEB& usuario);

}  // namespace listas
