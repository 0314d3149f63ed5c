/*
 * Moves the profile part of a session user to and from a name=value list through one table, so
 * that writing and reading cannot drift apart. Each entry pairs a key name with a function that
 * renders the value and one that parses it back. Escribe and Lee walk the same table and handle
 * the entries whose group bit is in the caller's mask.
 */
#include "web/session/SesionPerfil.h"

#include <string>
#include <vector>

#include "foundation/text/Banderas.h"
#include "platform/base/SysUtils.h"

namespace sesion_perfil {

namespace {

// False becomes an empty value, which leaves the key out of the list; the missing key then reads
// back as false.
std::string Marca(bool si) { return si ? "S" : ""; }

// One key: its name, its group, its value from the user and its reading.
struct Clave {
  std::string nombre;
  Claves grupo;
  std::string (*valor)(const TUSRWEB&, int demo);
  void (*lee)(TUSRWEB&, const std::string&, int demo);
  // The functions above are plain pointers and cannot capture, so the index travels here and is
  // handed to them on each call.
  int demo = -1;  // the DEMOn keys: n
};

// A key that holds a text member of the user as it is.
template <std::string TUSRWEB::*miembro>
Clave Texto(const char* nombre, Claves grupo) {
  return {nombre, grupo, [](const TUSRWEB& u, int) { return u.*miembro; },
          [](TUSRWEB& u, const std::string& v, int) { u.*miembro = v; }};
}

// Entry order is the order in which Escribe sets the keys. VERINFORMES writes "I" for false
// because a missing key reads as true.
const std::vector<Clave>& Tabla() {
  static const std::vector<Clave> tabla = [] {
    std::vector<Clave> t = {
        {"IMPRESO", kImpreso, [](const TUSRWEB& u, int) { return Marca(u.ImprimePDF); },
         [](TUSRWEB& u, const std::string& v, int) { u.ImprimePDF = banderas::EmpiezaPorS(v); }},
        {"VERINFORMES", kVerInformes, [](const TUSRWEB& u, int) { return std::string(u.VerInformes ? "S" : "I"); },
         [](TUSRWEB& u, const std::string& v, int) { u.VerInformes = v != "I"; }},
        Texto<&TUSRWEB::Condicion>("CONDICION", kAcceso),
        Texto<&TUSRWEB::Completos>("COMPLETOS", kAcceso),
        Texto<&TUSRWEB::Grupo>("GRUPO", kAcceso),
        Texto<&TUSRWEB::DemosL>("DEMOSL", kAcceso),
        Texto<&TUSRWEB::Modelo1>("MODELO1", kAcceso),
        Texto<&TUSRWEB::Modelo2>("MODELO2", kAcceso),
        Texto<&TUSRWEB::Modelo3>("MODELO3", kAcceso),
        {"PROPIAS", kAcceso, [](const TUSRWEB& u, int) { return Marca(u.Propias); },
         [](TUSRWEB& u, const std::string& v, int) { u.Propias = banderas::EmpiezaPorS(v); }},
    };
    // With i = 3 the entry is DEMO3 and both functions receive 3, selecting Demos[3].
    for (int i = 0; i < 10; ++i)
      t.push_back({"DEMO" + IntToStr(i), kDemos,
                   [](const TUSRWEB& u, int n) { return u.Demos[static_cast<std::size_t>(n)]; },
                   [](TUSRWEB& u, const std::string& v, int n) { u.Demos[static_cast<std::size_t>(n)] = v; }, i});
    t.push_back({"VALIDA", kValida, [](const TUSRWEB& u, int) { return Marca(u.Valida); },
                 [](TUSRWEB& u, const std::string& v, int) { u.Valida = banderas::EsS(v); }});
    t.push_back({"CONLOGO", kConLogo, [](const TUSRWEB& u, int) { return Marca(u.ConLogo); },
                 [](TUSRWEB& u, const std::string& v, int) { u.ConLogo = banderas::EsS(v); }});
    t.push_back(Texto<&TUSRWEB::Directo>("DIRECTO", kDirecto));
    return t;
  }();
  return tabla;
}

}  // namespace

void Escribe(const TUSRWEB& usuario, TStringList& fichero, unsigned claves) {
  for (const Clave& c : Tabla())
    if (claves & c.grupo) fichero.SetValue(c.nombre, c.valor(usuario, c.demo));
}

// A key missing from the list still overwrites its member: texts become empty. Members of groups
// outside `claves` keep their values.
void Lee(const TStringList& fichero, TUSRWEB& usuario, unsigned claves) {
  for (const Clave& c : Tabla())
    if (claves & c.grupo) c.lee(usuario, fichero.Values(c.nombre), c.demo);
}

}  // namespace sesion_perfil
