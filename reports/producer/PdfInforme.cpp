// The report producer: the number of reports one file is made of (sequences
// of the analysis, a second language) and the making of one report.
#include "reports/producer/PdfInforme.h"

#include <algorithm>
#include <vector>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "reports/builder/Imprime.h"
#include "reports/producer/Pasos.h"
#include "reports/producer/Verificacion.h"

using namespace producer;

namespace {

std::string* VariableIdioma(TNucleus& n) { return TNucleus::xDatos(&n, "IDIOMA", true); }
std::string LeeIdioma(TNucleus& n) {
  const std::string* v = VariableIdioma(n);
  return v ? *v : std::string();
}

// The files of one report call that must not outlive a failure.
class Restos {
 public:
  void Anota(std::string fichero) { ficheros_.push_back(std::move(fichero)); }
  void Olvida() { ficheros_.clear(); }
  ~Restos() {
    for (const auto& f : ficheros_) files::DeleteFile(PoneNombreFichero(f));
  }

 private:
  std::vector<std::string> ficheros_;
};

// The sequence pieces merged in order into `fichero`; a piece that answers
// a page stops it with that page in `resultado` (the pieces written go).
void PorSecuencias(TNucleus& n, std::int64_t sid, int fecha, char modo, bool conLogo, const std::string& idioma,
                   const std::string& fichero, const std::string& completos, const std::string& usuario,
                   bool imprime, const std::string& hojaFondo, const std::string& password,
                   const std::string& otrasFechas, std::vector<std::string> secuencias, std::string& resultado,
                   TImpresionesPendientes* pendientes, AcabadoInforme& acabado) {
  const std::size_t punto = fichero.rfind('.');
  const std::string base = punto == std::string::npos ? std::string() : fichero.substr(0, punto);
  std::vector<std::string> piezas;
  Restos restos;
  for (const std::string& fila : secuencias) {
    const int secuencia = StrToIntDef(Tipos::ExtraeCampo(fila, 1, '|'), 0);
    RegLOG().Registra("secuencia " + IntToStr(secuencia));
    const std::string pieza = base + "-" + IntToStr(secuencia) + ".pdf";
    restos.Anota(pieza);
    PdfInforme(n, sid, fecha, modo, secuencia, conLogo, idioma, pieza, completos, usuario, imprime, hojaFondo,
               password, otrasFechas, resultado, pendientes, &acabado);
    if (resultado != "*") return;  // the pieces go with `restos`
    piezas.push_back(pieza);
  }
  acabado.Cuenta();
  std::string lista;
  for (const auto& p : piezas) lista += p + "\r\n";
  RegLOG().Registra(lista);
  std::vector<PiezaPDF> fuentes;
  for (const auto& p : piezas) fuentes.push_back({PoneNombreFichero(p), password});
  UnePDF(fuentes, PoneNombreFichero(fichero), password);
}

}  // namespace

void IniciaDatos(DatosInforme& d) {
  d.Paginas = 0;
  d.ListaFechas = d.OtrasFechas + IntToStr(d.Fecha);
  d.FondoPDF.clear();
  d.MarkupFondo.clear();
  d.PFX.clear();
  d.PFXPassword.clear();
  d.Razon.clear();
  d.Sitio.clear();
  d.Contacto.clear();
  if (d.ConLogo) RegLOG().Registra("conlogo 1");
  if (d.Modo == 'x') d.ConLogo = true;
  if (d.ConLogo) RegLOG().Registra("conlogo 2");
  // The root section's key as its row is written (not the sample stand-in SQLNULO).
  d.ClaveRaiz = Tipos::PoneComas(d.Nucleo.ClaveSeccionRaiz());
}

