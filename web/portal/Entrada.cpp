// The patient portal's login and its list page: the session of the patient
// and the rows of the analyses of the laboratory (local accounts) or of the
// remote report service (remote accounts).
#include <vector>

#include "foundation/Claves.h"
#include "foundation/Escapado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/SesionPerfil.h"
#include "web/lists/EstadoAnalisis.h"
#include "web/lists/Listas.h"
#include "web/portal/Paginas.h"
#include "web/portal/Portal.h"
#include "web/remote/Eventos.h"

namespace {

// Failed portal logins of one DNI before its logins are refused.
const char kFallosEntrada[] = "ACCESOWEB:";

const char kFilaA[] = "<tr class=\"";
std::string Fila(const std::string& clase, const std::string& imagen, const std::string& sid,
                 const std::string& fecha, const std::string& celdas) {
  return kFilaA + clase + "\" valign=\"top\"><td align=\"center\">" + imagen + "</td><td align=\"right\">" + sid +
         "</td><td align=\"right\">" + fecha + "</td><td>&nbsp;</td>" + celdas + "</tr>\r\n";
}

// The state icon says its state in words.
std::string Imagen(char estado) {
  const char* src = estado == 'B' ? "Candado.png" : estado == 'C' ? "ok.png" : estado == 'I' ? "printer.png"
                    : estado == 'N' ? "ko.png" : estado == 'P' ? "kok.png" : nullptr;
  if (!src) return {};
  return std::string("<img src=\"") + src + "\" alt=\"" + listas::TextoDeEstado(estado) + "\">";
}

// The report link's picture names the report.
std::string ImagenInforme(const std::string& numero, const std::string& fecha) {
  return "<img src=\"pdf.png\" alt=\"Informe de " + numero + " del " + fecha + "\">";
}

bool EsNatural(const std::string& s) {
  int n = 0;
  return !s.empty() && TryStrToInt(s, n) && n >= 0 && s.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> Lista(const std::string& campos) {
  std::vector<std::string> r;
  std::size_t b = 0;
  for (;;) {
    const std::size_t c = campos.find(',', b);
    const std::string e = Trim(campos.substr(b, c == std::string::npos ? std::string::npos : c - b));
    if (e.empty()) break;  // up to the first empty entry
    r.push_back(e);
    if (c == std::string::npos) break;
    b = c + 1;
  }
  return r;
}

struct Analisis {
  std::int64_t sid = 0;
  int fecha = 0;
  bool bloqueado = false;
  std::string demos;
};

// The list's row when the centre's report service cannot be reached.
std::string SinServicioRemoto() {
  return "<tr><td colspan=\"7\" class=\"aviso\">El servicio de informes de su centro no responde en este momento: "
         "no se pueden mostrar sus análisis. Inténtelo más tarde.</td></tr>\r\n"_w;
}

}  // namespace

char TDMVEREDADU::CalculaEstado2(std::int64_t sid, int fecha) {
  estado_analisis::Recuento r;
  TFila f(*Nucleus, "SELECT STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + Nucleus->T3000,
          {Param("SID", sid), Param("FECHA", fecha)});
  for (; f.Existe(); f.Siguiente()) {
    r.Cuenta(f.Texto("STATUS"));
  }
  return r.Letra();
}

std::string TDMVEREDADU::HazEntradaWEB(const std::string& dni, const std::string& clave) {
  switch (CuentaIntentoPaciente(kFallosEntrada + dni)) {
    case Intento::Bloqueado:
      return Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPlantillas, "error15.htm"));
    case Intento::SinContar:
      // The page of a wrong password, whatever the password.
      return portal::PaginaPortal(Ajustes_, "NoDNIClave.htm", {{"[DNI]", dni}});
    case Intento::Contado: break;
  }
  bool remoto = false, existe = false;
  std::string pwd, intentos, centro;
  {
    TFila f(*Nucleus, "SELECT * FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = true;
      pwd = f.Texto("pwd");
      intentos = f.Texto("intentos");
    }
  }
  if (!existe) {
    TFila f(*Nucleus, "SELECT * FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = remoto = true;
      pwd = f.Texto("pwd");
      intentos = f.Texto("intentos");
      centro = Trim(f.Texto("HOST"));
      RegLOG().Registra("es kepla");
    }
  }
  if (!existe) return portal::PaginaPortal(Ajustes_, "NoRegistrado.htm", {{"[DNI]", dni}});
  if (!portal::ClaveCorrecta(clave, pwd)) {
    registraintentoerrorneo(dni, "Clave Incorrecta");
    return portal::PaginaPortal(Ajustes_, "NoDNIClave.htm", {{"[DNI]", dni}});
  }
  if (Trim(intentos).empty()) {
    AciertoPaciente(kFallosEntrada + dni);
    registraintentoerrorneo(dni, "No Activado");
    return portal::PaginaPortal(Ajustes_, "NoDNIActivado.htm", {{"[DNI]", dni}});
  }
  registraintentoerrorneo(dni, "Entrada");
  std::string nombre;
  {
    TFila f(*Nucleus, "SELECT APE1, APE2, NOMBRE FROM PACIENTE WHERE PID=:PID AND BAJA=" + Nucleus->T3000,
            {Param("PID", dni)});
    if (f.Existe()) nombre = f.Texto("APE1") + " " + f.Texto("APE2") + ", " + f.Texto("NOMBRE");
  }
  TEventos eventos;
  if (remoto) {
    eventos.CargaDatos(Ajustes_.DirPrograma);
    if (centro.empty()) centro = eventos.CENTRO;
  }
  // The session: a patient's, confined to this DNI, with an unguessable id.
  Sesion_.Usuario.Tipo = -1;
  Sesion_.Usuario.Codigo = dni;
  Sesion_.Usuario.SesionID = NuevaSesionID(dni);
  TStringList s = ClavesDeSesion(dni, nombre, Peticion_.IPCliente);
  TUSRWEB paciente;  // prints, sees and validates its reports, with the letterhead
  paciente.ImprimePDF = paciente.VerInformes = paciente.Valida = paciente.ConLogo = true;
  sesion_perfil::Escribe(paciente, s,
                         sesion_perfil::kImpreso | sesion_perfil::kVerInformes | sesion_perfil::kValida |
                             sesion_perfil::kConLogo);
  if (!EsSesionValida(Sesion_.Usuario.SesionID) || !EscribeSesion(s)) {
    // The attempt stays counted and the page is that of a wrong password:
    // no answer tells a right password from a wrong one.
    Sesion_.Usuario.SesionID.clear();
    RegLOG().Registra("No se ha podido abrir la sesión"_w);
    return portal::PaginaPortal(Ajustes_, "NoDNIClave.htm", {{"[DNI]", dni}});
  }
  AciertoPaciente(kFallosEntrada + dni);
  Sesion_.SesionAceptada = true;
  std::string filas;
  if (!remoto) {
    filas = FilasPortalLocal(dni, Sesion_.Usuario.SesionID);
  } else if (eventos.IP > " ") {
    filas = FilasPortalRemoto(dni, centro, Sesion_.Usuario.SesionID, nombre);
  } else {
    filas = SinServicioRemoto();
  }
  // [SESION]: the session that the page's exit button ends.
  return portal::PaginaPortal(Ajustes_, "DNILista.htm", {{"[NOMBRE]", nombre},
                                       {"[STAMP]", FormatDateTime("dd/mm/yyyy hh:nn", Now())},
                                       {"[LISTA]", filas},
                                       {"[SESION]", Sesion_.Usuario.SesionID}});
}

