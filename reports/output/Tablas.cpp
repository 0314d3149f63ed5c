// Result tables and the per-line output of the driver, the evolution table of
// earlier results, and the line lookup.
#include "foundation/Fechas.h"
#include "foundation/FormatoImpresion.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"

namespace {

bool SinCabecera(const std::string& hdr) { return !hdr.empty() && hdr[0] == 'N'; }

}  // namespace

void TDMImprime::Busca(const std::string& key) {
  ItemActual = nullptr;
  if (key.empty()) {
    if (Posicion >= 1 && Posicion <= Total && Posicion <= static_cast<int>(Orden.size()))
      ItemActual = Orden[static_cast<std::size_t>(Posicion) - 1].second;
    return;
  }
  for (const auto& [clave, it] : Orden)
    if (AnsiSameText(clave, key)) {
      ItemActual = it;
      return;
    }
}

void TDMImprime::AbreTabla() {
  if (AnchoTabla > 0) return;
  PARSER.Plantilla().Clear();
  TStringList columnas(Sector.Impresion);
  Tipos::TrimStrings(columnas);
  if (columnas.Count() == 0) columnas = IMP;
  std::string cabecera, fila;
  const int ancho =
      Tipos::HazFormatoImpresion(columnas, &Diccionario, cabecera, fila, BuscaParam("HDRTR"), BuscaParam("HDRTD"));
  AnchoTabla = ancho;
  FilaPlantilla = fila;
  if (ancho <= 0) return;
  const bool sinCabecera = SinCabecera(BuscaParam("HDR"));
  TParserPlantilla& p = PARSER.Plantilla();
  if (sinCabecera) p.Add("<!--ZENTA TABLA CABECERA=\"0\"-->");
  p.Add(BuscaParam("TABLE") + BuscaParam("HDRLINE"));
  if (!sinCabecera) p.Add(cabecera);
  PARSER.Parse();
}

void TDMImprime::CierraTabla() {
  if (AnchoTabla == 0) return;
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  p.Add("</TABLE>");
  if (SinCabecera(BuscaParam("HDR"))) p.Add("<!--ZENTA TABLA CABECERA=\"1\"-->");
  PARSER.Parse();
  AnchoTabla = 0;
}

void TDMImprime::HazTextual(int estado, bool tabular) {
  Busca("");
  tItemPrueba* it = ItemActual;
  if (it == nullptr || it->ModoImpresion == 'X') return;
  ++Escritos;
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  bool envuelve;
  if (estado == 3) {
    envuelve = true;
  } else if (estado == 4) {
    p.Add("<!--ZENTA PAG-->");
    envuelve = false;
  } else {
    envuelve = AnchoTabla == 0 && it->ModoImpresion == 'T' && !tabular;
  }
  if (envuelve) p.Add("<!--ZENTA PARRAFO-->");
  PARSER.Parse();

  if (tabular) AbreTabla();
  TStringList lineas(it->Plantilla);
  const std::string plantilla = BuscaParam("PLANTILLA");
  auto filaComentario = [&]() {
    return Format("<TR><TD COLSPAN=\"%d\">%s</TD></TR>", AnchoTabla, BuscaParam("FMTCOM"));
  };
  if (AnchoTabla > 0 && (it->ModoImpresion == 'C' || it->ModoImpresion == 'N')) {
    if (!plantilla.empty()) {
      lineas.SetText(plantilla);
    } else {
      p.Clear();
      p.Add(FilaPlantilla);
      PARSER.Parse();
      if (it->ConValor && it->Comentarios == 0 && !it->Comentario.empty()) {
        p.Clear();
        p.Add(filaComentario());
        PARSER.Parse();
      }
    }
  } else if (!it->Plantilla.empty() && !plantilla.empty()) {
    lineas.SetText(plantilla);
  }

  if (lineas.Count() > 0) {
    const bool abarca = AnchoTabla > 0 && !StartsText("<TR", UpperCase(Trim(lineas[0])));
    p.Clear();
    if (abarca) p.Add(Format("<TR><TD COLSPAN=\"%d\">", AnchoTabla));
    for (const std::string& l : lineas) p.Add(l);
    PARSER.Parse();
    const bool comentario =
        it->ConValor && it->Comentarios == 0 && !it->Comentario.empty() && it->ModoImpresion == 'T';
    p.Clear();
    if (comentario && AnchoTabla == 0) p.Add(BuscaParam("AUTOCOM"));
    if (abarca) p.Add("</TD></TR>");
    if (comentario && AnchoTabla > 0) p.Add(filaComentario());
    PARSER.Parse();
  }

  if (!tabular || estado == 3 || estado == 4 || estado == 5) CierraTabla();
  if (envuelve) {
    p.Clear();
    p.Add("<!--ZENTA /PARRAFO-->");
    PARSER.Parse();
  }

  Busca("");
  if (ItemActual == nullptr) return;
  switch (ItemActual->Tipo) {
    case 'C': HazCurva(); break;
    case 'G': HazGrafo(); break;
    case 'J': HazGrafoJPG(); break;
    case 'P': HazPlana(); break;
    case 'M':
      switch (StrToIntDef(BuscaParam("ANTIBIOGRAMA"), 0)) {
        case 1: HazMicro1(false); break;
        case 2: HazMicro1(true); break;
        case 3: HazMicro0(false, false); break;
        case 4: HazMicro2(); break;
        case 5: HazMicro0(true, true); break;
        default: HazMicro0(true, false); break;
      }
      break;
    default:
      break;
  }
}

