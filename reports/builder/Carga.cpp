// Item loading: which results are printed, the catalogue definition valid on
// the analysis date, print modes, accreditation, earlier prints and the
// report mode.
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "reports/builder/Estados.h"
#include "reports/builder/Imprime.h"

using consulta::Texto;

namespace {

// Reduces the catalogue's IMPRESO text to two cases: a first character of '0' or '2' gives '0',
// which later selects printing by template, and everything else, empty included, gives '1'.
// Loading walks the data core's results, filters them, and builds one line per accepted result
// from the result itself, its catalogue row and, if a report language is set, its language row.
// The first line loaded also gathers the history of earlier prints. Whether each line counts as
// reported flows back to the loop, which settles the report mode from the totals.
char Marca(const std::string& impreso) {
  return !impreso.empty() && (impreso[0] == '0' || impreso[0] == '2') ? '0' : '1';
}

}  // namespace

void TDMImprime::Precarga(bool soloValidadas, bool completo, bool parcial) {
  Impresas.ListaImpresos.Clear();
  int cuenta = 0, informados = 0;
  Lineas.Modo = 'R';
  Lineas.HayProvisionales = false;
  const bool sinProvisional = Nucleo.NOIMPRIMIRPROVISIONAL;
  const int n = static_cast<int>(Nucleo.Resultados.size());
  for (int i = 1; i <= n; ++i) {
    bool toma = Nucleo.SeleccionaValor(i);
    const tResultado& r = Nucleo.Resultados[static_cast<std::size_t>(i) - 1];
    if (soloValidadas) toma = toma && estados::Validado(r.STATUS);
    if (parcial) toma = toma && !estados::Pendiente(r.STATUS);
    if (Encargo.NoImprimir.IndexOf(r.PRUEBA) >= 0) toma = false;
    // This runs before the filter result is used, so even a result left out of the print makes the
    // report 'P'.
    if (!estados::Valor(r.STATUS, sinProvisional)) Lineas.Modo = 'P';
    if (!toma) continue;
    ++cuenta;
    if (estados::Provisional(r.STATUS)) Lineas.HayProvisionales = true;
    Nucleo.SeleccionaValor(i);
    // CargaUna takes no argument: it works on the core's current result, which must be the one
    // just selected.
    if (CargaUna()) ++informados;
  }
  // 'P' takes precedence and is left alone. Otherwise, with 5 lines taken, 0 reported gives 'C', 2
  // reported gives 'D' and 5 reported keeps 'R'; completo forces 'C'.
  if (Lineas.Modo == 'R') {
    if (completo || informados == 0)
      Lineas.Modo = 'C';
    else if (informados < cuenta)
      Lineas.Modo = 'D';
  }
}