namespace {
void AjustesWebDNI(TNucleus& n, std::string& filtro, std::string& campos) {
  try {
    TStringList a(n.LeeDato("SELECT LIBRE FROM LOCAL WHERE BLOQUE='SISTEMA' AND ITEMS='WEBDNI'"));
    filtro = Trim(a.Values("FILTRO"));
    campos = a.Values("CAMPOS");
  } catch (const std::exception&) {
    RegLOG().Registra("No es dos!");
  }
}
}  // namespace

std::string TDMVEREDADU::FilasPortalLocal(const std::string& dni, const std::string& sesion) {
  std::string filtro, campos;
  AjustesWebDNI(*Nucleus, filtro, campos);
  // FILTRO is an installation setting: a condition joined to the patient's own.
  std::string sql = "SELECT sid, fecha, pruebas, bloqueado, demos FROM ADATOS WHERE pid=:PID AND BAJA=" + Nucleus->T3000;
  if (!filtro.empty()) sql += StartsText("AND ", filtro) ? " " + filtro : " AND (" + filtro + ")";
  sql += " ORDER BY fecha DESC, sid DESC";
  RegLOG().Registra(sql);
  std::vector<Analisis> lista;
  {
    TFila f(*Nucleus, sql, {Param("PID", dni)});
    for (; f.Existe(); f.Siguiente()) {
      Analisis a;
      a.sid = f.Numero("sid");
      a.fecha = static_cast<int>(f.Numero("fecha"));
      a.bloqueado = Trim(f.Texto("bloqueado")) == "1";
      a.demos = f.Texto("demos");
      lista.push_back(std::move(a));
    }
  }
  RegLOG().Registra(IntToStr(static_cast<long long>(lista.size())));
  const std::vector<std::string> numeros = Lista(campos);
  std::string filas;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const Analisis& a = lista[i];
    const char estado = a.bloqueado ? 'B' : CalculaEstado2(a.sid, a.fecha);
    std::string enlace;
    if (estado == 'N' || estado == 'P') {
      enlace = "<td>-</td>";
    } else if (estado == 'B') {
      enlace = "<td>&nbsp;</td>";
    } else {
      enlace = "<td><a href=\"" + escapa::HTML(Ajustes_.PaginaPrincipal) + "?ACCION=INFORMEWEB&KODE=" +
               escapa::HTML(esconde::Cifra(Claves().kode, a.sid, a.fecha)) + "&SESSION=" + escapa::HTML(sesion) +
               "\" target=_BLANK>" + ImagenInforme(IntToStr(a.sid), FechaToStr(a.fecha)) + "</a></td>";
    }
    std::string celdas;
    const TStringList demos(a.demos);
    for (const std::string& n : numeros)
      if (EsNatural(n)) celdas += "<td>" + escapa::HTML(demos.Values(n)) + "</td>";
    filas += Fila(i % 2 ? "impar" : "par", Imagen(estado), IntToStr(a.sid), FechaToStr(a.fecha), celdas + enlace);
  }
  return filas;
}

