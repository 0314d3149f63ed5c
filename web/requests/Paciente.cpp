// The patient lookup of the request pages: the laboratory's patient host
// (one request line over TCP, name=value lines back) or table PACIENTE.
#include <cctype>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/base/SysUtils.h"
#include "platform/net/Tcp.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"

namespace {

// The host exchange: connect, one line, the answer until the host closes.
constexpr int kConexionMs = 5000;
constexpr int kLecturaMs = 5000;
constexpr std::size_t kMaxRespuesta = 64 * 1024;

// Fields that say who is asking and what for: neither a host answer nor a
// patient row may replace them.
bool Protegido(const std::string& nombre) {
  static const char* const kCampos[] = {"ACCION", "ACCIONID", "SESIONID", "IP", "USR", "INTRANET",
                                        "CLAVE", "PASSWORD", "XCITA", "MODO"};
  for (const char* c : kCampos)
    if (SameText(nombre, c)) return true;
  return EsCampoSecreto(nombre);
}

bool EsNombreCampo(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  return true;
}

}  // namespace

bool TDMVEREDADU::CargaPaciente(int fecha) {
  (void)fecha;
  const TStringList ajustes(
      Nucleus->Leetexto("SELECT LIBRE FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='HOST'"));
  const std::string direccion = Trim(ajustes.Values("HOSTADDR"));
  const int puerto = StrToIntDef(Trim(ajustes.Values("HOSTPORT")), 0);
  std::string campo = Trim(ajustes.Values("HOSTFLD"));
  if (campo.empty()) campo = "PID";
  // The value travels as one line: control characters are left out.
  std::string valor = UnaLinea(Trim(Peticion_.Campos.Values(campo)));
  if (SameText(campo, "PID") && valor == "-") valor.clear();
  if (!direccion.empty() && puerto > 0 && !valor.empty() && EsNombreCampo(campo)) {
    TClienteTcp cnx;
    try {
      cnx.Conecta(direccion, puerto, kConexionMs);
      cnx.Envia(campo + "=" + valor + "\r\n", kConexionMs);
      const TStringList respuesta(cnx.LeeHastaCierre(kLecturaMs, kMaxRespuesta));
      cnx.Desconecta();
      if (!AnsiSameText(Trim(respuesta.Values(campo)), valor)) {
        RegLOG().Registra("Paciente no encontrado en el host: " + campo);
        return false;
      }
      for (const std::string& linea : respuesta) {
        const std::size_t eq = linea.find('=');
        if (eq == std::string::npos) continue;
        const std::string nombre = Trim(linea.substr(0, eq));
        if (!EsNombreCampo(nombre) || Protegido(nombre)) continue;
        Peticion_.Campos.SetValue(UpperCase(nombre), UnaLinea(linea.substr(eq + 1)));
      }
      return true;
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Host de pacientes: ") + e.what());
      cnx.Desconecta();
    }
  }
  std::vector<std::pair<std::string, std::string>> columnas;
  bool hay = false;
  {
    TFila f(*Nucleus, "SELECT * FROM PACIENTE WHERE PID=:PID AND BAJA=" + Nucleus->T3000, {Param("PID", valor)});
    hay = f.Existe();
    for (std::size_t i = 0; i < f.Columnas(); ++i) {
      const std::string nombre = UpperCase(f.NombreColumna(i));
      std::string v = hay ? f.Texto(nombre) : std::string();
      if (v == "*") v.clear();
      columnas.emplace_back(nombre, v);
    }
  }
  for (const auto& [nombre, v] : columnas) {
    // The patient's password (PWD) and the request's own fields stay out.
    if (Protegido(nombre)) continue;
    Peticion_.Campos.SetValue(nombre, v);
  }
  return hay;
}
