// The verification code of a report: the analysis's record in CheckInfo, the
// site's CHECK2 script that writes the verification answer and the QR text,
// and the QR code and page stamps drawn on every page of the finished file.
#include "reports/producer/Verificacion.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/codes/Tokens.h"
#include "labcore/Nucleus.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/pdf/PdfSellos.h"
#include "platform/pdf/PdfToolkit.h"
#include "platform/base/SysUtils.h"

namespace {

// Positions are written for a page this many points high.
constexpr int kAltoBase = 841;

std::string& Aux(TNucleus& n, int i) { return n.Variables[80 + static_cast<std::size_t>(i)]; }

// The integer before the first '.', or `def` when there is none.
int Entero(const std::string& s, int def) {
  return StrToIntDef(Trim(s.substr(0, s.find('.'))), def);
}

std::string ReemplazaPrimero(std::string s, const std::string& what, const std::string& by) {
  const std::size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), by);
  return s;
}

// The guid of the analysis in CheckInfo, or "".
std::string LeeGuid(TNucleus& n, std::int64_t sid, int fecha) {
  return Trim(n.Leetexto("SELECT guid FROM CheckInfo WHERE sid=:SID AND fecha=:FECHA",
                         {Param("SID", sid), Param("FECHA", fecha)}));
}

std::string NuevoGuid() {
  // 122 bits from the system's random source: the guid is what a
  // verification request must know besides the analysis's own check token.
  std::string h = UpperCase(RandomHex(16));
  h[12] = '4';  // version 4 (random)
  h[16] = "89AB"[StrToInt("$" + h.substr(16, 1)) & 3];  // the RFC 4122 variant
  return "{" + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
         h.substr(20, 12) + "}";
}

}  // namespace

int SellaPartes(const std::string& fichero, const std::string& password, int propias,
                const std::vector<ParteSellada>& partes) {
  TPdfSellos pdf;
  pdf.LoadFromFile(fichero, password, propias);
  const int total = pdf.PageCount();
  std::size_t parte = 0;
  int fin = partes.empty() ? 0 : (partes[0].Paginas > 0 ? partes[0].Paginas : total);
  for (int p = 1; p <= total; ++p) {
    while (p > fin && parte + 1 < partes.size()) {
      ++parte;
      fin = partes[parte].Paginas > 0 ? fin + partes[parte].Paginas : total;
    }
    if (p > fin) break;  // pages past the last report's
    const ParteSellada& s = partes[parte];
    if (s.TextoQR.empty()) continue;
    RegLOG().Registra(IntToStr(p));
    pdf.SelectPage(p);
    int h = static_cast<int>(pdf.PageHeight());
    const int top = s.Sellos.Arriba + h - kAltoBase;
    if (!pdf.DrawQRCode(s.Sellos.Izquierda, top, s.Sellos.Lado, cp1252::ToUtf8(s.TextoQR)))
      RegLOG().Registra("error drawqrcode");
    for (const std::string& sello : s.Sellos.Textos) {
      const std::string t =
          ReemplazaPrimero(ReemplazaPrimero(sello, "{p}", IntToStr(p)), "{t}", IntToStr(total));
      if (t.empty()) continue;
      pdf.SelectFont(StrToIntDef(Trim(Tipos::ExtraeCampo(t, 4, '|')), 4));
      pdf.SetTextSize(StrToIntDef(Trim(Tipos::ExtraeCampo(t, 5, '|')), 20));
      h = static_cast<int>(pdf.PageHeight());
      const int x = StrToIntDef(Trim(Tipos::ExtraeCampo(t, 1, '|')), 0);
      const int y = StrToIntDef(Trim(Tipos::ExtraeCampo(t, 2, '|')), 0);
      pdf.DrawText(x, h - (kAltoBase - y), Tipos::ExtraeCampo(t, 3, '|'));
    }
  }
  pdf.SaveToFile(fichero);
  return total;
}

