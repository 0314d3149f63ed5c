// The laboratory data core: the settings of nucleus.ini, the database
// credentials, the one database connection with its command and two queries,
// the SQL helpers every subsystem reads and writes through, and the loaded
// analysis.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "labcore/AjustesProceso.h"
#include "labcore/Modelo.h"
#include "languages/Traductor.h"
#include "platform/db/Odbc.h"
#include "platform/text/StringList.h"

// Values that enter a statement as bound parameters (":NAME" in its text).
using Parametros = std::vector<odbc::TParameter>;
odbc::TParameter Param(std::string name, std::string_view text);
odbc::TParameter Param(std::string name, const char* text);
odbc::TParameter Param(std::string name, std::int64_t number);
odbc::TParameter Param(std::string name, int number);
odbc::TParameter ParamFecha(std::string name, TDateTime when);

class TNucleus {
 public:
  // settings: a file name beside the program ("nucleus.ini") or, when it
  // holds "=", the connection string itself. Raises when the login or a
  // statement of the start fails.
  explicit TNucleus(const std::string& settings);
  ~TNucleus();
  TNucleus(const TNucleus&) = delete;
  TNucleus& operator=(const TNucleus&) = delete;

  // ---- settings (read-only for every other part of the program)
  bool NOIMPRIMIRPROVISIONAL = false;
  std::array<std::string, 20> DEMO{};
  std::array<std::string, 10> EXTRA{};
  int C_empresa = -1, C_urgente = -1, C_cliente = -1, C_pagano = -1, C_doctor = -1, C_procede = -1,
      C_servicio = -1, C_cama = -1, C_firmante = -1;
  std::string QUITARPREFIJOS, Labo_Nombre, condicion, Tipo, TipoWeb, version, MOD, versionfecha;
  std::string Idioma, PUERTO, formato, Seldocumento, T3000, SQLTOP, SQLNULO;
  std::unique_ptr<TPaciente> Paciente;
  std::unique_ptr<Tadatos> Adatos;
  // The results of the loaded analysis in ascending ORDEN (ties in reading order).
  std::vector<tResultado> Resultados;
  // The current result (none, or one of Resultados) and the index last asked for.
  tResultado* Actual = nullptr;
  int IndiceActual = 0;
  // The loaded analysis is locked (column BLOQUEADO is "1").
  bool Bloqueado = false;
  std::unique_ptr<odbc::TConnection> Conexion;
  std::unique_ptr<odbc::TQuery> Comando;
  std::unique_ptr<odbc::TQuery> Consulta, Consulta2;
  std::string global = "GLOBAL";
  std::string FIRMAPDF, WEB, WEB1, BLOQUEO, INCI, DOBLE;
  bool USADECIMAL = false;
  int RETRASO = 0;
  std::string USADOS, USAUNO;
  bool PWDHASH = false;
  bool GenReciente = false;
  int DIAS = 0;
  std::string FESTIVOS;
  bool HayXdatos = false;
  std::string TIPOINFORME;
  // The start-up command (key inicial).
  std::string inicial;

  // ---- SQL helpers
  void EjecutaQuery(const std::string& sql, bool logErrors, const Parametros& params = {});
  TStringList LeeBase(const std::string& sql, bool liveRows, bool logErrors, const Parametros& params = {});
  std::string Leetexto(const std::string& sql, const Parametros& params = {});
  std::string LeeDato(const std::string& sql, const Parametros& params = {});
  TStringList LeeRegistro(const std::string& sql, bool altaAsNumber, const Parametros& params = {});
  TStringList LeeTabla(const std::string& sql, char sep, const Parametros& params = {});
  std::string LeeVarios(const std::string& sql, const Parametros& params = {});
  std::string LeeBinario(const std::string& sql, const Parametros& params = {});
  // The picture hook: text is "#" followed by a single SELECT.
  void CargaGrafico(const std::string& text, std::string& bytes);
  void InsertLopd2(const std::string& user, const std::string& module);
  std::string FicheroTemporal();
  std::string PasaFecha(TDateTime x) const;
  std::string CalculaFichero();
  // The range bar picture of a test of the loaded analysis (value and
  // previous value against the patient's normal range), written as a BMP
  // file into the temporary folder; its path, or empty when no picture is
  // made. Database and file errors propagate.
  std::string HazGraficoSOL(const std::string& code, const std::string& value, const std::string& previous);
  // The random part of this request's range bar file names.
  std::string SufijoGraficos;

  // The statement with the row limit of SQLTOP: after its first SELECT, or at
  // its end when the pattern is a suffix ("LIMIT %d").
  std::string LimitaFilas(const std::string& sql, int rows) const;
  // Whether the dialect writes its row limit as a LIMIT suffix, after which
  // an OFFSET may follow.
  bool LimiteAlFinal() const;
  // The statement with the live-row condition added as LeeBase adds it.
  std::string ConFilasVivas(const std::string& sql) const;
  // The database's empty key: "-" for Tipo ORACLE (which stores no empty
  // text), the empty text on every other database. The root section is the
  // live SECCION row whose SECCION1 is this key; the evolution page counts a
  // code equal to it as absent. Independent of SQLNULO, the stand-in of an
  // empty sample.
  std::string ClaveSeccionRaiz() const;

