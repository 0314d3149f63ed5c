// The request sheet painter on arbitrary sheet definitions (and a shift taken
// from the first bytes): it never reads out of range, never crashes, and
// shows every chosen test (as a mark on the sheet or in the list of
// unplaced tests) at least once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/requests/Hoja.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int desplaza = 0;
  if (size >= 2) {
    desplaza = static_cast<int8_t>(data[0]) * 256 + data[1];
    data += 2;
    size -= 2;
  }
  const std::string definicion(reinterpret_cast<const char*>(data), size);
  hoja::TContexto c;
  c.Mostrado = [](const std::string& campo) { return campo == "DEMO3" ? std::string("S") : std::string(); };
  c.Campo = [](const std::string& campo) { return campo; };
  c.Entrada = [](const std::string& campo, const std::string& valor, const std::string& codigos, int ancho) {
    return "<input name=\"" + campo + "\" value=\"" + valor + "\" data-c=\"" + codigos + "\" data-w=\"" +
           std::to_string(ancho) + "\">";
  };
  c.Descripcion = [](const std::string& clave) { return clave + " no encontrado"; };
  c.Reemplaza = [](const std::string& texto) { return texto; };
  c.Modelo1 = "HOJA1";
  c.Elegidas = hoja::Elegidas("+GLU\\X\\+ZZQ@S\\", {"CREA"});
  c.Modo = "C";
  const std::string r = hoja::Pinta(definicion, desplaza, c);
  for (const char* codigo : {"GLU", "ZZQ@S", "CREA"}) {
    const std::string marca = std::string("name=\"PRU-") + codigo + "\"";
    if (r.find(marca) == std::string::npos) std::abort();
  }
  return 0;
}
