// Molecular results: ready page layouts stored in GENVALOR, turned into XML
// page blocks of the report (header, result and footer, further pages),
// with English models chosen from the result for the COVID-19 tests, and
// results registered too recently held back.
#include <algorithm>
#include <cmath>

#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "render/xml/BloqueXML.h"
#include "render/xml/XmlDocumento.h"
#include "reports/builder/Genomicas.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/tokens/Textos.h"

namespace {

// Every "[" + name + "]" (letter case ignored) replaced by the value.
std::string Reemplaza(const std::string& texto, const std::string& marca, const std::string& valor, bool todas = true) {
  // The search runs on upper-case copies while the output is cut from the original at the same
  // offsets, so UpperCase must keep the length of the text.
  const std::string u = UpperCase(texto), m = UpperCase(marca);
  // An empty mark would be found at every position without advancing, and the loop would not end.
  if (m.empty()) return texto;
  std::string r;
  std::size_t pos = 0;
  for (std::size_t p = u.find(m); p != std::string::npos; p = u.find(m, pos)) {
    r.append(texto, pos, p - pos);
    r += valor;
    // The search goes on after the mark in the source text, so a mark inside the inserted value is
    // not replaced in turn.
    pos = p + m.size();
    if (!todas) break;
  }
  r.append(texto, pos, std::string::npos);
  return r;
}

// Only texto is converted, so que must already be in upper case to be found.
bool Contiene(const std::string& texto, const std::string& que) { return UpperCase(texto).find(que) != std::string::npos; }

// A molecular id read from a stored text: at most nine digits (and a sign),
// else none.
bool IdValido(const std::string& id) {
  // Nine digits always fit a 32-bit integer. "-1" and "184" pass; "-", an empty text and
  // "1234567890" do not.
  const std::size_t i = !id.empty() && id[0] == '-' ? 1 : 0;
  return id.size() > i && id.size() - i <= 9 && id.find_first_not_of("0123456789", i) == std::string::npos;
}

// The text columns of one GENVALOR row. They are working copies: the English path overwrites them
// and the layout steps shift them before they are written out.
struct Fila {
  std::string cabeza, pie, valor, paginas, muestra;
};

// Lookups shared while one analysis is laid out. It keeps a reference to the data core, so it must
// not outlive it, and clave holds the SID and FECHA parameters that both GENVALOR queries use.
struct Genomica {
  Genomica(TNucleus& nucleo, std::vector<odbc::TParameter> c) : n(nucleo), clave(std::move(c)) {}
  TNucleus& n;
  std::vector<odbc::TParameter> clave;

  // One text column of one row by an integer id; empty when there is none.
  std::string Columna(const std::string& sql, const std::string& columna, const std::string& id) {
    // A malformed id is answered without a query, just as if the row did not exist.
    if (!IdValido(id)) return "";
    odbc::TQuery q(*n.Conexion);
    consulta::Prepara(q, sql, {Param("ID", StrToInt64Def(id, 0))});
    consulta::Cierra c{q};
    q.Open();
    return consulta::Texto(q, columna);
  }
  // The column name is joined into the SQL text, so pass only fixed names from the code, never a
  // stored value.
  std::string Modelo(const std::string& id, const std::string& col) {
    return Columna("SELECT " + col + " FROM GENMODELO WHERE idmod=:ID", col, id);
  }
  std::string Codigo(const std::string& id) {
    return Columna("SELECT modelo FROM GENCODIGOS WHERE idcod=:ID", "modelo", id);
  }

