// The data core's start: nucleus.ini, the credentials file, the connection,
// the start-up command and the system constants.
#include <cstdlib>

#include "foundation/text/Banderas.h"
#include "foundation/codes/Cft.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

// Filled in stages: LeeAjustes resets and reads the keys of the settings, Leeclaves sets the
// credentials, and Abre sets ENACcentro once the database answers.
TAjustesProceso AjustesProceso;

namespace {

const char* const kCadenaDefecto = "Provider=MSDASQL.1;Persist Security Info=False;User ID=AUTO;Data Source=Tarvo";

// A variable that is set but empty counts as absent and gives the default.
std::string Entorno(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : std::string(def);
}

// "A,B@" and "A@,B" both become ",A@,B@".
std::string NormalizaDoble(std::string v) {
  // An empty list must stay empty, or it would turn into ",@". For "A,B@" the steps give "A@,B@",
  // then ",A@,B@@", then ",A@,B@". Every code thus stands between "," and "@", the form that
  // BuscaDoble searches for.
  if (v.empty()) return v;
  v = StringReplace(v, ",", "@,", rfReplaceAll);
  v = "," + v + "@";
  return StringReplace(v, "@@", "@", rfReplaceAll);
}

// The date literal and format of the fallbacks: those of the database kind
// that the connection string names, else the classic ones.
void FormasDeFecha(const std::string& base, std::string& t3000, std::string& formato) {
  const std::string odbcForm = odbc::TraduceCadena(base);
  if (ContainsText(odbcForm, "sqlite") || ContainsText(odbcForm, "postgres") || ContainsText(odbcForm, "psql")) {
    const odbc::Dialecto d = odbc::DialectoDe(ContainsText(odbcForm, "sqlite") ? "SQLITE" : "POSTGRESQL");
    t3000 = d.T3000;
    formato = d.formato;
  } else {
    t3000 = "'01/01/3000 00:00:00'";
    formato = "mm/dd/yyyy hh:nn:ss";
  }
}

}  // namespace

std::string ClaveFicheroCredenciales() { return Entorno("YRWEB_CLAVE_NUCLEUS", "NUCLEUS"); }
std::string ClaveBaseDefecto() { return Entorno("YRWEB_CLAVE_BASE", ""); }
std::string SeparadorCodigo2() { return Entorno("YRWEB_SEPARADOR_CODIGO2", "*Y"); }
std::string SeparadorCodigo1() { return Entorno("YRWEB_SEPARADOR_CODIGO1", "*"); }

void Leeclaves(const std::string& settings) {
  // Without a dot, find gives npos and substr takes the whole name.
  const std::size_t dot = settings.find('.');
  const std::string name = files::ProgramFolder() + settings.substr(0, dot) + ".cft";
  TAjustesProceso& p = AjustesProceso;
  // Cleared before reading, so that a failed reading during a connection repair ends in the
  // defaults below and not in the earlier credentials.
  p.UsuarioBase.clear();
  p.ClaveBase.clear();
  try {
    TStringList body(Leefichero(name, ClaveFicheroCredenciales()));
    p.UsuarioBase = body.Values("USR");
    p.ClaveBase = body.Values("PWD");
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
  }
  // Each value falls back on its own: a file with a user but no password keeps its user and takes
  // only the default password.
  if (p.UsuarioBase.empty()) p.UsuarioBase = "AUTO";
  if (p.ClaveBase.empty()) p.ClaveBase = ClaveBaseDefecto();
}

std::string DirectorioTemporal() {
  const std::string dir = files::IncludeTrailingSlash(files::FindIgnoreCase(files::ProgramFolder(), "TMP"));
  // ForceDirectories runs only when the folder is missing. Callers must check for the empty
  // result, since a file name appended to it would lose its folder.
  if (files::DirectoryExists(dir) || files::ForceDirectories(dir)) return dir;
  return "";
}