void PdfInformeGlobal(TNucleus& n, std::int64_t sid, int fecha, char modo, bool conLogo, const std::string& idioma,
                      const std::string& fichero, const std::string& completos, const std::string& usuario,
                      bool imprime, const std::string& hojaFondo, const std::string& password,
                      const std::string& otrasFechas, std::string& resultado, TImpresionesPendientes* pendientes,
                      TFirmaPendiente* firma) {
  if (std::string* v = VariableIdioma(n)) v->clear();
  const std::string salida = PoneNombreFichero(fichero);
  const std::string primera = salida + ".1";
  // Nothing of a call that fails with an error stays under the output names;
  // a pass that answers a page in place of the report leaves them alone.
  Restos restos;
  restos.Anota(salida);
  restos.Anota(primera);
  std::string lengua = idioma;
  resultado = "*";
  // Every report that goes into the file is made without its stamps and
  // signature; they go on the file once it is whole.
  AcabadoInforme acabado;
  std::string hecho;  // the file that holds the report as it stands
  const auto acaba = [&] {
    FirmaInforme certificado;
    acabado.Aplica(hecho, password, firma ? &certificado : nullptr);
    if (firma) firma->Anota(certificado);
  };
  for (int pasada = 0; pasada < 2; ++pasada) {
    const std::size_t partes = acabado.Partes();
    std::vector<std::string> secuencias;
    if (n.HayXdatos) {
      const TStringList filas = n.LeeTabla(
          "select SECUENCIA from XDATOS where SID=:SID and FECHA=:FECHA and BAJA=" + n.T3000, '|',
          {Param("SID", sid), Param("FECHA", fecha)});
      RegLOG().Registra(filas.Text());
      secuencias = filas.Lines();
      std::sort(secuencias.begin(), secuencias.end());
    }
    if (secuencias.empty()) {
      RegLOG().Registra("entra con Idioma: " + lengua);
      PdfInforme(n, sid, fecha, modo, 0, conLogo, lengua, fichero, completos, usuario, imprime, hojaFondo,
                 password, otrasFechas, resultado, pendientes, &acabado);
      if (resultado == "*") hecho = acabado.Fichero();
    } else {
      PorSecuencias(n, sid, fecha, modo, conLogo, lengua, fichero, completos, usuario, imprime, hojaFondo,
                    password, otrasFechas, secuencias, resultado, pendientes, acabado);
      hecho = salida;
    }
    if (resultado != "*") {
      acabado.Olvida(partes);
      if (pasada == 1 && files::FileExists(primera)) {
        // The second language could not be made: the first one is the report.
        if (!files::RenameFile(primera, salida)) throw Exception("No se pudo renombrar " + primera);
        resultado = "*";
        hecho = salida;
        acaba();
      }
      restos.Olvida();
      return;
    }
    if (pasada == 1) {
      // The two languages in one file, whatever the second pass's script left.
      UnePDF({{primera, password}, {salida, password}}, salida, password);
      files::DeleteFile(primera);
      hecho = salida;
      break;
    }
    if (LeeIdioma(n) != "*") break;
    lengua = n.Idioma.empty() ? "INGLES" : "-";
    acabado.Cuenta();
    if (!files::RenameFile(salida, primera)) throw Exception("No se pudo renombrar " + salida);
  }
  acaba();
  restos.Olvida();
}

