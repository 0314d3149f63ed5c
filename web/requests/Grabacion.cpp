// Saving a request sheet into the request mailbox BUZON.
#include <algorithm>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Format.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"

namespace {

// A date of the form: an integer date (yyyymmdd) or a date text; 0 when neither.
int FechaDeCampo(const std::string& s) {
  const std::string t = Trim(s);
  int n = 0;
  if (TryStrToInt(t, n)) return n >= 10000 ? n : 0;
  try {
    return StrToFecha(t);
  } catch (const std::exception&) {
    return 0;
  }
}

// The fields that go to a column of their own, with the column's length.
struct CampoHoja {
  const char* campo;
  const char* nombre;
  std::size_t largo;
};
constexpr CampoHoja kCamposHoja[] = {
    {"XCITA", "el localizador", 30}, {"PID", "el identificador del paciente", 20},
    {"APE1", "el primer apellido", 40}, {"APE2", "el segundo apellido", 40}, {"NOMBRE", "el nombre", 40},
};

}  // namespace

// What a sheet lacks or holds wrong, or empty when it may be saved: its
// page's token, a patient (one of the laboratory's, or a new one by name),
// a test, and fields that fit their columns without control characters.
std::string TDMVEREDADU::HojaIncorrecta(const std::vector<std::string>& pruebas) {
  int token = 0;
  if (!TryStrToInt(Trim(Peticion_.Campos.Values("ACCIONID")), token) || token < 0)
    return "La solicitud no lleva el identificador de su página: no se ha grabado"_w;
  for (const CampoHoja& c : kCamposHoja) {
    const std::string v = Trim(Peticion_.Campos.Values(c.campo));
    if (TieneControl(v)) return std::string("La solicitud no se ha grabado: ") + c.nombre + " tiene caracteres no válidos"_w;
    if (v.size() > c.largo)
      return Format("La solicitud no se ha grabado: %s tiene más de %d caracteres"_w, c.nombre,
                    static_cast<long long>(c.largo));
  }
  for (const std::string& c : pruebas)
    if (c.size() > 20 || TieneControl(c)) return "La solicitud no se ha grabado: el código de prueba no es válido"_w;
  const std::string pid = Trim(Peticion_.Campos.Values("PID"));
  const bool nombrado = !Trim(Peticion_.Campos.Values("APE1")).empty() || !Trim(Peticion_.Campos.Values("NOMBRE")).empty();
  if (pid.empty() && !nombrado)
    return "La solicitud no se ha grabado: falta el paciente (su identificador, o su nombre si es nuevo)";
  if (!nombrado) {
    TFila f(*Nucleus, "SELECT PID FROM PACIENTE WHERE PID=:PID AND BAJA=" + Nucleus->T3000, {Param("PID", pid)});
    if (!f.Existe())
      return "La solicitud no se ha grabado: el paciente " + pid +
             " no existe (escriba sus apellidos y su nombre si es nuevo)";
  }
  if (pruebas.empty()) return "La solicitud no se ha grabado: falta la prueba pedida";
  return {};
}

