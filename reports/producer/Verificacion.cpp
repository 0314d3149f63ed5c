// The verification code of a report: the analysis's record in CheckInfo, the
// site's CHECK2 script that writes the verification answer and the QR text,
// and the QR code and page stamps drawn on every page of the finished file.
#include "reports/producer/Verificacion.h"

#include <cstdint>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/Tokens.h"
#include "labcore/Nucleus.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/pdf/PdfSellos.h"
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

// Draws the QR code and the stamps on every page and rewrites the file.
void Sella(TNucleus& n, DatosInforme& d, const std::string& fichero, const std::string (&sellos)[4]) {
  TPdfSellos pdf;
  pdf.LoadFromFile(fichero, d.Password, d.PaginasPropias);
  const int total = pdf.PageCount();
  d.Paginas = total;
  const bool acreditado = n.ACREDITADA > " ";
  for (int p = 1; p <= total; ++p) {
    RegLOG().Registra(IntToStr(p));
    pdf.SelectPage(p);
    int h = static_cast<int>(pdf.PageHeight());
    int left = Entero(Aux(n, 3), 400), top = Entero(Aux(n, 4), 100);
    if (acreditado) {
      left = 475;
      top = 820;
    }
    top += h - kAltoBase;
    const int size = acreditado ? 40 : Entero(Aux(n, 5), 50);
    if (!pdf.DrawQRCode(left, top, size, cp1252::ToUtf8(d.TextoQR))) RegLOG().Registra("error drawqrcode");
    for (const std::string& sello : sellos) {
      const std::string s =
          ReemplazaPrimero(ReemplazaPrimero(sello, "{p}", IntToStr(p)), "{t}", IntToStr(total));
      if (s.empty()) continue;
      pdf.SelectFont(StrToIntDef(Trim(Tipos::ExtraeCampo(s, 4, '|')), 4));
      pdf.SetTextSize(StrToIntDef(Trim(Tipos::ExtraeCampo(s, 5, '|')), 20));
      h = static_cast<int>(pdf.PageHeight());
      const int x = StrToIntDef(Trim(Tipos::ExtraeCampo(s, 1, '|')), 0);
      const int y = StrToIntDef(Trim(Tipos::ExtraeCampo(s, 2, '|')), 0);
      pdf.DrawText(x, h - (kAltoBase - y), Tipos::ExtraeCampo(s, 3, '|'));
    }
  }
  pdf.SaveToFile(fichero);
}

}  // namespace

void CalculaCheck(DatosInforme& d) {
  RegLOG().Registra("check?");
  if (!d.ConCheck || !Nucleo || !Nucleo->Adatos) return;
  TNucleus& n = *Nucleo;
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
  const std::string sellos[4] = {Aux(n, 6), Aux(n, 7), Aux(n, 8), Aux(n, 9)};
  if (d.TextoQR.empty()) return;
  if (d.TextoQR.find("&K=") != std::string::npos) d.TextoQR += "\"" + SIDFECHACHECK(sid, fecha) + "\"";
  try {
    Sella(n, d, fichero, sellos);
  } catch (const std::exception& e) {
    // The report goes out as it was written, without its stamps.
    RegLOG().Registra(std::string("Error al sellar el informe: ") + e.what());
  }
}