void PdfInforme(TNucleus& n, std::int64_t sid, int fecha, char modo, int secuencia, bool conLogo,
                const std::string& idioma, const std::string& fichero, const std::string& completos,
                const std::string& usuario, bool imprime, const std::string& hojaFondo, const std::string& password,
                const std::string& otrasFechas, std::string& resultado, TImpresionesPendientes* pendientes,
                AcabadoInforme* acabado) {
  resultado = "*";
  const std::string ssid = IntToStr(sid), sfecha = IntToStr(fecha);
  const bool cargado = secuencia < 1 ? n.CargaAnalisis(ssid, sfecha) : n.CargaAnalisisSecuencia(ssid, sfecha, secuencia);
  if (!cargado) {
    RegLOG().Registra("No cargamos");
    throw EAvisoInforme(Format("Análisis <%d> - <%s> no encontrado"_w, static_cast<long long>(sid),
                                 FechaToStr(fecha)));
  }
  if (!idioma.empty()) n.Idioma = idioma;

  DatosInforme d(n);
  d.SID = sid;
  d.Fecha = fecha;
  d.Modo = modo;
  d.Secuencia = secuencia;
  d.ConLogo = conLogo;
  d.Idioma = idioma;
  d.Fichero = fichero;
  d.Completos = completos;
  d.Usuario = usuario;
  d.ImprimePDF = imprime;
  d.HojaFondo = hojaFondo;
  d.Password = password;
  d.OtrasFechas = otrasFechas;
  d.Acabado = acabado;
  IniciaDatos(d);
  MiraAcreditante(d);
  resultado = MiraCompleto(d);
  if (resultado != "*") return;

  d.Imprime = std::make_unique<TDMImprime>(n);
  d.Html = NuevoHtml(n);
  d.Pdf = std::make_unique<TPdfBox>();
  d.Pdf->PageHeight = 2970;
  d.Pdf->PageWidth = 2100;
  RegLOG().Registra("Analisis (x) " + ssid + " - " + sfecha);
  MiraFondo(d);
  RegLOG().Registra("mira pfx");
  MiraPFX(d);
  RegLOG().Registra("Bloqueo seccion" + d.BloqueoSeccion);
  MiraDestinos(d, d.Imprime->Encargo);
  d.Imprime->Encargo.Ingles = false;
  d.Imprime->Encargo.NoImprimir.SetText(NoImprimir(n));
  RegLOG().Registra("genera: " + ssid + ":" + sfecha + ":" + completos);
  d.Imprime->Encargo.SeccionesBloqueadas = d.BloqueoSeccion;
  d.Imprime->GeneraHTML(false, modo == 'E', false, completos == "P", true);
  d.HayPatologicos = d.Imprime->Lineas.HayPatologicos;
  d.ConCheck = d.Imprime->Salida.ConCheck;
  RegLOG().Registra("generado: " + ssid + ":" + sfecha);
  d.ClavesImpresas = d.Imprime->Impresas.ClavesImpresas;
  MiraListado(d);
  MiraHayInforme(d);

  const std::string nombre = StringReplace(fichero, "?", d.HayPatologicos ? "r" : "", rfReplaceAll);
  d.FicheroPDF = PoneNombreFichero(nombre);
  RegLOG().Registra(" -> " + nombre + " -> " + d.FicheroPDF);
  // A report that fails after its file was begun leaves no file behind.
  Restos restos;
  restos.Anota(d.FicheroPDF);
  IniPDF(d, d.FicheroPDF);
  AjustaIdioma(d);
  if (n.Adatos) {
    n.Adatos->SID = ssid;
    n.Adatos->FECHA = sfecha;
  }
  AjustaLogo(d);
  if (modo == 'G')
    GeneraGrafico(d);
  else
    CreaPDF(d);
  d.PaginasPropias = d.Pdf->PageNumber();
  d.Pdf->EndDoc();
  CargaListado(d);
  d.Listado.reset();
  if (!d.Registrado) {
    RegLOG().Registra("Actualiza Impreso 3");
    AnotaImpresion(d);
  }
  if (d.Html->Fondo) {
    d.Html->Fondo = nullptr;
    d.HtmlFondo.reset();
    d.ImprimeFondo.reset();
  }
  d.Pdf.reset();
  d.Html.reset();
  CalculaCheck(d);
  if (acabado) acabado->Anota(d);
  else AjustaCertificado(d);
  // The prints are recorded once the file is complete (or once the file it
  // goes into is).
  if (pendientes) pendientes->Anota(d.Usuario, d.Impresiones);
  else RegistraImpresiones(d);
  d.Imprime.reset();
  restos.Olvida();
}

void TFirmaPendiente::Firma(const std::string& fichero) const { FirmaFichero(fichero, firma_); }