// Appends one line for the current result and leaves it as Lineas.ItemActual. Returns whether the
// result was already reported, or false without adding a line when nothing is selected.
bool TDMImprime::CargaUna() {
  tResultado* actual = Nucleo.Actual;
  if (actual == nullptr) return false;
  const int indice = Nucleo.IndiceActual;
  const tResultado& r = *actual;
  const std::string muestra = MuestraDe(r.MUESTRA);
  const std::string clave = muestra.empty() ? r.PRUEBA : r.PRUEBA + "@" + muestra;
  // The printed list names the stored result row: test code "@" stored sample.
  const std::string claveImpresa = r.PRUEBA + "@" + r.MUESTRA;

  // -1 means the print history has not been read yet. The count replaces it, so later lines skip
  // these queries.
  if (Impresas.Impresiones == -1) {
    const ::Parametros analisis = {Param("SID", StrToInt64Def(Nucleo.Adatos->SID, 0)),
                                   Param("FECHA", StrToInt64Def(Nucleo.Adatos->FECHA, 0))};
    Impresas.Impresiones = StrToIntDef(
        Trim(Nucleo.LeeDato("SELECT COUNT(*) FROM LOPD2 WHERE SID=:SID AND FECHA=:FECHA AND MODULO='I'", analisis)), 0);
    Impresas.PrimeraImpresion = 0;
    if (Impresas.Impresiones >= 1) {
      consulta::Prepara(*AuxQry,
                        Nucleo.LimitaFilas("SELECT CUANDO FROM LOPD2 WHERE SID=:SID AND FECHA=:FECHA AND MODULO='I' "
                                           "ORDER BY CUANDO",
                                           1),
                        analisis);
      // Closes AuxQry at the end of the block; the same query object is prepared again just below.
      consulta::Cierra c{*AuxQry};
      AuxQry->Open();
      if (!AuxQry->Eof()) Impresas.PrimeraImpresion = AuxQry->Field(0).AsDateTime();
    }
    Impresas.Ahora = Now();
    Impresas.Eliminadas.clear();
    if (Impresas.Impresiones >= 1) {
      std::vector<std::pair<std::string, std::string>> antes;
      {
        // Rows are collected first and the query closed before the lookups in the core begin.
        consulta::Prepara(*AuxQry,
                          "SELECT PRUEBA, MUESTRA FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA<" + Nucleo.T3000 +
                              " AND STATUS IN ('I','i','H') ORDER BY PRUEBA, MUESTRA",
                          analisis);
        consulta::Cierra c{*AuxQry};
        AuxQry->Open();
        for (; !AuxQry->Eof(); AuxQry->Next())
          antes.emplace_back(Texto(*AuxQry, "PRUEBA"), MuestraDe(Texto(*AuxQry, "MUESTRA")));
      }
      for (const auto& [prueba, m] : antes) {
        // A result printed earlier but no longer among the core's results goes into Eliminadas.
        if (Nucleo.BuscaPrueba(m.empty() ? prueba : prueba + "@" + m) > 0) continue;
        const std::string texto = m.empty() ? prueba : prueba + " (" + m + ")";
        // Whole entries are compared: GLU is listed even after GLUC.
        const std::string entrada = "," + texto + " ";
        if (Impresas.Eliminadas.find(entrada) == std::string::npos) Impresas.Eliminadas += entrada;
      }
      // Each entry brings its own leading comma, so the first becomes a blank: ",GLU ,HDL (S) "
      // ends as " GLU ,HDL (S) ".
      if (!Impresas.Eliminadas.empty() && Impresas.Eliminadas[0] == ',') Impresas.Eliminadas[0] = ' ';
      // The lookups above can move the core's selection, so the result being loaded is selected
      // again.
      Nucleo.SeleccionaValor(indice);
    }
  }

  Lineas.Items.push_back(std::make_unique<tItemPrueba>());
  tItemPrueba& it = *Lineas.Items.back();
  Lineas.ItemActual = &it;
  // These values stand when the test has no catalogue or language row: a factor of 1, two decimals
  // and the test code as title.
  it.FactorUI = it.Factor = 1.0;
  it.DecimalesUI = it.Decimales = 2;
  it.Titulo = r.PRUEBA;
  it.Comentarios = 0;

  const FichaPrueba f = LeeFicha(r.PRUEBA);

  it.Indice = indice;
  it.Clave = clave;
  it.Orden = f.Existe ? f.GRUPO * 200000.0 + f.ORDEN : 0;
  it.Muestra = muestra;
  it.Valor = Trim(r.VALOR);
  it.Tipo = static_cast<char>(UpperCase(std::string(1, r.TIPOBIN))[0]);
  it.Anterior = "*";
  it.Status = r.STATUS;
  it.Grupo = 0;  // the data core keeps no reference group per result
  it.Veces = 0;
  it.Informado = estados::Informado(r.STATUS);
  it.FHVAL = r.FHVAL;
  it.FHINF = r.FHINF;
  it.QVAL = r.QVAL;
  it.QMOD = r.QMOD;
  it.Centro = r.CENTRO;

  const char marca = f.Existe ? Marca(f.IMPRESO) : '1';
  it.ConValor = EsValorInforme(r.STATUS);
  if (!estados::Valor(r.STATUS, Nucleo.NOIMPRIMIRPROVISIONAL)) Lineas.Modo = 'P';
  // "-" marks a result that counts as having a value but whose text is empty. The mode choices
  // below and in the language part compare against it.
  if (it.ConValor && it.Valor.empty()) it.Valor = "-";
  if (!it.ConValor) it.Valor.clear();
  // A template mark gives 'T' whatever the value is; otherwise a "-" value gives 'C' and an
  // ordinary one 'N'.
  it.ModoImpresion = marca == '0' ? 'T' : (it.ConValor && it.Valor == "-" ? 'C' : 'N');

  {
    TStringList lineas(r.COMENTARIO);
    // Lines starting with '*' are kept out of the printed comment. Going backwards keeps the
    // remaining indexes valid while deleting.
    for (std::size_t i = lineas.Count(); i-- > 0;)
      if (!lineas[i].empty() && lineas[i][0] == '*') lineas.Delete(i);
    Tipos::TrimStrings(lineas);
    it.Comentario = TrimRight(lineas.Count() ? lineas.Text() : "");
  }

  bool bloqueado = false;
  if (f.Existe) {
    auto seccion = [&](const std::string& s) { return s == Nucleo.SQLNULO ? std::string() : s; };
    it.Seccion1 = seccion(f.SECCION1);
    it.Seccion2 = seccion(f.SECCION2);
    it.Seccion3 = seccion(f.SECCION3);
    // TITULO holds up to three fields: "Glucosa|basal|suero" gives the title "Glucosa" and the
    // subtitle "basal<br>suero". An empty title falls back to the description, then to the test
    // code.
    it.Titulo = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
    it.Subtitulo = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 2, '|'));
    const std::string tercero = Tipos::ExtraeCampo(f.TITULO, 3, '|');
    if (!tercero.empty()) it.Subtitulo += "<br>" + TrataAlfa(tercero);
    if (it.Titulo.empty()) it.Titulo = TrataAlfa(f.DESCRIPCION);
    if (it.Titulo.empty()) it.Titulo = r.PRUEBA;
    it.Unidades = Trim(f.UNIDADES);
    it.Acreditada = f.ConAcreditada ? f.ACREDITADA : "";
    if (AnsiSameText(it.Acreditada, "ACREDITADA")) it.Acreditada.clear();
    const std::string& enac = AjustesProceso.ENACcentro;
    // When an accredited centre is configured, the mark survives only if the result's centre or
    // its QMOD equals it.
    if (!Trim(enac).empty() && it.Centro != enac && it.QMOD != enac) it.Acreditada.clear();
    if (Nucleo.ACREDITADA.empty()) it.Acreditada.clear();
    it.UI = Trim(f.UI);
    it.FactorUI = f.FACTORUI;
    it.DecimalesUI = f.DECIMALESUI;
    it.Items = f.ITEMS;
    it.Asociada = f.ASOCIADA;
    it.Plantilla = f.IMPRESION;
    it.Impreso = "1";
    // "1" is the normal case, "2" a line with no template whose catalogue mark is not "1", and
    // "0", set below, a blocked section.
    if (it.Plantilla.empty() && f.IMPRESO != "1") it.Impreso = "2";
    if (EstaBloqueado(it.Seccion1, it.Seccion2, it.Seccion3)) {
      bloqueado = true;
      it.Impreso = "0";
      it.Plantilla.clear();
      it.ModoImpresion = 'x';
    }
    if (!Lineas.HayAcreditadas && !it.Acreditada.empty() && static_cast<unsigned char>(it.Acreditada[0]) > ' ' &&
        estados::Acreditable(it.Status))
      Lineas.HayAcreditadas = true;

    // Blocked lines are skipped, since the language row would otherwise restore a mode and a
    // template to them.
    if (!Textos.Idioma.empty() && !bloqueado) {
      const FichaIdioma fi = LeeFichaIdioma(r.PRUEBA);
      if (fi.Existe) {
        const char m = Marca(fi.IMPRESO);
        it.ModoImpresion = m == '0' ? 'T' : (it.ConValor && it.Valor == "-" ? 'C' : 'N');
        const std::string t1 = TrataAlfa(Tipos::ExtraeCampo(fi.TITULO, 1, '|'));
        std::string t2 = TrataAlfa(Tipos::ExtraeCampo(fi.TITULO, 2, '|'));
        const std::string t3 = Tipos::ExtraeCampo(fi.TITULO, 3, '|');
        if (!t2.empty() && !t3.empty()) t2 += "<br>" + TrataAlfa(t3);
        // Empty texts in the language row keep the catalogue ones, whereas the factor and decimals
        // are taken as they are.
        if (!t1.empty()) it.Titulo = t1;
        if (!t2.empty()) it.Subtitulo = t2;
        const std::string u = Trim(fi.UNIDADES);
        if (!u.empty()) it.Unidades = u;
        it.Factor = fi.FACTOR;
        it.Decimales = fi.DECIMALES;
        if (!fi.TEXTO.empty()) it.Plantilla = fi.TEXTO;
      }
    }
  }

  // e is 0 only for a type 'X' result without a printable comment; other types give -1 and so
  // never match the tests below.
  const int e = it.Tipo == 'X' ? static_cast<int>(it.Comentario.size()) : -1;
  if (it.ModoImpresion == 'C' && e == 0) it.ModoImpresion = 'c';
  // This must come before the next test: a line without a template becomes 't' and stays so, while
  // one with a template, no comment and a "-" value becomes 'x'.
  if (it.ModoImpresion == 'T' && it.Plantilla.empty()) it.ModoImpresion = 't';
  if (it.ModoImpresion == 'T' && e == 0 && it.Valor == "-") it.ModoImpresion = 'x';

  // Lists results printed with a value that were not yet reported, once each, under the stored
  // sample rather than the one MuestraDe returns.
  if (it.ConValor && !it.Informado && Impresas.ListaImpresos.IndexOf(claveImpresa) < 0)
    Impresas.ListaImpresos.Add(claveImpresa);
  it.Nota.clear();
  return it.Informado;
}
