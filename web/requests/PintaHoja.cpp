// The request sheet of the session user's model, filled with the request.
#include "foundation/Tipos.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/requests/Hoja.h"

std::string TDMVEREDADU::PintaHoja(int desplaza) {
  hoja::TContexto c;
  c.Mostrado = [this](const std::string& campo) { return LeeCampo(campo, ""); };
  c.Campo = [this](const std::string& campo) { return Peticion_.Campos.Values(campo); };
  c.Entrada = [this](const std::string& campo, const std::string& valor, const std::string& codigos, int ancho) {
    return TipoCampo(campo, valor, codigos, ancho);
  };
  c.Descripcion = [this](const std::string& clave) { return LeeDescPRU(clave); };
  c.Reemplaza = [this](const std::string& texto) { return cambiaidioma(texto); };
  c.Modelo1 = Sesion_.Usuario.Modelo1;
  c.Modelo3 = Sesion_.Usuario.Modelo3;
  c.Modo = Peticion_.Campos.Values("MODO");
  std::vector<std::string> marcadas;
  for (std::size_t i = 0; i < Peticion_.Campos.Count(); ++i) {
    const std::string nombre = Peticion_.Campos.Names(i);
    if (nombre.size() > 4 && UpperCase(nombre.substr(0, 4)) == "PRU-") {
      const std::string v = Peticion_.Campos.ValueFromIndex(i);
      if (!Trim(v).empty()) marcadas.push_back(v);
    }
  }
  c.Elegidas = hoja::Elegidas(Peticion_.Campos.Values("PRUEBAS"), marcadas);
  std::string definicion;
  {
    TFila f(*Nucleus, "SELECT DEFINICION FROM SCANDEF WHERE CODIGO=:CODIGO", {Param("CODIGO", Sesion_.Usuario.Modelo1)});
    if (f.Existe()) definicion = f.Texto("DEFINICION");
  }
  return hoja::Pinta(definicion, desplaza, c);
}