  // ---- loading the analysis model (a new load replaces the previous one)
  // True when the analysis and its live patient were found and its results
  // were read completely; the results are loaded in any case.
  bool CargaAnalisis(const std::string& sid, const std::string& fecha);
  // The same for sequence n of the analysis (table XDATOS), with only the
  // results that the sequence requests.
  bool CargaAnalisisSecuencia(const std::string& sid, const std::string& fecha, int n);
  bool LeeAdatos(const std::string& sid, const std::string& fecha);
  bool LeeAdatosSecuencia(const std::string& sid, const std::string& fecha, int n);
  bool LeePaciente(const std::string& pid, bool live);
  // The live results of the loaded analysis, only those whose key is in the
  // filter when one is given. False when a read error ended the reading (the
  // results read before it stay).
  bool LeeResultados(const TStringList* filter = nullptr);
  // Actual := result n (1-based) when there is one, else none.
  bool SeleccionaValor(int n);

  // ---- result lookups (they move Actual)
  int BuscaPrueba(const std::string& key);
  int BuscaPruebaNoMuestra(const std::string& key);
  bool BuscaPruebaValor(const std::string& key);
  int BuscaDoble(const std::string& list);

  // ---- conditions, dates and the access code
  bool MiraCondicion(const std::string& condition);
  TDateTime FechaInforme();
  std::string FechaEntrega();
  std::string HazPwdHash(const std::string& pid, const std::string& sid, const std::string& fecha) const;

  // ---- profiles
  std::string DesglosaPerfil(const std::string& code);
  TStringList SacaPruebas();

  // ---- report variables
  // 1..8 policy values, 20+i demographic columns, 40+i demographic memo
  // values, 60+i their display values, 80+d AUXCODE0..9, 90+i the patient's
  // extra columns, 100+i his extra memo values, 110 requested tests, 111 NF,
  // 112 SF, 113 report language, 114 PATOLOGICOS.
  std::array<std::string, 115> Variables{};
  // Working cells that scripts write and the report producer reads.
  std::string NOMBREFICHERO, NOMBREFICHERO1, NOMBREFICHERO2, NOMBREFICHEROZIP, MDATOS, MDATOS1, MDATOS2,
      NUMEROENVIO, SUTIPO, INCLUYE, QUITAR, SUMA;
  // Report settings filled by the report producer. PFXPASSWORD is a secret:
  // it is never written to the log.
  std::string FIRMA, FONDO, DESTINO, ACREDITADA, PFX, PFXPASSWORD;
  // The answer of the last script "select".
  std::string RespuestaSQL;
  // The script's current result (host function "test"); none after InixDatos
  // and after every load of results.
  tResultado* PruebaScript = nullptr;
  // Every computed value is returned in this text; valid until the next
  // resolution.
  std::string Escrito;

  // The value of a lower-case report token; the one character #0 when the
  // name is unknown.
  std::string DevuelveToken(const std::string& name);
  // The variable callback of the scripts (data is the TNucleus): a text cell
  // the caller may assign, Escrito holding a computed value, or none for an
  // unknown name. With forWrite only writable cells are answered.
  static std::string* xDatos(void* data, const std::string& name, bool forWrite);
  // Resets and fills the per-report variables.
  void InixDatos();
  // The host-function callback of the scripts ("test", "sql", "select");
  // always 1.
  static int EjecutaAccion(void* data, const std::string& name, const std::string& argument);
  // Makes this data core the host of a script interpreter.
  void ConectaScript(xTraductor& t);

 private:
  void LeeAjustes(const std::string& settings, std::string& base);
  void Abre(const std::string& settings);
  bool LeeCabecera(const std::string& sid, const std::string& fecha, bool sequence, int secuencia);
  std::string DesglosaPerfil(const std::string& code, std::vector<std::string>& path);
  // Depth of names resolved inside names (DATE., LONGITUD., LINEA.).
  int profundidadDatos_ = 0;
};

// The bytes of the trimmed text as upper-case hexadecimal pairs, in lines of
// 80 digits separated by CR LF.
std::string PasaBinario(std::string_view text);
// The integer date n working days after (n < 0: before) `date`, skipping the
// days named in the holiday list (full weekday names and "d/mmm" days, any
// case). 0 when no working day can be reached.
int PasaDias(int date, int n, const std::string& holidays);
// The variables of a formula, except EDAD and SEXO, as requested-test items
// ("+NAME\" each); empty when the formula has an error.
std::string EsFormula(const std::string& formula);

// Fills AjustesProceso's UsuarioBase and ClaveBase from the credentials file
// named after the settings (nucleus.ini gives nucleus.cft beside the
// program); never raises.
void Leeclaves(const std::string& settings);
// The program's temporary folder ("TMP/" beside it), created when missing;
// empty when it cannot be created.
std::string DirectorioTemporal();

// Installation settings of the credentials, from the environment (normally
// set through Env.txt); never written to the log:
//   YRWEB_CLAVE_NUCLEUS  key that the credentials file must carry (default "NUCLEUS")
//   YRWEB_CLAVE_BASE     database password used when the file gives none (default empty)
//   YRWEB_SEPARADOR_CODIGO2  two-character separator of the analysis access code (default "*Y")
//   YRWEB_SEPARADOR_CODIGO1  one-character separator of the analysis access code (default "*")
std::string ClaveFicheroCredenciales();
std::string ClaveBaseDefecto();
std::string SeparadorCodigo2();
std::string SeparadorCodigo1();
