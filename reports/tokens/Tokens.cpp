// The bracket tokens of the report templates: labels and jumps, analysis and
// patient tokens, report-state tokens and the fields of the current report
// line. Values are escaped and wrapped in marker tags that say where they
// came from.
#include <algorithm>

#include "foundation/text/Escapado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/results/Conclusion.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"
#include "reports/tokens/Formulas.h"
#include "reports/tokens/Textos.h"

namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }

std::string Sello(TDateTime t, const char* formato) { return FormatDateTime(formato, t); }

// The picture token "$NAME:scale": the trimmed name and the scale (0 when
// it is not a number).
std::pair<std::string, int> Anagrama(const std::string& t) {
  // Drops the "$": "$ENAC:100" gives ENAC and 100, and "$ENAC" gives ENAC and 0.
  const std::string resto = t.substr(1);
  const std::size_t dos = resto.find(':');
  const std::string nombre = Trim(resto.substr(0, dos));
  const int escala = dos == std::string::npos ? 0 : StrToIntDef(Trim(resto.substr(dos + 1)), 0);
  return {nombre, escala};
}

}  // namespace

// Builds a line from the catalogue for a test that has no report line, so that "CODE:UNIDADES" and
// similar fields can still be answered. The object is owned by temporal_, and HazToken releases it
// before it ends; a new call destroys the previous line, so no pointer to it may be kept.
tItemPrueba* TDMImprime::LineaTemporal(const std::string& code) {
  const FichaPrueba f = LeeFicha(code);
  temporal_ = std::make_unique<tItemPrueba>();
  tItemPrueba& it = *temporal_;
  it.Clave = it.Titulo = code;
  it.Tipo = 'X';
  it.ConValor = true;
  it.Informado = false;
  if (f.Existe) {
    // Group first, then order within the group: group 3 and order 15 give 600015. Groups stay
    // apart as long as ORDEN is below 200000.
    it.Orden = f.GRUPO * 200000.0 + f.ORDEN;
    it.Unidades = Trim(f.UNIDADES);
    it.UI = Trim(f.UI);
    it.FactorUI = f.FACTORUI;
    it.DecimalesUI = f.DECIMALESUI;
    it.Acreditada = f.ConAcreditada ? f.ACREDITADA : "";
    if (AnsiSameText(it.Acreditada, "ACREDITADA")) it.Acreditada.clear();
    const std::string& enac = AjustesProceso.ENACcentro;
    // With an accrediting centre configured, the mark survives only if the line's Centro or QMOD
    // is that centre.
    if (!Trim(enac).empty() && it.Centro != enac && it.QMOD != enac) it.Acreditada.clear();
    if (Nucleo.ACREDITADA.empty()) it.Acreditada.clear();
    it.Items = f.ITEMS;
    it.Asociada = f.ASOCIADA;
    it.Plantilla = f.IMPRESION;
    // "2" is given only when the test has no template and its IMPRESO is not "1"; any other
    // combination gives "1".
    it.Impreso = it.Plantilla.empty() && f.IMPRESO != "1" ? "2" : "1";
  }
  return &it;
}