std::string TDMVEREDADU::FilasPortalRemoto(const std::string& dni, const std::string& centro,
                                           const std::string& sesion, std::string& nombre) {
  std::string filtro, campos;
  AjustesWebDNI(*Nucleus, filtro, campos);
  TEventos e;
  e.CargaDatos(Ajustes_.DirPrograma);
  e.Conecta(dni, centro);
  if (e.SinServicio) return SinServicioRemoto();
  if (nombre.size() < 5 && !(e.APELLIDOS + e.NOMBRE).empty()) nombre = e.APELLIDOS + ", " + e.NOMBRE;
  const std::vector<std::string> numeros = Lista(campos);
  std::string filas;
  for (std::size_t k = e.Resultados.Count(); k-- > 0;) {
    const std::string& r = e.Resultados[k];
    auto campo = [&r](int n) {
      std::size_t b = 0;
      for (int i = 0; i < n; ++i) {
        b = r.find('|', b);
        if (b == std::string::npos) return std::string();
        ++b;
      }
      const std::size_t c = r.find('|', b);
      return r.substr(b, c == std::string::npos ? std::string::npos : c - b);
    };
    const std::string fingreso = campo(0).substr(0, 8), referencia = campo(1), estado = campo(3);
    const std::string imagen = Imagen(estado_analisis::LetraRemota(estado));
    std::int64_t ref = 0, ingreso = 0;
    const bool numerico = TryStrToInt64(referencia, ref) && TryStrToInt64(fingreso, ingreso);
    std::string enlace = "<td>-</td>";
    if (numerico)
      enlace = "<td><a href=\"" + escapa::HTML(Ajustes_.PaginaPrincipal) + "?ACCION=INFORMEKEPLA&KODE=" +
               escapa::HTML(esconde::Cifra(Claves().kode, ref, ingreso)) + "&CENTRO=" + escapa::HTML(centro) +
               "&SESSION=" + escapa::HTML(sesion) + "\" target=_BLANK>" +
               ImagenInforme(escapa::HTML(referencia), FechaToStr(static_cast<int>(ingreso))) + "</a></td>";
    std::string celdas;
    bool primero = true;
    for (const std::string& n : numeros) {
      if (!EsNatural(n)) continue;
      celdas += primero ? "<td>" + escapa::HTML(nombre) + "</td>" : "<td></td>";
      primero = false;
    }
    filas += Fila("", imagen, escapa::HTML(referencia), FechaToStr(static_cast<int>(ingreso)), celdas + enlace);
  }
  return filas;
}