// Takes one of three routes: a connection string used as it is, the settings file, or the defaults
// when that file can't be read. The connection string leaves through base for the constructor; the
// rest goes into members and AjustesProceso. All routes meet again at the log lines below.
void TNucleus::LeeAjustes(const std::string& settings, std::string& base) {
  TAjustesProceso& proceso = AjustesProceso;
  // These values outlive the data core, so they return to their defaults first; the connection
  // string route sets none of them afterwards.
  proceso.ExternoFijo = false;
  proceso.GENVALORACTIVO = true;
  proceso.DobleVal.clear();
  proceso.FechaVal = 0;
  TStringList lista;
  // The "=" alone decides the route, so a settings file name must not contain one.
  if (settings.find('=') != std::string::npos) {
    base = settings;
    FormasDeFecha(base, T3000, formato);
  } else {
    try {
      RegLOG().Registra(files::ProgramFolder());
      lista.LoadFromFile(files::BesideProgram(settings));
      auto v = [&](const char* key) { return lista.Values(key); };
      FIRMAPDF = v("FIRMAPDF");
      PUERTO = v("PUERTO");
      TIPOINFORME = Trim(v("TIPOINFORME"));
      if (TIPOINFORME.empty()) TIPOINFORME = "N";
      USADOS = v("USADOS");
      USAUNO = v("USAUNO");
      NOIMPRIMIRPROVISIONAL = banderas::EmpiezaPorS(v("NOIMPRIMIRPROVISIONAL"));
      proceso.ExternoFijo = banderas::EmpiezaPorS(v("ExternoFijo"));
      const std::string genvalor = v("GENVALORACTIVO");
      // On by default: an absent key or any first character other than a capital N leaves it on.
      proceso.GENVALORACTIVO = genvalor.empty() || genvalor[0] != 'N';
      QUITARPREFIJOS = Trim(v("QUITARPREFIJOS"));
      HayXdatos = banderas::EmpiezaPorS(v("HayXdatos"));
      WEB = v("WEB");
      WEB1 = v("WEB1");
      BLOQUEO = v("BLOQUEO");
      INCI = Trim(v("INCI"));
      DOBLE = NormalizaDoble(Trim(v("DOBLE")));
      USADECIMAL = banderas::EsS(Trim(v("USADECIMAL")));
      T3000 = v("T3000");
      proceso.DobleVal = Trim(v("DobleVal"));
      proceso.FechaVal = StrToIntDef(Trim(v("FechaVal")), 0);
      SQLTOP = v("SQLTOP");
      SQLNULO = v("SQLNULO");
      formato = v("formato");
      Tipo = UpperCase(v("Tipo"));
      condicion = Trim(v("condicion"));
      // The blank separates the condition from the text it is appended to; an empty condition
      // stays empty and adds nothing.
      if (!condicion.empty()) condicion = " " + condicion;
      global = v("global");
      RegLOG().Registra("Datglobal " + global);
      PWDHASH = banderas::EmpiezaPorS(v("PWDHASH"));
      DIAS = StrToIntDef(v("DIAS"), 0);
      inicial = v("inicial");
      RETRASO = StrToIntDef(v("RETRASO"), 0);
      // Keys SEXO0 to SEXO9 fill a table that belongs to Tipos, so this changes data outside the
      // object.
      for (int i = 0; i <= 9; ++i) Tipos::TextosSexo()[i] = Trim(v(("SEXO" + IntToStr(i)).c_str()));
      base = v("base");
    } catch (...) {
      // A missing or unreadable file: the classic defaults.
      base = kCadenaDefecto;
      T3000 = "'01/01/3000 00:00:00'";
      formato = "mm/dd/yyyy hh:nn:ss";
      // Drops whatever was loaded, so that the reads below find no keys and give empty texts and
      // -1 columns. Members assigned before the exception keep their values.
      lista.Clear();
    }
  }
  // The string may carry a password, so it reaches the log only through SinClave.
  RegLOG().Registra(odbc::SinClave(base));
  RegLOG().Registra(T3000);

  // Shared by all three routes. With a connection string, or after the defaults, lista is empty
  // here, which is why it is declared outside the try block.
  auto v = [&](const std::string& key) { return lista.Values(key); };
  for (int i = 0; i < 20; ++i) DEMO[i] = v("DEMO" + IntToStr(i));
  for (int i = 0; i < 10; ++i) EXTRA[i] = v("EXTRA" + IntToStr(i));
  // -1 marks a column whose key is absent or not a number; 0 can't serve, being a possible index.
  auto numero = [&](const char* key) { return StrToIntDef(v(key), -1); };
  C_cliente = numero("C_cliente");
  C_urgente = numero("C_urgente");
  C_empresa = numero("C_empresa");
  C_pagano = numero("C_pagano");
  C_doctor = numero("C_doctor");
  C_procede = numero("C_procede");
  C_servicio = numero("C_servicio");
  C_cama = numero("C_cama");
  C_firmante = numero("C_firmante");
  Labo_Nombre = v("Labo_Nombre");
  // Provisional: after the login, Abre replaces version and versionfecha with the values from the
  // database.
  version = v("version");
  versionfecha = v("versionfecha");
  TipoWeb = v("TipoWeb");
  // Uses the version from the settings, as the database has not been opened yet. The leading comma
  // lets the text continue a list of assignments.
  MOD = (version == "2" || version == "3") ? ",MOD=null" : "";
  RegLOG().Registra("Version " + version);
}

