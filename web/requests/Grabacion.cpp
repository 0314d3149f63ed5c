// Saving a request sheet into the request mailbox BUZON.
#include "web/requests/Solicitudes.h"

#include <algorithm>
#include <optional>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Format.h"
#include "labcore/Nucleus.h"
#include "web/Fila.h"
#include "web/session/SesionId.h"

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

// The outcomes of a save: an error text (`incompleta`: for what the sheet
// lacks) or a notice.
solicitudes::TGrabacion Error(std::string texto, bool incompleta = false) {
  solicitudes::TGrabacion g;
  g.error = std::move(texto);
  g.incompleta = incompleta;
  return g;
}
solicitudes::TGrabacion Aviso(std::string texto) {
  solicitudes::TGrabacion g;
  g.aviso = std::move(texto);
  return g;
}

}  // namespace

namespace solicitudes {
namespace {

// The laboratory's patient whom a sheet names by his id alone, as his row
// gives him ("*", the stand-in of an empty column, read as empty).
struct PacienteHoja {
  std::string ape1, ape2, nombre, sexo;
  int fnac = 0;
};

// What makes the sheet unfit to save ("" when nothing does); a sheet that
// names its patient by his id alone gets his row in `conocido`.
std::string HojaIncorrecta(TNucleus& n, const TStringList& campos, const std::vector<std::string>& pruebas,
                           std::optional<PacienteHoja>& conocido) {
  int token = 0;
  if (!TryStrToInt(Trim(campos.Values("ACCIONID")), token) || token < 0)
    return "La solicitud no lleva el identificador de su página: no se ha grabado"_w;
  for (const CampoHoja& c : kCamposHoja) {
    const std::string v = Trim(campos.Values(c.campo));
    if (TieneControl(v)) return std::string("La solicitud no se ha grabado: ") + c.nombre + " tiene caracteres no válidos"_w;
    if (v.size() > c.largo)
      return Format("La solicitud no se ha grabado: %s tiene más de %d caracteres"_w, c.nombre,
                    static_cast<long long>(c.largo));
  }
  for (const std::string& c : pruebas)
    if (c.size() > 20 || TieneControl(c)) return "La solicitud no se ha grabado: el código de prueba no es válido"_w;
  const std::string pid = Trim(campos.Values("PID"));
  const bool nombrado = !Trim(campos.Values("APE1")).empty() || !Trim(campos.Values("NOMBRE")).empty();
  if (pid.empty() && !nombrado)
    return "La solicitud no se ha grabado: falta el paciente (su identificador, o su nombre si es nuevo)";
  if (!nombrado) {
    TFila f(n, "SELECT APE1,APE2,NOMBRE,SEXO,FNAC FROM PACIENTE WHERE PID=:PID AND BAJA=" + n.T3000,
            {Param("PID", pid)});
    if (!f.Existe())
      return "La solicitud no se ha grabado: el paciente " + pid +
             " no existe (escriba sus apellidos y su nombre si es nuevo)";
    auto dato = [&](const char* columna) {
      const std::string v = UnaLinea(Trim(f.Texto(columna)));
      return v == "*" ? std::string() : v;
    };
    conocido = PacienteHoja{dato("APE1"), dato("APE2"), dato("NOMBRE"), UpperCase(dato("SEXO")).substr(0, 1),
                            static_cast<int>(f.Numero("FNAC"))};
  }
  if (pruebas.empty()) return "La solicitud no se ha grabado: falta la prueba pedida";
  return {};
}

}  // namespace

std::string HojaIncorrecta(TNucleus& n, const TStringList& campos, const std::vector<std::string>& pruebas) {
  std::optional<PacienteHoja> conocido;
  return HojaIncorrecta(n, campos, pruebas, conocido);
}

TGrabacion GrabaHoja(TNucleus& nucleo, const TUSRWEB& usuario, const TStringList& campos) {
  // A page sent again (the browser's reload, a second click) carries the
  // action token already used: the request was saved the first time.
  if (usuario.Repetida) {
    RegLOG().Registra("Solicitud repetida: no se graba");
    return Aviso("Este formulario ya se había enviado: no se graba otra vez"_w);
  }
  const std::string aux = campos.Values("AUXFECHA");
  int fecha = FechaDeCampo(aux.empty() ? campos.Values("FECHA") : aux);
  // A sheet saved without a date is a request of today.
  if (fecha <= 0) fecha = InstanteToFecha(Now());
  std::string localizador = UnaLinea(Trim(campos.Values("XCITA")));
  std::int64_t sid = StrToInt64Def(Trim(campos.Values("SID")), 0);
  if (localizador.empty()) {
    // Without an analysis number every new request of the day would share one
    // locator: a new request gets a number of its own.
    const std::string parte = sid > 0 ? IntToStr(sid) : "W" + FormatDateTime("hhnnss", Now()) + RandomHex(3);
    localizador = IntToStr(fecha) + "_" + parte;
  }
  if (localizador.size() > 30) return Error("Localizador de solicitud incorrecto");
  // The tests: the form's slots L0..L19, then the marks of the sheet (PRU-...).
  std::vector<std::string> pruebas;
  auto anade = [&](const std::string& v) {
    const std::string c = UnaLinea(Trim(v));
    if (c.empty() || c.find('\\') != std::string::npos) return;
    if (std::none_of(pruebas.begin(), pruebas.end(), [&](const std::string& x) { return AnsiSameText(x, c); }))
      pruebas.push_back(c);
  };
  for (int n = 0; n < 20; ++n) anade(campos.Values("L" + IntToStr(n)));
  for (std::size_t i = 0; i < campos.Count(); ++i)
    if (UpperCase(campos.Names(i)).compare(0, 4, "PRU-") == 0) anade(campos.ValueFromIndex(i));
  // Checked before any code of the sheet is looked up.
  std::optional<PacienteHoja> conocido;
  if (std::string falta = HojaIncorrecta(nucleo, campos, pruebas, conocido); !falta.empty()) {
    RegLOG().Registra("Solicitud no grabada: " + falta);
    return Error(std::move(falta), true);
  }
  std::string sexo = UpperCase(Trim(campos.Values("SEXO"))).substr(0, 1);
  if (sexo != "H" && sexo != "M") sexo = "X";
  int fnac = FechaDeCampo(campos.Values("FNAC"));
  const std::string pid = UnaLinea(Trim(campos.Values("PID")));
  std::string ape1 = UnaLinea(Trim(campos.Values("APE1"))), ape2 = UnaLinea(Trim(campos.Values("APE2"))),
              nombre = UnaLinea(Trim(campos.Values("NOMBRE")));
  // A sheet that names the patient by his id alone (one of the laboratory's,
  // as checked above) is saved with his names, and with his sex and birth
  // date where the sheet gives none: the request lists and the request form
  // show whom it is for.
  if (ape1.empty() && ape2.empty() && nombre.empty() && conocido) {
    ape1 = conocido->ape1;
    ape2 = conocido->ape2;
    nombre = conocido->nombre;
    if (sexo == "X" && (conocido->sexo == "H" || conocido->sexo == "M")) sexo = conocido->sexo;
    if (fnac <= 0) fnac = conocido->fnac;
  }
  // The codes the group gives its requests (its centre, for one) where the
  // sheet has no field for them, as the request form shows them.
  const TStringList grupo = usuario.Grupo.empty() ? TStringList() : TextoGrupo(nucleo, usuario.Grupo);

  Parametros p{Param("LOC", localizador), Param("FECHA", fecha), Param("SID", sid), ParamFecha("ALTA", Now()),
               Param("QUIEN", usuario.Grupo)};
  std::string demosMemo;
  for (int n = 0; n < 20; ++n) {
    const std::string k = IntToStr(n);
    const std::string v = AnsiUpperCase(UnaLinea(Trim(campos.Values("DEMO" + k))));
    std::string codigo;
    if (!v.empty()) {
      TFila c(nucleo, "SELECT CODIGO FROM CODIGOS WHERE BLOQUE=:BLOQUE AND UPPER(DESCRIPCION)=:DESCRIPCION",
              {Param("BLOQUE", "DEMO" + k), Param("DESCRIPCION", v)});
      codigo = c.Existe() ? c.Texto("CODIGO") : "*";
      demosMemo += k + "=" + v + "\r\n";
    } else if (const std::string defecto = UnaLinea(Trim(grupo.Values("DEMO" + k))); !defecto.empty()) {
      codigo = defecto;
      const std::string descripcion = UnaLinea(DescripcionDemo(nucleo, n, defecto));
      if (!descripcion.empty()) demosMemo += k + "=" + descripcion + "\r\n";
    }
    p.push_back(Param("DEMO" + k, codigo.substr(0, 20)));
  }
  const std::string idioma = UnaLinea(Trim(campos.Values("IDIOMA")));
  if (!idioma.empty()) demosMemo += "IDIOMA=" + idioma + "\r\n";
  std::string extrasMemo;
  for (int n = 0; n < 10; ++n) {
    const std::string k = IntToStr(n);
    const std::string v = UnaLinea(campos.Values("EXTRA" + k));
    if (!v.empty()) extrasMemo += k + "=" + v + "\r\n";
    p.push_back(Param("EXTRA" + k, v.size() > 10 ? std::string("*") : v));
  }
  std::string lista;
  for (const std::string& c : pruebas) lista += "+" + c + "\\";

  p.push_back(Param("DEMOS", demosMemo));
  p.push_back(Param("PID", pid));
  p.push_back(Param("APE1", ape1));
  p.push_back(Param("APE2", ape2));
  p.push_back(Param("NOMBRE", nombre));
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
      TFila f(nucleo, "SELECT QUIEN FROM BUZON WHERE LOCALIZADOR=:LOC", {Param("LOC", localizador)});
      existe = f.Existe();
      dueno = f.Texto("QUIEN");
    }
    if (existe && usuario.Tipo != TipoUsuario::Administrador && dueno != usuario.Grupo) {
      // A request of another centre is neither overwritten nor taken over.
      RegLOG().Registra("Solicitud de otro grupo: " + localizador);
      return Error("La solicitud " + localizador + " no es de su centro: no se ha grabado");
    }
    // The administrator's save keeps the centre that placed the request.
    if (existe) p[4] = Param("QUIEN", dueno);
    const std::string sql = existe ? "UPDATE BUZON SET " + columnas + " WHERE LOCALIZADOR=:LOC"
                                   : "INSERT INTO BUZON (" + nombres + ") VALUES (" + valores + ")";
    RegLOG().Registra(sql);
    nucleo.EjecutaQuery(sql, false, p);
    return Aviso("Solicitud " + localizador + " grabada");
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error al grabar la solicitud: ") + e.what());
    return Error("No se ha podido grabar la solicitud " + localizador);
  }
}

}  // namespace solicitudes