void TDMImprime::AbreEvolucion(bool informeEvolucion) {
  if (AnchoTabla > 0) return;
  const int d0 = Nucleo.Adatos ? StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0) : 0;
  std::string fila = informeEvolucion ? "<TR><TD WIDTH=\"40%\"><B><BIG>" + TituloEvol() + "</BIG></B></TD>"
                                      : "<TR><TD WIDTH=\"40%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>" +
                                            Tipos::TrataHTML(BuscaParam("FECHA")) + "</XX></SMALL></TD>";
  auto celda = [&](int fecha) {
    return "<TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>" + FechaToStrT(&Diccionario, fecha) +
           "</XX></SMALL></TD>";
  };
  fila += celda(d0);
  for (int f : FechasHistorial) {
    if (f > 0)
      fila += celda(f);
    else if (informeEvolucion)
      fila += "<TD WIDTH=\"10%\"></TD>";
  }
  AnchoTabla = 7;
  fila += "</TR>";
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  p.Add("<BR>");
  p.Add("<!--ZENTA PARRAFO-->");
  p.Add("<CENTER>");
  if (!informeEvolucion) p.Add(BuscaParam("TITULO-HISTORIAL"));
  p.Add("<TABLE>");
  p.Add(fila);
  PARSER.Parse();
}

void TDMImprime::HazEvolucion(const std::string& valor, bool informeEvolucion) {
  if (AnchoTabla == 0 || ItemActual == nullptr) return;
  ++Escritos;
  const tItemPrueba& it = *ItemActual;
  const std::string& k = it.Clave;
  std::string primera = "<XT " + k + "-0>" + it.Titulo + "</XT>";
  if (!it.Unidades.empty()) primera += " <XU " + k + "-0>(" + TrataUnidades(it.Unidades) + ")</XU>";
  const int d0 = Nucleo.Adatos ? StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0) : 0;
  std::string fila = "<TR VALIGN=\"TOP\"><TD>" + primera + "</TD><TD ALIGN=\"RIGHT\"><XR " + k +
                     "-0=" + std::to_string(d0) + ">" + Tipos::TrataHTML(MiraIdiomas(valor)) + "</XR></TD>";
  for (int i = 1; i <= 5; ++i) {
    const int di = FechasHistorial[static_cast<std::size_t>(i) - 1];
    if (di > 0) {
      const std::string v = Historico.Values(k + "@" + std::to_string(i));
      if (v.size() < 9)
        fila += "<TD ALIGN=\"RIGHT\"><XR " + k + "-" + std::to_string(i) + "=" + std::to_string(di) + ">" +
                Tipos::TrataHTML(MiraIdiomas(v)) + "</XR></TD>";
      else
        fila += "<TD ALIGN=\"LEFT\"><small>" + Tipos::TrataHTML(MiraIdiomas(v)) + "</small></TD>";
    } else if (informeEvolucion) {
      fila += "<TD></TD>";
    }
  }
  fila += "</TR>";
  FilaPlantilla = fila;
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  p.Add(FilaPlantilla);
  PARSER.Parse();
}

void TDMImprime::CierraEvolucion() {
  if (AnchoTabla == 0) return;
  TParserPlantilla& p = PARSER.Plantilla();
  p.Clear();
  p.Add("</TABLE></CENTER>");
  p.Add("<BR>");
  p.Add("<!--ZENTA /PARRAFO-->");
  PARSER.Parse();
  AnchoTabla = 0;
}
