// The request sheet of the session user's model, filled with the request.
#include "web/requests/Solicitudes.h"

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/requests/Hoja.h"

namespace solicitudes {

// Builds the context that hoja::Pinta draws from: callbacks for field values, input elements and
// language, plus the chosen tests. The sheet definition is read last, by Modelo1.
std::string PintaHoja(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario, const TStringList& campos,
                      const TTexto& mostrado, const TTexto& descripcion, int desplaza) {
  hoja::TContexto c;
  c.Mostrado = mostrado;
  // This callback and those below capture the parameters by reference, so the context must not
  // outlive this call.
  c.Campo = [&campos](const std::string& campo) { return campos.Values(campo); };
  c.Entrada = [&n, &ajustes](const std::string& campo, const std::string& valor, const std::string& codigos,
                             int ancho) { return TipoCampo(&n, ajustes, campo, valor, codigos, ancho); };
  c.Descripcion = descripcion;
  c.Reemplaza = [&ajustes](const std::string& texto) { return CambiaIdioma(ajustes, texto); };
  c.Modelo1 = usuario.Modelo1;
  c.Modelo3 = usuario.Modelo3;
  c.Modo = campos.Values("MODO");
  std::vector<std::string> marcadas;
  for (std::size_t i = 0; i < campos.Count(); ++i) {
    const std::string nombre = campos.Names(i);
    // The prefix matches in any case and needs something after it: "pru-7=GLU" adds GLU, while a
    // bare "PRU-" or a blank value adds nothing.
    if (nombre.size() > 4 && UpperCase(nombre.substr(0, 4)) == "PRU-") {
      // Read by position, so repeated names each give their own value.
      const std::string v = campos.ValueFromIndex(i);
      if (!Trim(v).empty()) marcadas.push_back(v);
    }
  }
  c.Elegidas = hoja::Elegidas(campos.Values("PRUEBAS"), marcadas);
  std::string definicion;
  {
    TFila f(n, "SELECT DEFINICION FROM SCANDEF WHERE CODIGO=:CODIGO", {Param("CODIGO", usuario.Modelo1)});
    // Without a row the definition stays empty, and Pinta is still called with it.
    if (f.Existe()) definicion = f.Texto("DEFINICION");
  }
  return hoja::Pinta(definicion, desplaza, c);
}

}  // namespace solicitudes