// Replaces the token, given without its brackets, by its answer. The first character is tried
// first, then the fixed names, and what remains is read as a field of a report line. The branches
// fill r, while crudo says that r is already markup and origen names the marker tag; the steps at
// the end apply both. Branches that return early skip those steps and set token themselves.
void TDMImprime::HazToken(TParser&, std::string& token) {
  if (token.empty()) return;
  // Names are compared in upper case, but the graphic tokens and the echo of an unknown token need
  // the text as it was written.
  const std::string dado = token;
  const std::string t = UpperCase(token);
  bool crudo = false;
  std::string origen;
  std::string r;

  // "[<]" and "[>]" are how a template prints these two characters literally.
  if (t == "<" || t == ">") {
    token = t == "<" ? "&lt;" : "&gt;";
    return;
  }
  switch (t[0]) {
    case '#':
      // A label is only the target of a jump and prints nothing.
      token.clear();
      return;
    case '!': {
      const std::string label = Trim(t.substr(1));
      token.clear();
      // The counter is shared with the conditional jump: the 300th jump is still made, and after
      // it the token prints nothing and the text goes on. Without the limit, a template that jumps
      // backwards would never end.
      if (!label.empty() && Cursor.Saltos <= 299) {
        token = "<!--#" + label + "!-->";
        Salida.PARSER.Salta("#" + label);
        ++Cursor.Saltos;
      }
      return;
    }
    case '$': {
      const auto [nombre, escala] = Anagrama(t);
      token = HazAnagrama(nombre, escala);
      return;
    }
    case '=':
      token = formulas::Formula(Textos, Salida, Lineas, t);
      return;
    case '?':
      token = formulas::SaltoCondicional(Nucleo, Textos, Salida, Cursor, Lineas, t);
      return;
    default:
      break;
  }

  // Only CBID takes an argument after a blank, so only it is compared by its first word; the other
  // names must match the whole token.
  const std::string primera = t.substr(0, t.find(' '));
  const TPaciente* p = Nucleo.Paciente.get();
  const Tadatos* a = Nucleo.Adatos.get();
  bool nombrado = true;
  if (primera == "CBID") {
    const std::string nombre = Trim(t.substr(4));
    std::string v = nombre.empty() ? "" : Nucleo.DevuelveToken(LowerCase(nombre.substr(0, nombre.find(' '))));
    if (v == std::string(1, '\0')) v.clear();  // not a report variable
    // Compared as text: an empty value or a single blank is not above " ", so no barcode picture
    // is written for it.
    if (v > " ") {
      crudo = true;
      r = HazCBID(v);
    } else {
      r = v;
    }
  } else if (t.size() == 8 && t.rfind("AUXCODE", 0) == 0) {
    // "AUXCODE3" reads Variables[83]. With something other than a digit at the end, the name
    // itself is printed.
    token = Digito(t[7]) ? Nucleo.Variables[static_cast<std::size_t>(80 + (t[7] - '0'))] : t;
    return;
  } else if (t == "VERSION") {
    token = std::to_string(estado_informe::Version(Nucleo));
    return;
  } else if (t == "MCT") {
    crudo = true;
    r = estado_informe::HazMCT(Nucleo);
  } else if (t == "INCOMPLETO") {
    crudo = true;
    r = HazIncompleto();
  } else if (t == "FECHA_TUBO" || t == "HORA_TUBO") {
    crudo = true;
    const bool fecha = t[0] == 'F';
    // When no reception time is found, the registration time is printed instead, and nothing at
    // all if that is unknown too.
    const TDateTime recibido = a ? estado_informe::RecibidoTubo(Nucleo) : 0;
    if (recibido != 0)
      r = fecha ? FechaToStrT(&Textos.Diccionario, InstanteToFecha(recibido)) : HoraToStr(InstanteToHora(recibido));
    else if (const int v = FechaInicial(fecha); v >= 0)
      r = fecha ? FechaToStrT(&Textos.Diccionario, v) : HoraToStr(v);
  } else if (t == "FECHA_FINAL" || t == "HORA_FINAL" || t == "FECHA_INICIAL" || t == "HORA_INICIAL" ||
             t == "FECHA_INFORME" || t == "HORA_INFORME") {
    crudo = true;
    const bool fecha = t[0] == 'F';
    const std::string cual = t.substr(t.find('_') + 1);
    const int v = cual == "FINAL" ? FechaFinal(fecha) : cual == "INICIAL" ? FechaInicial(fecha) : FechaInforme(fecha);
    // A negative value means that the time is unknown and prints nothing.
    r = v < 0 ? "" : fecha ? FechaToStrT(&Textos.Diccionario, v) : HoraToStr(v);
  } else if (t.rfind("GRAFICO", 0) == 0) {
    // The numbered names are tested before the plain one, because each of them also begins with
    // "GRAFICO".
    crudo = true;
    if (t.rfind("GRAFICO2", 0) == 0)
      r = HazGraficoEspecial2(dado);
    else if (t.rfind("GRAFICO3", 0) == 0)
      r = HazGraficoEspecial3(dado);
    else if (t.rfind("GRAFICO4", 0) == 0)
      r = HazGraficoEspecial4(dado);
    else
      r = HazGraficoEspecial(dado);
  } else if (t == "HAZ@CONCLUSION") {
    // The conclusions are report markup by design (stored rule texts, a
    // header that starts with "<br>"); the values they quote are escaped
    // where they are put in.
    crudo = true;
    r = ConclusionToken(Nucleo);
  } else if (t == "COMENTARIO_PACIENTE" || t == "COMENTARIO_PACIENTE.PRE") {
    crudo = true;
    origen = "XP COMENTARIO";
    // The plain name has 19 characters, so a longer one is the ".PRE" form.
    r = p ? HazComentario(p->compac, t.size() > 19) : "";
  } else if (t == "COMENTARIO_ANALISIS" || t == "COMENTARIO_ANALISIS.PRE") {
    crudo = true;
    origen = "XA COMENTARIO";
    r = a ? HazComentario(a->comana, t.size() > 19) : "";
  } else if (t == "FIRMA_NOMBRE") {
    crudo = true;
    // An origin without a blank is used whole for both the opening and the closing tag.
    origen = "XZ";
    r = HazFirma('N');
  } else if (t == "FIRMA_INICIALES") {
    crudo = true;
    origen = "xz";
    r = HazFirma('I');
  } else if (t == "FIRMA_RUBRICA") {
    crudo = true;
    r = HazFirma('R');
  } else if (t == "EXTERNO") {
    crudo = true;
    r = HazExterno();
  } else if (t == "LABORATORIO") {
    r = Nucleo.Labo_Nombre;
  } else if (t == "CIF" || t == "DIRECCION" || t == "TELEFONOS" || t == "FAX" || t == "MAIL") {
    // These names are known but have no value here, so they print as a blank cell; without this
    // branch they would be taken for line fields and echoed in brackets.
    r.clear();
  } else if (t == "ANAGRAMA") {
    crudo = true;  // the data core holds no logo picture
  } else if (t == "NOMBRE") {
    origen = "XP NOMBRE";
    r = p ? p->nombre : "";
  } else if (t == "APELLIDOS") {
    origen = "XP APELLIDOS";
    r = p ? p->ape1 + " " + p->ape2 : "";
  } else if (t == "APELLIDO1") {
    origen = "XP APE1";
    r = p ? p->ape1 : "";
  } else if (t == "APELLIDO2") {
    origen = "XP APE2";
    r = p ? p->ape2 : "";
  } else if (t == "HISTORIA") {
    origen = "XP PID";
    r = a ? a->pid : "";
    // Each prefix of the comma list is tried once, in list order, on what the earlier ones left:
    // with "A,B" the number "AB12" becomes "12". The first empty entry ends the list.
    for (int i = 1;; ++i) {
      const std::string pre = Tipos::ExtraeCampo(Nucleo.QUITARPREFIJOS, i, ',');
      if (pre.empty()) break;
      if (r.rfind(pre, 0) == 0) r.erase(0, pre.size());
    }
  } else if (t == "SEXO") {
    // A missing patient or an empty sex is handled as "X", in the marker as well as in the text.
    const std::string s = p && !p->sexo.empty() ? p->sexo : "X";
    origen = "XP SEXO=" + s;
    r = Tipos::SexoToStrT(&Textos.Diccionario, s);
  } else if (t == "NACIMIENTO") {
    const int f = p ? StrToIntDef(Trim(p->fnac), 0) : 0;
    // The marker keeps the date as a plain number, while the visible text depends on the report's
    // dictionary.
    origen = "XP FNAC=" + std::to_string(f);
    r = FechaToStrT(&Textos.Diccionario, f);
  } else if (t == "EDAD") {
    const std::string e = p ? p->Edad : "";
    origen = "XP EDAD=" + e;
    r = EdadToStrT(&Textos.Diccionario, e);
  } else if (t.size() == 6 && t.rfind("EXTRA", 0) == 0) {
    RegLOG().Registra("es extra: " + t);
    if (Digito(t[5]) && p) {
      r = p->extras[static_cast<std::size_t>(t[5] - '0')];
      // The value is the patient's own text (identity numbers, telephones,
      // notes): the log gets its length, never the text itself.
      RegLOG().Registra("resultado (" + IntToStr(static_cast<int>(r.size())) + " caracteres)");
    } else {
      r = t;
    }
  } else if (t == "ANALISIS") {
    origen = "XA SID=" + (a ? a->SID : "");
    r = a ? a->SID : "";
  } else if (t == "FECHA") {
    origen = "XA FECHA=" + (a ? a->FECHA : "");
    r = FechaToStrT(&Textos.Diccionario, a ? StrToIntDef(Trim(a->FECHA), 0) : 0);
  } else if (t == "ACREDITANTE") {
    crudo = true;
    // The accreditation footer appears only if the report has accredited lines. Its text is the
    // second "|" field of the ACREDITADA parameter, or of the default when that field is empty.
    if (Lineas.HayAcreditadas) {
      r = Tipos::ExtraeCampo(Textos.BuscaParam("ACREDITADA"), 2, '|');
      if (r.empty()) r = Tipos::ExtraeCampo(AcreditacionDefecto(), 2, '|');
      // A picture token inside the footer ("[$ENAC:100]") is answered here.
      const std::size_t abre = r.find("[$") != std::string::npos ? r.find('[') : std::string::npos;
      // Without a picture token abre is npos, and cierra becomes npos as well, so the footer stays
      // as it is.
      const std::size_t cierra = abre == std::string::npos ? abre : r.find(']', abre);
      if (cierra != std::string::npos) {
        const std::string entero = r.substr(abre, cierra - abre + 1);
        std::string respuesta = r.substr(abre + 1, cierra - abre - 1);
        // The text between the brackets goes through this same method and comes back as its
        // answer, which then replaces the token together with its brackets.
        HazToken(Salida.PARSER, respuesta);
        r.replace(r.find(entero), entero.size(), respuesta);
      }
    }
  } else if (t == "FEXTRACCION") {
    // Without an extraction date the date of the analysis is used.
    const int f = a ? (a->FEXTRACCION != 0 ? a->FEXTRACCION : StrToIntDef(Trim(a->FECHA), 0)) : 0;
    r = FechaToStrT(&Textos.Diccionario, f);
  } else if ((t.size() == 5 || t.size() == 6) && t.rfind("DEMO", 0) == 0 && Digito(t[4])) {
    int n = -1;
    // DEMO0 to DEMO19 are accepted. "DEMO20", "DEMO1X" or a missing analysis print the name
    // itself.
    if (!TryStrToInt(t.substr(4), n) || n > 19 || n < 0 || a == nullptr) {
      r = t;
    } else {
      origen = "XA " + t;
      // Requesting centres fill the demographic columns: the text goes
      // into the marker tag escaped, so it cannot end the tag or add markup.
      if (!a->demo[static_cast<std::size_t>(n)].empty())
        origen += "=" + escapa::Marca(a->demo[static_cast<std::size_t>(n)]);
      // The visible text comes from demos, while the marker carries the code from demo.
      r = a->demos[static_cast<std::size_t>(n)];
    }
  } else if (t.size() == 7 && t.rfind("POLIZA", 0) == 0 && Digito(t[6])) {
    origen = "XA " + t;
    r = a ? a->F[static_cast<std::size_t>(t[6] - '0')] : "";
  } else if (t == "PROVISIONAL") {
    crudo = true;
    if (Lineas.HayProvisionales) r = Textos.Defectos.Values("PROVISIONAL");
  } else if (t == "FECHA_PRIMERA" || t == "HORA_PRIMERA") {
    crudo = true;
    // Before the first print there is no such instant, and the token prints nothing.
    if (Impresas.PrimeraImpresion > 0)
      r = t[0] == 'F' ? FechaToStrT(&Textos.Diccionario, InstanteToFecha(Impresas.PrimeraImpresion))
                      : HoraToStr(InstanteToHora(Impresas.PrimeraImpresion));
  } else if (t == "FECHA_ACTUAL" || t == "HORA_ACTUAL") {
    crudo = true;
    // Taken from one stored instant and not from the clock, so the date and the time printed
    // belong together.
    r = t[0] == 'F' ? FechaToStrT(&Textos.Diccionario, InstanteToFecha(Impresas.Ahora))
                    : HoraToStr(InstanteToHora(Impresas.Ahora));
  } else if (t == "NINFORME") {
    crudo = true;
    // Impresiones holds the earlier prints, so after two of them this one is number 3.
    r = std::to_string(Impresas.Impresiones + 1);
  } else if (t == "PRUEBASELIMINADAS") {
    crudo = true;
    r = Impresas.Eliminadas;
  } else if (t == "MODO_INFORME") {
    // The mode texts come from the report's parameters; a mode without a text prints the token's
    // own name.
    switch (Lineas.Modo) {
      case 'C':
        r = Textos.BuscaParam("COMPLETO");
        break;
      case 'D':
        r = Textos.BuscaParam("DEFINITIVO");
        break;
      case 'P':
        r = Textos.BuscaParam("PARCIAL");
        break;
      case 'R':
        r = Textos.BuscaParam("COPIA");
        break;
      default: r = t;
    }
    if (AjustesProceso.FechaVal > 0 && a && StrToIntDef(Trim(a->FECHA), 0) >= AjustesProceso.FechaVal && a->Validador.empty())
      r += "Informe Previo";
  } else {
    nombrado = false;
  }

  if (!nombrado) {
    // A field of a report line.
    std::string campo = t;
    // Three forms arrive here: "CAMPO" reads the line at the current position, "CODE:CAMPO" the
    // line of that test, and ":CAMPO" the line of the test associated with the current one.
    const std::size_t dos = t.find(':');
    if (dos == 0) {
      campo = t.substr(1);
      Busca("");
      if (Lineas.ItemActual != nullptr) {
        const std::string asociada = Lineas.ItemActual->Asociada;
        // Cleared before the second search, so that a line without an associated test leaves the
        // field empty and does not print its own data.
        Lineas.ItemActual = nullptr;
        if (!asociada.empty()) Busca(asociada);
      }
    } else if (dos != std::string::npos) {
      const std::string code = t.substr(0, dos);
      campo = t.substr(dos + 1);
      Busca(code);
      // A test without a report line still answers from the catalogue through a line that lives
      // only for this token.
      if (Lineas.ItemActual == nullptr) Lineas.ItemActual = LineaTemporal(code);
    } else {
      Busca("");
    }
    tItemPrueba* it = Lineas.ItemActual;
    // The field branches deliver finished markup, so the last step must not escape them again, and
    // an empty field stays empty instead of becoming a blank cell.
    crudo = true;
    // The marker of a result carries its validation time, but only when there is a value.
    const std::string sello = it && it->ConValor ? "=" + Sello(it->FHVAL, "yyyymmddhhnnss") : "";
    if (campo == "DESCRIPCION") {
      if (it) {
        origen = "XT " + it->Clave;
        r = HazTitulo(it->Titulo);
        if (!it->Subtitulo.empty()) {
          const std::string fmt = Textos.BuscaParam("FMTSUB");
          std::string sub;
          bool hecho = false;
          if (!fmt.empty()) {
            try {
              // FMTSUB is text from the parameters and may be no valid format. The error is caught
              // and hecho stays false, so the default layout is used instead.
              sub = Format(fmt, it->Subtitulo);
              hecho = true;
            } catch (const EConvertError&) {
            }
          }
          if (!hecho) sub = "<BR>&nbsp;&nbsp;&nbsp;" + Format("<FONT SIZE=-1><I>(%s)</I></FONT>", it->Subtitulo);
          r += sub;
        }
      }
    } else if (campo == "TITULO") {
      if (it) {
        origen = "XT " + it->Clave;
        r = it->Titulo;
      }
    } else if (campo == "SUBTITULO") {
      if (it && !it->Subtitulo.empty()) {
        origen = "xt " + it->Clave;
        std::string fmt = Textos.BuscaParam("FMTSUB");
        // Here the subtitle stands alone, so the line break that FMTSUB may begin with is removed;
        // it only makes sense after a title.
        if (StartsText("<BR>", fmt)) fmt.erase(0, 4);
        bool hecho = false;
        if (!fmt.empty()) {
          try {
            r = Format(fmt, it->Subtitulo);
            hecho = true;
          } catch (const EConvertError&) {
          }
        }
        if (!hecho) r = Format("<FONT SIZE=-1><I>(%s)</I></FONT>", it->Subtitulo);
      }
    } else if (campo == "MUESTRA" || campo == "SUBMUESTRA") {
      if (it && !it->Muestra.empty()) {
        origen = "xm " + it->Clave;
        // The sample is itself looked up as a catalogue entry. MUESTRA takes the first "|" field
        // of its title, then its description, then the bare code; SUBMUESTRA has only the second
        // field.
        const FichaPrueba f = LeeFicha(it->Muestra);
        if (f.Existe) {
          if (campo == "MUESTRA") {
            r = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
            if (r.empty()) r = TrataAlfa(f.DESCRIPCION);
            if (r.empty()) r = Tipos::TrataHTML(it->Muestra);
          } else {
            r = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 2, '|'));
          }
        }
      }
    } else if (campo == "BMP") {
      if (it) {
        // "*" means that the previous values have not been loaded yet, so they are fetched only
        // when a picture first needs them.
        if (it->Anterior == "*") CargaAnteriores();
        // A line made for this token alone is no report line: no previous value.
        if (it->Anterior == "*") it->Anterior.clear();
        const std::string fichero = Nucleo.HazGraficoSOL(it->Clave, it->Valor, it->Anterior);
        if (!Trim(fichero).empty()) r = "<img src=\"" + fichero + "\" height=21>";
      }
    } else if (campo == "RESULTADO" || campo == "UI_RESULTADO") {
      if (it) {
        // The upper-case tag marks the ordinary result and the lower-case one the UI result; the
        // other UI fields follow the same pattern.
        origen = (campo[0] == 'U' ? "xr " : "XR ") + it->Clave + sello;
        r = HazResultado(campo[0] == 'U', true);
      }
    } else if (campo == "TIMESTAMP" || campo == "TIMESTAMP2") {
      if (it && it->ConValor)
        r = Sello(it->FHVAL, campo.size() == 9 ? "yyyymmddhhnnss" : "dd-mm-yyyy hh:nn:ss");
    } else if (campo == "UNIDADES" || campo == "UI_UNIDADES") {
      if (it) {
        // Both names begin with "U", so the second letter has to tell UI_UNIDADES from UNIDADES.
        origen = (campo[0] == 'U' && campo[1] == 'I' ? "xu " : "XU ") + it->Clave;
        r = HazUnidades(campo[1] == 'I');
      }
    } else if (campo == "VALREF" || campo == "UI_VALREF") {
      if (it) {
        origen = (campo[0] == 'U' ? "xv " : "XV ") + it->Clave;
        r = HazValRef(campo[0] == 'U');
      }
    } else if (campo == "PATOLOGICO") {
      if (it) {
        origen = "XF " + it->Clave;
        r = HazPatologico();
      }
    } else if (campo == "COMENTARIO" || campo == "COMENTARIO.PRE") {
      if (it) {
        // "COMENTARIO" has 10 characters; anything longer is the ".PRE" form.
        const bool pre = campo.size() > 10;
        origen = (pre ? "xc " : "XC ") + it->Clave + "=" + Sello(it->FHVAL, "yyyymmddhhnnss");
        if (it->ConValor) {
          r = pre ? Tipos::TrataPRE(it->Comentario) : Tipos::TrataHTML(it->Comentario);
          // A count of 0 or below goes down by one each time the comment is printed, while a
          // positive count is left alone.
          if (it->Comentarios < 1) --it->Comentarios;
          MarcaImpresa(it->Clave + "@" + it->Muestra);
        }
      }
    } else if (campo == "CITA" || campo == "ANTICOAGULANTE" || campo == "RANGO-INR" || campo == "DIAGNOSTICO") {
      // These answers are plain text, so they are escaped at the end and an empty one becomes a
      // blank cell.
      crudo = false;
      r = HazSintrom(campo == "CITA" ? 'C' : campo == "ANTICOAGULANTE" ? 'A' : campo == "RANGO-INR" ? 'R' : 'D');
    } else {
      crudo = false;
      // An unknown token is printed back in brackets as it was written, which makes a misspelt
      // name visible in the report.
      r = "[" + dado + "]";
    }
  }

  // Plain text is escaped here, once, and an empty value becomes a non-breaking space so that a
  // table cell keeps its content.
  if (!crudo) {
    r = Tipos::TrataHTML(r);
    if (r.empty()) r = "&nbsp;";
  }
  // The closing tag repeats only the first word of origen: "XP NOMBRE" gives "<XP
  // NOMBRE>...</XP>". An empty answer gets no marker.
  if (!origen.empty() && !r.empty() && r != "&nbsp;")
    r = "<" + origen + ">" + r + "</" + origen.substr(0, origen.find(' ')) + ">";
  if (temporal_) {
    // The current line must let go of the temporary one before it is destroyed, or the next token
    // would read freed memory.
    if (Lineas.ItemActual == temporal_.get()) Lineas.ItemActual = nullptr;
    temporal_.reset();
  }
  token = r;
}

// Besides giving the text, this leaves Lineas.Modo at 'P' when something is pending, so that a
// MODO_INFORME token further on prints the partial mode.
std::string TDMImprime::HazIncompleto() {
  const char anterior = Lineas.Modo;
  Lineas.Modo = estado_informe::HayPendientes(Nucleo) ? 'P' : ' ';
  if (Lineas.Modo == ' ') {
    // Reached only when no ordinary result is pending; GenReciente is read after this call and can
    // still make the report partial.
    HazGenomicas();
    if (Nucleo.GenReciente) Lineas.Modo = 'P';
  }
  if (Lineas.Modo != 'P') {
    // Nothing pending: the report keeps the mode it was made in, so that a
    // later mode token prints that mode and not its own name.
    Lineas.Modo = anterior;
    return "";
  }
  const std::string entrega = Nucleo.FechaEntrega();
  // The expected delivery date is added only when there is one.
  return entrega.empty() ? "Incompleto" : "Incompleto - Previsto " + entrega;
}
