// The check of a group's access condition or list filter: written in the
// formula language over DEMO0..DEMO9 and FECHA, turned into SQL and tried on
// ADATOS before it is stored.
#include "web/admin/Administracion.h"

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "languages/Formula.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

namespace administracion {

std::string VariableDeCondicion(const std::string& variable, bool& existe) {
  // The name goes into the SQL text as a column name: only DEMO and digits.
  const int n = Tipos::DemoCampo(variable);
  bool columna = n >= 0 && n <= 9 && variable.size() > 4;
  for (std::size_t i = 4; columna && i < variable.size(); ++i)
    columna = variable[i] >= '0' && variable[i] <= '9';
  existe = columna || UpperCase(variable) == "FECHA";
  return existe ? variable : std::string();
}

bool CheckCond(TNucleus& n, std::string& condicion, std::string& mensaje) {
  mensaje.clear();
  TFormula fla;
  fla.Formula = condicion;
  fla.Tipo = tfLogica;
  fla.Formato = tfSQL;
  fla.OnVariable = [](TFormula&, const std::string& v, bool& existe) { return VariableDeCondicion(v, existe); };
  fla.Formatea();
  if (fla.Error != 0) {
    // Where the reading stopped, counted from 1, and what follows there.
    const std::size_t at = fla.Posicion() > 0 ? static_cast<std::size_t>(fla.Posicion() - 1) : 0;
    mensaje = "Condición o Filtro: "_w + fla.getMensaje() + Format(" en la posición %d"_w,
                                                                  static_cast<long long>(at + 1));
    if (at < condicion.size()) mensaje += ": " + condicion.substr(at, 20);
    return false;
  }
  const std::string sql = fla.Resultado;
  try {
    TFila prueba(n, "SELECT SID, FECHA FROM ADATOS WHERE SID=0 AND FECHA=0 AND BAJA=" + n.T3000 + "\r\nAND " + sql);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Condición errónea: "_w) + e.what());
    mensaje = "Condición errónea"_w;
    return false;
  }
  condicion = sql;
  return true;
}

}  // namespace administracion
