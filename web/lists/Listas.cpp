/*
 * Turns the settings and the "|"-separated rows into what the list builders work with: field
 * positions, demographic columns and the condition that hides locked analyses. Optional fields
 * shift the ones after them, so positions fit only rows that were built under the same settings.
 * LeeDemosL changes the list that Demograficos is given, so it has to run first.
 */
#include "web/lists/Listas.h"

#include <cctype>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/base/Files.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/session/UsrWeb.h"

namespace listas {

std::string TextoDeEstado(char letra) {
  switch (letra) {
    case 'N': return "Resultados pendientes";
    case 'P': return "Resultados en parte pendientes";
    case 'C': return "Resultados validados";
    case 'I': return "Resultados informados";
    case 'B': return "Análisis bloqueado"_w;
    default: return "Estado no conocido";
  }
}

bool EsListaColumnas(const std::string& s) {
  // Tells whether the current item has a character yet: "A,B" passes, while "A,,B", "A," and an
  // empty text fail.
  bool nombre = false;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '_' || c == '.') {
      nombre = true;
    } else if (c == ',') {
      if (!nombre) return false;
      nombre = false;
    } else if (c != ' ') {
      return false;
    }
  }
  return nombre;
}

std::vector<int> Demograficos(const std::string& demosl) {
  std::vector<int> r;
  const std::string d = Trim(demosl);
  if (d.empty()) return r;
  const int n = Tipos::NCampos(d, ',');
  for (int i = 1; i <= n; ++i) {
    const int c = Tipos::DemoCampo(UpperCase(Trim(Tipos::ExtraeCampo(d, i, ','))));
    // Entries outside 0 to 14 are dropped and repeated ones kept, so the result can be shorter
    // than the list.
    if (c >= 0 && c <= 14) r.push_back(c);
  }
  return r;
}

std::string CondicionListas(const std::string& acceso) {
  const std::string& c = acceso;
  static const char kBloqueo[] = "((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";
  // A condition that already holds the lock clause comes back unchanged, so applying this twice
  // adds it once.
  if (c.find(kBloqueo) != std::string::npos) return c;
  return Trim(c).empty() ? std::string(kBloqueo) : "(" + c + ") AND " + kBloqueo;
}

Posiciones PosicionesDe(const TNucleus& n) {
  Posiciones p;
  // With one web setting and a lock, k is 1: SID is field 4, date 5, tests 6 and the first
  // demographic 8.
  p.k = (Presente(n.WEB) ? 1 : 0) + (Presente(n.WEB1) ? 1 : 0);
  p.bloqueo = Presente(n.BLOQUEO);
  return p;
}

std::string Campo(const std::string& fila, int n) { return Tipos::ExtraeCampo(fila, n, '|'); }

std::vector<std::pair<std::int64_t, int>> AnalisisDeFilas(const TStringList& filas, const Posiciones& pos,
                                                          int desde, int hasta) {
  std::vector<std::pair<std::int64_t, int>> r;
  // The limits are not checked against the rows held; hasta below desde gives an empty result.
  for (int i = desde; i <= hasta; ++i) {
    const std::string& fila = filas[static_cast<std::size_t>(i)];
    r.emplace_back(StrToInt64Def(Campo(fila, pos.Sid()), 0), StrToIntDef(Campo(fila, pos.Fecha()), 0));
  }
  return r;
}

void LeeDemosL(TUSRWEB& usuario) {
  try {
    const std::string path = files::BesideProgram("DEMOSL.txt");
    if (files::FileExists(path)) {
      std::string texto = Tipos::StringFromFile(path);
      // Without a line break find gives npos and substr keeps the whole text. An empty first line
      // clears the demographics.
      texto = texto.substr(0, texto.find('\r'));
      texto = texto.substr(0, texto.find('\n'));
      usuario.DemosL = Trim(texto);
    }
  } catch (const std::exception&) {
  }
  RegLOG().Registra("DEMOSL: " + usuario.DemosL);
}

}  // namespace listas