void TDMVEREDADU::HazHojaCita() {
  // A page sent again (the browser's reload, a second click) carries the
  // action token already used: the request was saved the first time.
  if (Sesion_.Usuario.Repetida) {
    RegLOG().Registra("Solicitud repetida: no se graba");
    Respuesta_.TextoAviso = "Este formulario ya se había enviado: no se graba otra vez"_w;
    return;
  }
  const std::string aux = Peticion_.Campos.Values("AUXFECHA");
  int fecha = FechaDeCampo(aux.empty() ? Peticion_.Campos.Values("FECHA") : aux);
  // A sheet saved without a date is a request of today.
  if (fecha <= 0) fecha = InstanteToFecha(Now());
  std::string localizador = UnaLinea(Trim(Peticion_.Campos.Values("XCITA")));
  std::int64_t sid = StrToInt64Def(Trim(Peticion_.Campos.Values("SID")), 0);
  if (localizador.empty()) {
    // Without an analysis number every new request of the day would share one
    // locator: a new request gets a number of its own.
    const std::string parte = sid > 0 ? IntToStr(sid) : "W" + FormatDateTime("hhnnss", Now()) + RandomHex(3);
    localizador = IntToStr(fecha) + "_" + parte;
  }
  if (localizador.size() > 30) {
    Respuesta_.TextoError = "Localizador de solicitud incorrecto";
    return;
  }
  // The tests: the form's slots L0..L19, then the marks of the sheet (PRU-...).
  std::vector<std::string> pruebas;
  auto anade = [&](const std::string& v) {
    const std::string c = UnaLinea(Trim(v));
    if (c.empty() || c.find('\\') != std::string::npos) return;
    if (std::none_of(pruebas.begin(), pruebas.end(), [&](const std::string& x) { return AnsiSameText(x, c); }))
      pruebas.push_back(c);
  };
  for (int n = 0; n < 20; ++n) anade(Peticion_.Campos.Values("L" + IntToStr(n)));
  for (std::size_t i = 0; i < Peticion_.Campos.Count(); ++i)
    if (UpperCase(Peticion_.Campos.Names(i)).compare(0, 4, "PRU-") == 0) anade(Peticion_.Campos.ValueFromIndex(i));
  // Checked before any code of the sheet is looked up.
  if (const std::string falta = HojaIncorrecta(pruebas); !falta.empty()) {
    RegLOG().Registra("Solicitud no grabada: " + falta);
    Respuesta_.TextoError = falta;
    // The page was not saved: its token stays unused, so that the same page
    // made whole is saved, not taken for a repeat.
    Peticion_.Campos.SetValue("ACCIONID", Sesion_.AccionGrabada);
    GrabaSesion(Peticion_.Campos.Values("IP"));
    return;
  }
  std::string sexo = UpperCase(Trim(Peticion_.Campos.Values("SEXO"))).substr(0, 1);
  if (sexo != "H" && sexo != "M") sexo = "X";
  const int fnac = FechaDeCampo(Peticion_.Campos.Values("FNAC"));

  Parametros p{Param("LOC", localizador), Param("FECHA", fecha), Param("SID", sid), ParamFecha("ALTA", Now()),
               Param("QUIEN", Sesion_.Usuario.Grupo)};
  std::string demosMemo;
  for (int n = 0; n < 20; ++n) {
    const std::string k = IntToStr(n);
    const std::string v = AnsiUpperCase(UnaLinea(Trim(Peticion_.Campos.Values("DEMO" + k))));
    std::string codigo;
    if (!v.empty()) {
      TFila c(*Nucleus, "SELECT CODIGO FROM CODIGOS WHERE BLOQUE=:BLOQUE AND UPPER(DESCRIPCION)=:DESCRIPCION",
              {Param("BLOQUE", "DEMO" + k), Param("DESCRIPCION", v)});
      codigo = c.Existe() ? c.Texto("CODIGO") : "*";
      demosMemo += k + "=" + v + "\r\n";
    }
    p.push_back(Param("DEMO" + k, codigo.substr(0, 20)));
  }
  const std::string idioma = UnaLinea(Trim(Peticion_.Campos.Values("IDIOMA")));
  if (!idioma.empty()) demosMemo += "IDIOMA=" + idioma + "\r\n";
  std::string extrasMemo;
  for (int n = 0; n < 10; ++n) {
    const std::string k = IntToStr(n);
    const std::string v = UnaLinea(Peticion_.Campos.Values("EXTRA" + k));
    if (!v.empty()) extrasMemo += k + "=" + v + "\r\n";
    p.push_back(Param("EXTRA" + k, v.size() > 10 ? std::string("*") : v));
  }
  std::string lista;
  for (const std::string& c : pruebas) lista += "+" + c + "\\";

  p.push_back(Param("DEMOS", demosMemo));
  p.push_back(Param("PID", UnaLinea(Trim(Peticion_.Campos.Values("PID")))));
  p.push_back(Param("APE1", UnaLinea(Trim(Peticion_.Campos.Values("APE1")))));
  p.push_back(Param("APE2", UnaLinea(Trim(Peticion_.Campos.Values("APE2")))));
  p.push_back(Param("NOMBRE", UnaLinea(Trim(Peticion_.Campos.Values("NOMBRE")))));
  p.push_back(Param("SEXO", sexo));
  p.push_back(Param("FNAC", fnac));
  p.push_back(Param("EXTRAS", extrasMemo));
  p.push_back(Param("PRUEBAS", lista));

  std::string columnas = "ESTADO=1,TIPO=1,FECHA=:FECHA,SID=:SID,ALTA=:ALTA,QUIEN=:QUIEN";
  std::string nombres = "LOCALIZADOR,ESTADO,TIPO,FECHA,SID,ALTA,QUIEN";
  std::string valores = ":LOC,1,1,:FECHA,:SID,:ALTA,:QUIEN";
  // The numbered columns DEMO0..DEMO19 and EXTRA0..EXTRA9, each from its own parameter.
  auto numeradas = [&](const std::string& prefijo, int cuantas) {
    for (int n = 0; n < cuantas; ++n) {
      const std::string c = prefijo + IntToStr(n);
      columnas += "," + c + "=:" + c;
      nombres += "," + c;
      valores += ",:" + c;
    }
  };
  numeradas("DEMO", 20);
  columnas += ",DEMOS=:DEMOS,PID=:PID,APE1=:APE1,APE2=:APE2,NOMBRE=:NOMBRE,SEXO=:SEXO,FNAC=:FNAC";
  nombres += ",DEMOS,PID,APE1,APE2,NOMBRE,SEXO,FNAC,XPID";
  valores += ",:DEMOS,:PID,:APE1,:APE2,:NOMBRE,:SEXO,:FNAC,''";
  numeradas("EXTRA", 10);
  columnas += ",EXTRAS=:EXTRAS,PRUEBAS=:PRUEBAS";
  nombres += ",EXTRAS,SOUNDEX,SELECTOR,PRUEBAS";
  valores += ",:EXTRAS,'','',:PRUEBAS";

  try {
    std::string dueno;
    bool existe = false;
    {
      TFila f(*Nucleus, "SELECT QUIEN FROM BUZON WHERE LOCALIZADOR=:LOC", {Param("LOC", localizador)});
      existe = f.Existe();
      dueno = f.Texto("QUIEN");
    }
    if (existe && Sesion_.Usuario.Tipo != 1 && dueno != Sesion_.Usuario.Grupo) {
      // A request of another centre is neither overwritten nor taken over.
      RegLOG().Registra("Solicitud de otro grupo: " + localizador);
      Respuesta_.TextoError = "La solicitud " + localizador + " no es de su centro: no se ha grabado";
      return;
    }
    // The administrator's save keeps the centre that placed the request.
    if (existe) p[4] = Param("QUIEN", dueno);
    const std::string sql = existe ? "UPDATE BUZON SET " + columnas + " WHERE LOCALIZADOR=:LOC"
                                   : "INSERT INTO BUZON (" + nombres + ") VALUES (" + valores + ")";
    RegLOG().Registra(sql);
    Nucleus->EjecutaQuery(sql, false, p);
    Respuesta_.TextoAviso = "Solicitud " + localizador + " grabada";
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error al grabar la solicitud: ") + e.what());
    Respuesta_.TextoError = "No se ha podido grabar la solicitud " + localizador;
  }
}