  TStringList mapa;
  // Set after the first read even if the map came back empty, so a missing map costs one query and
  // not one for each id.
  bool mapaLeido = false;
  std::string Traduce(const std::string& prefijo, const std::string& id) {
    if (!mapaLeido) {
      mapa.SetText(n.Leetexto("SELECT LIBRE FROM LOCAL WHERE BLOQUE='QUORVEN' AND ITEMS='INGLES'"));
      mapaLeido = true;
    }
    // With a map line "m.7=12", prefix "m." and id "7" give "12"; without that line the id stays
    // "7".
    const std::string t = Trim(mapa.Values(prefijo + id));
    return t.empty() ? id : t;
  }
};

// The model, code and signature ids of a result: the valor text up to its
// first "#", its fifth '|' field, split at ','.
struct Ids {
  std::string modelo, codigo, firma;
};

Ids Triple(const std::string& valor) {
  // From "a|b|c|d|7,8,9#x" the field is "7,8,9": model 7, code 8, signature 9. Without a "#" the
  // whole text is used.
  const std::string campo = Trim(Rutinas::Extrae(valor.substr(0, valor.find('#')), 5, '|'));
  Ids r;
  r.modelo = Trim(Tipos::ExtraeCampo(campo, 1, ','));
  r.codigo = Trim(Tipos::ExtraeCampo(campo, 2, ','));
  r.firma = Trim(Tipos::ExtraeCampo(campo, 3, ','));
  return r;
}

Ids CalculaTraduccion2(Genomica& g, const Fila& f) {
  Ids ids = Triple(f.valor);
  // An empty model means the result carries no usable ids. The others are then left untranslated,
  // and callers test the model alone to decide on a fallback.
  if (!ids.modelo.empty()) {
    ids.modelo = g.Traduce("m.", ids.modelo);
    if (!ids.codigo.empty()) ids.codigo = g.Traduce("c.", ids.codigo);
    if (!ids.firma.empty()) ids.firma = g.Traduce("f.", ids.firma);
  }
  return ids;
}

// The model and code from the texts of a result without ids.
Ids CalculaTraduccion1(Genomica& g, const Fila& f) {
  // The kit is recognised by words in the footer or header and the outcome by words in the value.
  // A negative result gets a model but no code, so the caller uses the model's own text. When both
  // outcome words occur, positive decides the code. The signature id is left empty, which leads
  // CargaFirma to its default block.
  Ids ids;
  const bool positivo = Contiene(f.valor, "POSITIVO");
  const bool negativo = Contiene(f.valor, "NEGATIVO");
  if (!positivo && !negativo) return ids;
  const std::string pie = UpperCase(f.pie), cabeza = UpperCase(f.cabeza);
  if (pie.find("NOVAPRIME") != std::string::npos) {
    ids.modelo = "89";
    std::string codigo = "184";
    // The performing sites named after the kit are the installation's own
    // (translation map lines "sitio1" to "sitio3").
    const char* modelos[] = {"99", "101", "103"};
    const char* codigos[] = {"199", "202", "205"};
    const std::size_t kit = pie.find("NOVAPRIME");
    for (int i = 0; i < 3; ++i) {
      const std::string sitio = UpperCase(Trim(g.Traduce("sitio", std::to_string(i + 1))));
      // Traduce returns the number itself when the map has no such line; that case is excluded,
      // since a bare "1" could match anywhere in the footer. The search starts at the kit's name,
      // and a later site overrides an earlier one: if "sitio2" is the last found, the model is 101
      // and a positive code 202.
      if (sitio != std::to_string(i + 1) && !sitio.empty() && pie.find(sitio, kit) != std::string::npos) {
        ids.modelo = modelos[i];
        codigo = codigos[i];
      }
    }
    if (positivo) ids.codigo = codigo;
  } else if (pie.find("AMPLIDIAG") != std::string::npos) {
    ids.modelo = "90";
    if (positivo) ids.codigo = "186";
  } else if (pie.find("CDC Y LA FDA POR IDT") != std::string::npos) {
    ids.modelo = "95";
    if (positivo) ids.codigo = "194";
  } else if (cabeza.find("XPERTXPRESS") != std::string::npos) {
    ids.modelo = "96";
    if (positivo) ids.codigo = "197";
  } else if (cabeza.find("MAGCORE VIRAL NUCLEIC ACID") != std::string::npos) {
    ids.modelo = "97";
    if (positivo) ids.codigo = "196";
  }
  return ids;
}

// Lines of a block: CR LF-separated items.
std::vector<std::string> LineasDe(const std::string& t) {
  std::vector<std::string> r;
  for (const std::string& l : TStringList(t))
    if (!l.empty()) r.push_back(l);
  return r;
}

// The nth comma-separated number in the item's second '|' field, or 0 when it is missing or not a
// number.
int NumeroPosicion(const std::string& item, int n) {
  return StrToIntDef(Trim(Tipos::ExtraeCampo(Rutinas::Extrae(item, 2, '|'), n, ',')), 0);
}

// The English signature block put in place of the footer's "[FIRMA]" line.
std::string CargaFirma(Genomica& g, const std::string& pie, const std::string& firma) {
  std::string bloque = g.Codigo(firma);
  // An id that is empty, malformed or without text leads to the default English signature, found
  // by its description.
  if (bloque.empty()) {
    odbc::TQuery q(*g.n.Conexion);
    consulta::Prepara(q, "SELECT modelo FROM GENCODIGOS WHERE descripcion=:D AND pruebas=:P",
                      {Param("D", "BRESMOL INGLES"), Param("P", ",FIRMA,")});
    consulta::Cierra c{q};
    q.Open();
    bloque = consulta::Texto(q, "modelo");
  }
  std::vector<std::string> resto = LineasDe(pie);
  if (resto.empty()) return pie;
  // The first non-empty line of the footer is taken as the mark's line: its fourth number is kept
  // and the line removed, so a model must place "[FIRMA]" there.
  const int y0 = NumeroPosicion(resto.front(), 4);
  resto.erase(resto.begin());
  int fondo = 0;
  const std::vector<std::string> firmas = LineasDe(bloque);
  // The signature's lower edge is the greatest sum of a line's fourth and second numbers.
  for (const std::string& l : firmas) fondo = std::max(fondo, NumeroPosicion(l, 4) + NumeroPosicion(l, 2));
  std::string r;
  for (const std::string& l : firmas) r += l + "\r\n";
  // The remaining footer lines are shifted by what the signature takes up: with y0 at 100 and a
  // lower edge of 160, by 60.
  for (const std::string& l : resto) r += xmlSumata(l, "", fondo - y0);
  return r;
}

}  // namespace

