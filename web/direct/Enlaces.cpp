/*
 * Answers the report links of the portal lists. Each of the three entries first has AbreEnlace
 * accept the session carried by the link, then obtains its report in its own way: from a remote
 * service, from a stored PDF or from the module's report step. InformeWeb1 and InformeWeb also
 * compare the report's owner with the session's user before giving it out. A report that goes out
 * is noted through Visto, and a refusal returns the index page with its error text.
 */
#include "web/direct/Enlaces.h"

#include <random>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Claves.h"
#include "foundation/DocumentoGuardado.h"
#include "foundation/Log.h"
#include "foundation/codes/Tokens.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Format.h"
#include "web/Fila.h"
#include "web/direct/Pacientes.h"
#include "web/portal/Accesos.h"
#include "web/remote/Remoto.h"

namespace directas {

namespace {

long long NumeroAlAzar() {
  std::random_device rd;
  return std::uniform_int_distribution<long long>(0, 999999999)(rd);
}

// A file name for a token in Base64: its "/" and "+" would name folders or
// read oddly in a link.
std::string NombreDeBase64(std::string s) {
  // Standard Base64 contains neither "_" nor "-", so two different tokens still give two different
  // names: "ab+/" becomes "ab-_".
  for (char& c : s) {
    if (c == '/') c = '_';
    else if (c == '+') c = '-';
  }
  return s;
}

// The link opens under the portal session it carries (SESSION): false, with
// the reason, when that session is not accepted.
bool AbreEnlace(const TStringList& campos, TSesionWeb& sesion, const TPasosEnlace& pasos, std::string& motivo) {
  sesion.Usuario.VerInformes = true;
  sesion.Usuario.Valida = true;
  sesion.Usuario.SesionID = campos.Values("SESSION");
  if (!pasos.compruebaSesion(motivo)) return false;
  // Reached only when the check passed, so a refused link never marks the session as accepted.
  sesion.SesionAceptada = true;
  sesion.Usuario.ConLogo = true;
  return true;
}

// The portal log's row of a report seen by the session's user.
void Visto(TNucleus& n, const TUSRWEB& usuario, const std::string& sid, const std::string& fecha) {
  portal::registraintento(n, usuario.Codigo, "Visualiza informe", sid, fecha);
}

// The page and the error travel separately: the handlers' Abre copies the text into the page's
// ERROR.
TEnlace Rechazo(const TUSRWEB& usuario, const std::string& motivo) {
  return {contesta::Plantilla{"index.htm"}, AccesoNoValido(usuario, motivo)};
}

TEnlace ConFichero(std::string fichero) { return {contesta::Fichero{std::move(fichero), std::string()}, {}}; }

}  // namespace

// The deciphered text is the sid followed by an fecha of exactly eight characters: "1234520240131"
// gives 12345 and 20240131. Eight characters or fewer leave no room for a sid and give an empty
// pair. Nothing here checks that the parts are numbers; InformeWeb does so when it converts them.
TKode DecodificaKode(const std::string& kode) {
  const std::string digitos = esconde::DesCifra(Claves().kode, kode);
  if (digitos.size() <= 8) return {};
  return {digitos.substr(0, digitos.size() - 8), digitos.substr(digitos.size() - 8)};
}

TEnlace InformeKepla(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, TSesionWeb& sesion,
                     const TPasosEnlace& pasos) {
  std::string motivo;
  if (!AbreEnlace(campos, sesion, pasos, motivo)) return Rechazo(sesion.Usuario, motivo);
  RegLOG().Registra("Centro: " + campos.Values("CENTRO"));
  const TKode k = DecodificaKode(campos.Values("KODE"));
  const remoto::Informe remota = remoto::InformeRemoto(n, ajustes, sesion.Usuario, SesionDePaciente(sesion.Usuario),
                                                       campos.Values("CENTRO"), k.sid, k.fecha);
  const std::string& pdf = remota.pdf;
  const std::string& html = remota.html;
  if (pdf.empty()) {
    // No report went out: nothing is recorded as seen; the answer is the
    // service's own page, or none.
    if (!html.empty()) return {contesta::Propia{html}, {}};
    return {contesta::Hecha{}, {}};
  }
  // DirPDF is joined as it is, so the setting must end in its separator. The random number keeps
  // two requests of one user from sharing a file, except by chance.
  const std::string fichero = ajustes.DirPDF + sesion.Usuario.Codigo + IntToStr(NumeroAlAzar()) + ".pdf";
  files::WriteAtomic(fichero, pdf, files::kPrivado);
  Visto(n, sesion.Usuario, k.sid, k.fecha);
  return ConFichero(fichero);
}

TEnlace InformeWeb1(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, TSesionWeb& sesion,
                    const TPasosEnlace& pasos) {
  std::string motivo;
  if (!AbreEnlace(campos, sesion, pasos, motivo)) return Rechazo(sesion.Usuario, motivo);
  // Here KODE is the row's id itself, not an enciphered sid and date as in the other two links.
  const std::string kode = campos.Values("KODE");
  std::string dni, pdf;
  try {
    TFila fila(n, "SELECT dni, pdf FROM pdfcinsert WHERE id=:ID", {Param("ID", kode)});
    dni = fila.Texto("dni");
    pdf = fila.Texto("pdf");
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    // The error may come from reading pdf, after dni was already filled. Clearing it makes the
    // test below refuse instead of sending an empty report.
    dni.clear();
  }
  if (dni.empty() || dni != sesion.Usuario.Codigo) return Rechazo(sesion.Usuario, motivo);
  // The name depends only on the id, so opening the same link again replaces the same file.
  const std::string fichero = ajustes.DirPDF + NombreDeBase64(Base64(kode)) + ".pdf";
  files::WriteAtomic(fichero, PasaPDF64(pdf), files::kPrivado);
  // The row read gives no sid or date, so the log entry leaves both empty.
  Visto(n, sesion.Usuario, "", "");
  return ConFichero(fichero);
}

TEnlace InformeWeb(TNucleus& n, const TStringList& campos, TSesionWeb& sesion, const TPasosEnlace& pasos) {
  std::string motivo;
  if (!AbreEnlace(campos, sesion, pasos, motivo)) return Rechazo(sesion.Usuario, motivo);
  RegLOG().Registra("es con logo");
  const TKode k = DecodificaKode(campos.Values("KODE"));
  std::string pid;
  try {
    // A part that is no number is looked up as -1 instead of raising. The date's eight digits also
    // fit the int used further down.
    pid = n.LeeDato("SELECT PID FROM ADATOS WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000,
                    {Param("SID", StrToInt64Def(k.sid, -1)), Param("FECHA", StrToInt64Def(k.fecha, -1))});
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    pid.clear();
  }
  // An empty pid covers both a failed query and a missing one; the test for it comes first so that
  // a user with an empty Codigo cannot match it.
  if (pid.empty() || pid != sesion.Usuario.Codigo) return Rechazo(sesion.Usuario, motivo);
  // The report is made only after the owner test, and Visto follows it, so a report step that
  // raises leaves no entry as seen.
  TContestacion informe = pasos.informe(StrToInt64Def(k.sid, 0), StrToIntDef(k.fecha, 0));
  Visto(n, sesion.Usuario, k.sid, k.fecha);
  return {std::move(informe), {}};
}

}  // namespace directas