void CalculaCheck(DatosInforme& d) {
  RegLOG().Registra("check?");
  TNucleus& n = d.Nucleo;
  if (!d.ConCheck || !n.Adatos) return;
  d.TextoQR.clear();
  RegLOG().Registra("si check");
  const std::int64_t sid = StrToInt64Def(Trim(n.Adatos->SID), 0);
  const int fecha = StrToIntDef(Trim(n.Adatos->FECHA), 0);

  std::string guid = LeeGuid(n, sid, fecha);
  bool nuevo = guid.empty();
  if (nuevo) guid = NuevoGuid();
  Aux(n, 1) = guid;

  const std::string script =
      n.Leetexto("SELECT PROGRAMA1 FROM XPROCESOS WHERE PROCESO=:P", {Param("P", "CHECK2")});
  if (Trim(script).empty()) return;

  if (nuevo) {
    // The row is made before the script runs, so that two first prints of
    // one analysis at the same time end with one row, and both reports carry
    // its guid: the print that loses the race takes the row of the other.
    try {
      n.EjecutaQuery("INSERT INTO CheckInfo (sid, fecha, guid, respuesta) VALUES (:SID, :FECHA, :GUID, :R)", false,
                     {Param("SID", sid), Param("FECHA", fecha), Param("GUID", guid), Param("R", "")});
    } catch (const std::exception& e) {
      const std::string otro = LeeGuid(n, sid, fecha);
      if (otro.empty()) RegLOG().Registra(std::string("Error en: ") + e.what() + "\r\nINSERT INTO CheckInfo");
      else Aux(n, 1) = guid = otro;
    }
  }

  const std::string idioma = n.Variables[113];
  n.InixDatos();
  {
    xTraductor t;
    n.ConectaScript(t);
    if (!t.Traduce(script, true)) RegLOG().Registra("Error: " + t.Error);
    n.Variables[113] = idioma;
    n.EjecutaQuery("UPDATE CheckInfo SET respuesta=:R WHERE guid=:GUID", true,
                   {Param("R", t.Salida.Text()), Param("GUID", Aux(n, 1))});
  }

  const std::string fichero = d.FicheroPDF.empty() ? d.Fichero : d.FicheroPDF;
  RegLOG().Registra("ya done " + fichero);
  d.TextoQR = Aux(n, 0);
  if (Aux(n, 6).empty()) Aux(n, 6) = "528|785|Pág. {p} de {t}|4|8"_w;
  for (int i = 0; i < 4; ++i) d.Sellos.Textos[i] = Aux(n, 6 + i);
  const bool acreditado = n.ACREDITADA > " ";
  d.Sellos.Izquierda = acreditado ? 475 : Entero(Aux(n, 3), 400);
  d.Sellos.Arriba = acreditado ? 820 : Entero(Aux(n, 4), 100);
  d.Sellos.Lado = acreditado ? 40 : Entero(Aux(n, 5), 50);
  if (d.TextoQR.empty()) return;
  if (d.TextoQR.find("&K=") != std::string::npos) d.TextoQR += "\"" + SIDFECHACHECK(sid, fecha) + "\"";
  if (d.Acabado) return;  // drawn on the file the report goes into
  try {
    d.Paginas = SellaPartes(fichero, d.Password, d.PaginasPropias, {{d.TextoQR, d.Sellos, 0}});
  } catch (const std::exception& e) {
    // The report goes out as it was written, without its stamps.
    RegLOG().Registra(std::string("Error al sellar el informe: ") + e.what());
  }
}

void AcabadoInforme::Anota(const DatosInforme& d) {
  if (partes_.empty()) propias_ = d.PaginasPropias;
  partes_.push_back({d.TextoQR, d.Sellos, 0});
  firmas_.push_back({d.PFX, d.PFXPassword, d.Razon, d.Sitio, d.Contacto});
  ficheros_.push_back(d.FicheroPDF);
  password_ = d.Password;
}

void AcabadoInforme::Cuenta() {
  for (std::size_t i = 0; i < partes_.size(); ++i) {
    if (partes_[i].Paginas > 0) continue;
    TPdfToolkit kit;
    kit.LoadFromFile(ficheros_[i], password_);
    partes_[i].Paginas = kit.PageCount();
  }
}

void AcabadoInforme::Olvida(std::size_t n) {
  if (n >= partes_.size()) return;
  partes_.resize(n);
  firmas_.resize(n);
  ficheros_.resize(n);
}

void AcabadoInforme::Aplica(const std::string& fichero, const std::string& password, FirmaInforme* firma) const {
  const bool sellos =
      std::any_of(partes_.begin(), partes_.end(), [](const ParteSellada& p) { return !p.TextoQR.empty(); });
  if (sellos) {
    try {
      SellaPartes(fichero, password, propias_, partes_);
    } catch (const std::exception& e) {
      // The report goes out as it was written, without its stamps.
      RegLOG().Registra(std::string("Error al sellar el informe: ") + e.what());
    }
  }
  const auto con = std::find_if(firmas_.begin(), firmas_.end(), [](const FirmaInforme& f) { return !f.PFX.empty(); });
  if (con == firmas_.end()) return;
  if (firma) *firma = *con;
  else FirmaFichero(fichero, *con);
}
