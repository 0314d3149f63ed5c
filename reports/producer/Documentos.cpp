// Stored documents of the analysis (table DOCUMENTOS): which to append, the
// empty-report test, and appending them to the written report file.
#include <algorithm>
#include <string_view>
#include <tuple>

#include "foundation/DocumentoGuardado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DelimitedText.h"
#include "platform/draw/PdfBox.h"
#include "platform/pdf/PdfToolkit.h"
#include "platform/base/SysUtils.h"
#include "reports/builder/Imprime.h"
#include "reports/producer/PdfInforme.h"
#include "reports/producer/Pasos.h"

namespace producer {

namespace {

// "FECHA in (...)" over the dates of the list, as bound parameters.
std::string FechasEn(const std::string& fechas, Parametros& p) {
  // Parameters are named after the size of p, so p must belong to the same query. With SID already
  // in it, two dates give "FECHA in (:F1,:F2)".
  std::string in;
  for (const std::string& f : SplitDelimitedText(fechas, ',')) {
    const int fecha = StrToIntDef(Trim(f), 0);
    // Skips the empty piece after a closing comma and anything that is not a number.
    if (fecha == 0) continue;
    const std::string name = "F" + IntToStr(static_cast<std::int64_t>(p.size()));
    in += (in.empty() ? ":" : ",:") + name;
    p.push_back(Param(name, fecha));
  }
  // An empty "in ()" is not valid SQL, so a list without dates becomes a condition that still
  // parses.
  return in.empty() ? "FECHA is null" : "FECHA in (" + in + ")";
}

// Splits at the first "@"; a key without one is all test, with an empty sample.
void PartesClave(const std::string& clave, std::string& prueba, std::string& muestra) {
  const std::size_t at = clave.find('@');
  prueba = clave.substr(0, at);
  muestra = at == std::string::npos ? std::string() : clave.substr(at + 1);
}

}  // namespace

// Joins the sources in order and writes the result with the user password. All sources are loaded
// before the file is saved, so the output may be one of them, as CargaListado does. The bytes are
// only pointed at and must outlive the call.
void UnePDF(const std::vector<PiezaPDF>& fuentes, const std::string& salida, const std::string& password) {
  if (fuentes.empty()) return;
  TPdfToolkit kit;
  kit.SetPageSize("A4");
  auto carga = [&kit](const PiezaPDF& p) {
    return p.bytes ? kit.LoadFromString(*p.bytes, p.password) : kit.LoadFromFile(p.fichero, p.password);
  };
  const int primero = carga(fuentes[0]);
  for (std::size_t i = 1; i < fuentes.size(); ++i) {
    const int otro = carga(fuentes[i]);
    // Merging adds to the selected document, so the first one is selected again after each load.
    kit.SelectDocument(primero);
    kit.MergeDocument(otro);
  }
  kit.SelectDocument(primero);
  kit.CompressContent();
  kit.EncryptWithUserPassword(password);
  kit.SaveToFile(salida);
}

// Leaves in d.Listado the documents whose result has an accepted status. The list exists after
// every call, and is empty when the analysis is blocked or a query fails.
void MiraListado(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  RegLOG().Registra("DOC: " + n.Seldocumento);
  d.Listado = std::make_unique<TStringList>();
  try {
    if (n.Bloqueado) return;
    Parametros p{Param("SID", d.SID)};
    const std::string fechas = d.OtrasFechas.empty() ? IntToStr(d.Fecha) : d.ListaFechas;
    const std::string en = FechasEn(fechas, p);
    TStringList filas = n.LeeBase("select PRUEBA,FECHA,SID from DOCUMENTOS where SID=:SID" + n.Seldocumento +
                                      " and PRUEBA<>'-' and " + en,
                                  true, true, p);
    TStringList quedan;
    for (const std::string& fila : filas) {
      std::string prueba, muestra;
      PartesClave(Tipos::ExtraeCampo(fila, 1, '|'), prueba, muestra);
      const std::string estado = UpperCase(Trim(n.LeeDato(
          n.ConFilasVivas("select STATUS from AVALOR where SID=:SID and FECHA=:FECHA and PRUEBA=:PRUEBA and "
                          "MUESTRA=:MUESTRA"),
          {Param("SID", d.SID), Param("FECHA", d.Fecha), Param("PRUEBA", prueba),
           Param("MUESTRA", EsMuestra(n, muestra))})));
      // A result that is not found gives an empty status and its document is left out; the size
      // test also guards the read of the first letter.
      if (estado.size() == 1 && std::string_view("GHIJVWY").find(estado[0]) != std::string_view::npos)
        quedan.Add(fila);
    }
    *d.Listado = quedan;
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error en documentos: ") + e.what());
    d.Listado->Clear();
  }
}

// Recognises an empty report by the text that HazPieG writes. It must run after MiraListado,
// because stored documents keep a report from counting as empty.
void MiraHayInforme(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  d.NadaQueInformar = false;
  d.InformeVacio = false;
  const bool nada = d.Imprime->GetHTML().find("¡Nada que informar!"_w) != std::string::npos;
  if (nada && (!d.Listado || d.Listado->Empty())) {
    RegLOG().Registra("Nada que informar!");
    bool pendiente = false;
    try {
      pendiente = !n.LeeDato(n.ConFilasVivas("select SID from GENVALOR where SID=:SID" + n.Seldocumento +
                                             " and FECHA=:FECHA and ESTADO=1"),
                             {Param("SID", d.SID), Param("FECHA", d.Fecha)})
                       .empty();
    } catch (const std::exception& e) {
      // After a failed query pendiente stays false, so the report counts as empty.
      RegLOG().Registra(std::string("genvalor: ") + e.what());
    }
    d.InformeVacio = !pendiente;
  }
  // Set even when there are documents: CargaListado then lets the first one replace the report.
  d.NadaQueInformar = nada;
}

void CargaListado(DatosInforme& d) {
  if (!d.Listado || d.Listado->Empty()) return;
  TNucleus& n = d.Nucleo;
  RegLOG().Registra("Doc: " + n.Seldocumento);
  Parametros p{Param("SID", d.SID)};
  const std::string en = FechasEn(d.ListaFechas, p);
  const TStringList filas = n.LeeTabla(n.ConFilasVivas("select PRUEBA,FECHA from DOCUMENTOS where SID=:SID" +
                                                       n.Seldocumento + " and PRUEBA<>'-' and " + en),
                                       '|', p);
  struct Fila {
    int posicion;
    std::string prueba;
    int fecha;
  };
  std::vector<Fila> orden;
  for (const std::string& f : filas) {
    const std::string prueba = Tipos::ExtraeCampo(f, 1, '|');
    // A negative position becomes 0, so such tests sort to the front, ordered among themselves by
    // name and date.
    orden.push_back({std::max(0, n.BuscaPrueba(prueba)), prueba, StrToIntDef(Tipos::ExtraeCampo(f, 2, '|'), 0)});
  }
  std::stable_sort(orden.begin(), orden.end(), [](const Fila& a, const Fila& b) {
    return std::tie(a.posicion, a.prueba, a.fecha) < std::tie(b.posicion, b.prueba, b.fecha);
  });
  const std::string fichero = d.Pdf ? d.Pdf->FileName : d.FicheroPDF;
  for (const Fila& f : orden) {
    const std::string datos = PasaPDF64(n.LeeBinario(
        n.ConFilasVivas("select DATOS from DOCUMENTOS where SID=:SID and FECHA=:FECHA and PRUEBA=:PRUEBA and "
                        "PRUEBA<>'-'"),
        {Param("SID", d.SID), Param("FECHA", f.fecha), Param("PRUEBA", f.prueba)}));
    try {
      if (d.NadaQueInformar) {
        // The first document stands in place of a report with nothing to report.
        UnePDF({{"", "", &datos}}, fichero, d.Password);
        d.NadaQueInformar = false;
        // None of the PDF writer's pages are left in the file. With the flag above cleared, the
        // next document is appended instead of replacing this one.
        d.PaginasPropias = 0;
      } else {
        // The report file is already encrypted, so the password is needed to read it as well as to
        // write it again.
        UnePDF({{fichero, d.Password}, {"", "", &datos}}, fichero, d.Password);
      }
    } catch (const std::exception& e) {
      RegLOG().Registra("Documento " + f.prueba + " " + IntToStr(f.fecha) + ": " + e.what());
      // The cause stays in the log and the user gets a readable message. The loop ends here, with
      // the documents before this one already in the file.
      throw EAvisoInforme("El documento " + f.prueba + " del análisis no es un PDF válido: "_w +
                          "avise al laboratorio."_w);
    }
  }
}

}  // namespace producer