namespace genomicas {

// Lists the analysis's active molecular tests, holds back the recent ones and turns each of the
// others into a main block plus its further pages. Besides the text it leaves its verdict in
// nucleo.GenReciente, which firmas::HazFirma reads to withhold the signature.
std::string HazGenomicas(TNucleus& nucleo, const EncargoInforme& encargo, CursorInforme& cursor) {
  // Cleared before the early returns, so a verdict from an earlier analysis cannot linger.
  nucleo.GenReciente = false;
  if (!AjustesProceso.GENVALORACTIVO || nucleo.Adatos == nullptr) return "";
  Genomica g(nucleo, {Param("SID", StrToInt64Def(nucleo.Adatos->SID, 0)),
                      Param("FECHA", StrToInt64Def(nucleo.Adatos->FECHA, 0))});
  struct Prueba {
    std::string codigo;
    TDateTime alta = 0;
    bool altaLeida = false;
  };
  std::vector<Prueba> pruebas;
  {
    odbc::TQuery q(*nucleo.Conexion);
    consulta::Prepara(q,
                      "SELECT prueba, alta FROM GENVALOR WHERE sid=:SID AND fecha=:FECHA AND estado=1 AND baja=" +
                          nucleo.T3000 + " ORDER BY prueba",
                      g.clave);
    consulta::Cierra c{q};
    for (q.Open(); !q.Eof(); q.Next()) {
      Prueba p;
      p.codigo = consulta::Texto(q, "prueba");
      try {
        const odbc::TField& alta = q.FieldByName("alta");
        p.altaLeida = !alta.IsNull();
        if (p.altaLeida) p.alta = alta.AsDateTime();
      } catch (const Exception&) {
        p.altaLeida = false;
      }
      pruebas.push_back(p);
    }
  }
  if (pruebas.empty()) return "";
  // Counted once a call, whatever the number of tests, and even if all of them are then held back.
  ++cursor.Escritos;

  const std::string comunCabeza = g.Modelo("-1", "Cabeza"), comunPie = g.Modelo("-1", "Pie");
  // Heights of the common header and footer, taken from model -1; every block below is placed with
  // them.
  const int cabeza = XmlAlturaMaxima(comunCabeza), pie = XmlAlturaMaxima(comunPie);
  std::string r;
  for (const Prueba& p : pruebas) {
    // A RETRASO below 1 switches holding back off, even for tests without a registration time.
    if (nucleo.RETRASO >= 1) {
      RegLOG().Registra("genvalor " + p.codigo);
      if (!p.altaLeida) {
        // Without a registration time the delay cannot be told: held back.
        RegLOG().Registra("genvalor " + p.codigo + " sin hora de alta");
        nucleo.GenReciente = true;
        continue;
      }
      // The difference is in days. Results a day old or more pass whatever RETRASO says; younger
      // ones are compared in whole minutes. An age of 0.05 days is 4320 seconds, or 72 minutes,
      // and passes a delay of 60. An age equal to the delay is still held back, and so is a
      // registration time in the future.
      const double pasado = Now() - p.alta;
      if (pasado < 1) {
        const long long minutos = std::llround(pasado * 86400) / 60;
        RegLOG().Registra("minutos " + std::to_string(minutos) + "-" + std::to_string(nucleo.RETRASO));
        if (!(nucleo.RETRASO < minutos)) {
          nucleo.GenReciente = true;
          continue;
        }
      }
    }
    Fila f;
    {
      odbc::TQuery q(*nucleo.Conexion);
      std::vector<odbc::TParameter> ps = g.clave;
      ps.push_back(Param("PRUEBA", p.codigo));
      consulta::Prepara(q,
                        "SELECT cabeza, pie, valor, paginas, MUESTRA FROM GENVALOR WHERE sid=:SID AND fecha=:FECHA "
                        "AND prueba=:PRUEBA AND baja=" + nucleo.T3000,
                        ps);
      consulta::Cierra c{q};
      q.Open();
      f = {consulta::Texto(q, "cabeza"), consulta::Texto(q, "pie"), consulta::Texto(q, "valor"),
           consulta::Texto(q, "paginas"), consulta::Texto(q, "MUESTRA")};
    }
    // Taken from the stored value before an English model can replace it; the width adjustment
    // further down needs it.
    const int tab = StrToIntDef(SacaTab(f.valor), 0);

    if (encargo.Ingles) {
      Ids ids;
      std::string muestra;
      const std::string c = UpperCase(p.codigo);
      // The ids stored in the result come first, and its wording is consulted only when they give
      // no model. Codes not listed here leave ids empty and keep their stored layout.
      if (c == "COV2PCR" || c == "COV2POC") {
        ids = CalculaTraduccion2(g, f);
        if (ids.modelo.empty()) ids = CalculaTraduccion1(g, f);
        muestra = "Nasopharyngeal swab";
      } else if (c == "SALICOVPCR") {
        ids = CalculaTraduccion2(g, f);
        if (ids.modelo.empty()) {
          const bool positivo = Contiene(f.valor, "POSITIVO");
          // An insufficient sample gets the same model as a negative result, without a code, so
          // the model's own text is shown.
          if (positivo || Contiene(f.valor, "NEGATIVO") || Contiene(f.valor, "MUESTRA INSUFICIENTE")) {
            ids.modelo = "112";
            if (positivo) ids.codigo = "218";
          }
        }
        muestra = "Saliva";
      } else if (c == "GARCOVPCR") {
        ids = CalculaTraduccion2(g, f);
        muestra = "Gargle";
      }
      if (!ids.modelo.empty()) {
        f.muestra = muestra;
        f.cabeza = g.Modelo(ids.modelo, "cabeza");
        f.pie = g.Modelo(ids.modelo, "pie");
        if (Contiene(f.pie, "[FIRMA]")) f.pie = CargaFirma(g, f.pie, ids.firma);
        // A code selects its own text, as for a positive result; without one the model's text
        // serves.
        f.valor = !ids.codigo.empty() ? g.Codigo(ids.codigo) : g.Modelo(ids.modelo, "modelo");
        // Marks in the English text that name a test of this analysis are filled with its value,
        // escaped because the layout is markup.
        if (f.valor.find('[') != std::string::npos)
          for (const tResultado& res : nucleo.Resultados)
            f.valor = Reemplaza(f.valor, "[" + res.PRUEBA + "]", escapa::TextoRico(res.VALOR));
      }
    }

    const std::string muestra = escapa::TextoRico(f.muestra);
    // The first sample mark is filled before the header is measured, so the height includes the
    // sample text; cambia fills any others.
    f.cabeza = Reemplaza(f.cabeza, "[MUESTRA]", muestra, false);
    const int h = XmlAlturaMaxima(f.cabeza);
    f.cabeza = xmlSumata(f.cabeza, "", cabeza);
    // The value starts below both headers: with a common header of 80 and an own header of 40, it
    // is shifted by 120.
    f.valor = xmlSumata(f.valor, "", cabeza + h);
    auto cambia = [&](const std::string& t) {
      std::string s = Reemplaza(t, "[MUESTRA]", muestra);
      // Each part must fit on one name=value line of the block, so its carriage returns become the
      // byte FE and its line feeds are removed.
      std::replace(s.begin(), s.end(), '\r', '\xFE');
      std::erase(s, '\n');
      return s;
    };
    f.cabeza = cambia(f.cabeza);
    f.pie = cambia(f.pie);
    f.valor = cambia(f.valor);
    if (tab > 0) {
      std::string hecho;
      f.valor = AjustaTW(f.valor, "<t w=" + std::to_string(tab) + ">", 100, hecho, 350);
    }
    r += "<xml>pie=" + std::to_string(pie) + "\r\nmode=\r\ncbt=" + f.cabeza + "\r\npiet=" + f.pie +
         "\r\nresulta=" + f.valor + "\r\n</xml>&nbsp;\r\n";
    TStringList paginas;
    deglosapaginas(paginas, f.paginas);
    for (const std::string& pagina : paginas) {
      // Pieces of four characters or fewer are taken as empty pages and give no block.
      if (pagina.size() <= 4) continue;
      // Further pages carry no header or footer text of their own, but keep the footer height and
      // are shifted below the common header.
      r += "<xml>pie=" + std::to_string(pie) + "\r\ncbt=\r\nmode=\r\nresulta=" + cambia(xmlSumata(pagina, "M", cabeza)) +
           "\r\n</xml>&nbsp;\r\n";
    }
  }
  return r;
}

}  // namespace genomicas