TNucleus::TNucleus(const std::string& settings) {
  std::string base;
  LeeAjustes(settings, base);
  try {
    Conexion = std::make_unique<odbc::TConnection>();
    Comando = std::make_unique<odbc::TQuery>(*Conexion);
  } catch (const std::exception& e) {
    RegLOG().Registra("error conexión: "_w + e.what());
  }
  // Both queries work on the one connection, so it must exist before them and outlive them.
  Consulta = std::make_unique<odbc::TQuery>(*Conexion);
  Consulta2 = std::make_unique<odbc::TQuery>(*Conexion);
  // Must precede Abre, which opens the connection with this string.
  Conexion->SetConnectionString(base);
  // If this throws, the destructor does not run, but the unique_ptr members are still freed in
  // reverse order of declaration, queries before connection.
  Abre(settings);
  FESTIVOS = Leetexto("select libre from consts where BLOQUE='SISTEMA' AND ITEMS='FESTIVOS'");
  Resultados.clear();
}

void TNucleus::Abre(const std::string& settings) {
  try {
    // Reads the credentials first, because Open takes them from AjustesProceso.
    Leeclaves(settings);
    RegLOG().Registra("Antes Login");
    Conexion->Open(AjustesProceso.UsuarioBase, AjustesProceso.ClaveBase);
    RegLOG().Registra("Despues Login");
    if (!inicial.empty()) {
      RegLOG().Registra("Inicial: " + inicial);
      // A failing start-up command is logged and the start goes on, unlike a failing login, which
      // reaches the outer catch.
      try {
        EjecutaQuery(inicial, false);
      } catch (const std::exception& e) {
        RegLOG().Registra(e.what());
      }
    }
    // Created only after the login, so code that uses Paciente or Adatos relies on Abre having
    // succeeded.
    Paciente = std::make_unique<TPaciente>();
    Adatos = std::make_unique<Tadatos>();
    // The stored text is a list of NAME=value lines, read with Values like the settings file.
    TStringList sistema(Leetexto("select libre from local where BLOQUE='SISTEMA' AND ITEMS='GENERAL'"));
    version = sistema.Values("VERSION");
    versionfecha = sistema.Values("VERSIONFECHA");
    AjustesProceso.ENACcentro = Trim(sistema.Values("ENACcentro"));
    if (AjustesProceso.ENACcentro.empty()) AjustesProceso.ENACcentro = "BRESMOL";
    RegLOG().Registra("Versión final "_w + version + " - " + versionfecha);
    RegLOG().Registra("Seldocumento: " + Seldocumento);
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    // Logged here and thrown again as Exception, so the constructor fails with the original
    // message.
    throw Exception(e.what());
  }
}

TNucleus::~TNucleus() {
  Resultados.clear();
  Adatos.reset();
  Paciente.reset();
  // The queries refer to the connection, so they go before it is closed and freed.
  Consulta2.reset();
  Consulta.reset();
  Comando.reset();
  if (Conexion) Conexion->Close();
  Conexion.reset();
}
