// The sections' ADICIONALES rule (lines moved, hidden or copied), the report
// order it leaves, and the pre-scan of the lines' own templates for comment
// references.
#include <map>
#include <set>

#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "reports/builder/Imprime.h"

namespace {

// Turns the loaded lines into the report order, following the ADICIONALES rule stored for each
// section. Rules are parsed into elements, some lines are hidden, and a plan places copies around
// line numbers before Lineas.Orden is filled from both. Lineas.Items owns every line, including
// the copies appended here, while Orden holds plain pointers into it. The template scan walks
// Orden, so it needs the order built first, and its token handler counts comment references on the
// lines they name.
struct Elemento {
  char signo = ' ';
  std::string clave, destino;
};

// Runs are contiguous: a section that comes back after another one starts a second entry with its
// own n.
struct Entrada {
  int n = 0;  // 1-based index of the first line of the section run
  std::vector<Elemento> elementos;
};

// Splits a comma list into sign, key and destination. For example "+GLU:*, -HDL" gives {'+',
// "GLU", "*"} and {'-', "HDL", ""}. Empty pieces and pieces without a key are dropped, and an
// element without a sign keeps ' '.
std::vector<Elemento> Elementos(const std::string& value) {
  std::vector<Elemento> out;
  std::size_t pos = 0;
  while (pos <= value.size()) {
    std::size_t coma = value.find(',', pos);
    if (coma == std::string::npos) coma = value.size();
    std::string e = Trim(value.substr(pos, coma - pos));
    pos = coma + 1;
    if (e.empty()) continue;
    Elemento el;
    if (e[0] == '+' || e[0] == '-') {
      el.signo = e[0];
      e = e.substr(1);
    }
    const std::size_t dos = e.find(':');
    el.clave = Trim(e.substr(0, dos));
    if (dos != std::string::npos) el.destino = Trim(e.substr(dos + 1));
    if (!el.clave.empty()) out.push_back(std::move(el));
  }
  return out;
}

std::string Seccion(const tItemPrueba& it) { return it.Seccion1 + "|" + it.Seccion2 + "|" + it.Seccion3; }

}  // namespace

void TDMImprime::Adicionales() {
  // Fixed before any copy is made: copia appends to Lineas.Items, and the line numbers in the
  // rules and the plan refer to the original lines only.
  const int total = static_cast<int>(Lineas.Items.size());
  auto linea = [&](int i) -> tItemPrueba& { return *Lineas.Items[static_cast<std::size_t>(i) - 1]; };
  // The last line of the section run that starts at n.
  auto ultima = [&](int n) {
    int last = n;
    while (last < total && Seccion(linea(last + 1)) == Seccion(linea(n))) ++last;
    return last;
  };
  // Finds the first line with this key, ignoring case, or 0. Callers must test for 0 before using
  // linea, which subtracts 1 without a check.
  auto primera = [&](const std::string& key) {
    for (int i = 1; i <= total; ++i)
      if (AnsiSameText(linea(i).Clave, key)) return i;
    return 0;
  };

  // 1. The runs of lines of one section, with their rule.
  std::vector<Entrada> entradas;
  for (int i = 1; i <= total; ++i) {
    if (i > 1 && Seccion(linea(i)) == Seccion(linea(i - 1))) continue;
    const tItemPrueba& it = linea(i);
    const std::string& nulo = Nucleo.SQLNULO;
    const std::string params = Nucleo.Leetexto(
        "SELECT PARAMS FROM SECCION WHERE SECCION1=:S1 AND SECCION2=:S2 AND SECCION3=:S3 AND BAJA=" + Nucleo.T3000,
        {Param("S1", it.Seccion1.empty() ? nulo : it.Seccion1), Param("S2", it.Seccion2.empty() ? nulo : it.Seccion2),
         Param("S3", it.Seccion3.empty() ? nulo : it.Seccion3)});
    const std::string value = Trim(TStringList(params).Values("ADICIONALES"));
    if (!value.empty()) entradas.push_back({i, Elementos(value)});
  }

  // 3, 4. Removal passes: a run whose every line is removed keeps no rule.
  std::set<std::string> quitadas;
  // A '+' element leaves its original in place; the other signs take it out of the order. Removal
  // goes by upper-cased key, so further lines with the same key disappear too.
  auto quita = [&]() {
    quitadas.clear();
    for (const Entrada& e : entradas)
      for (const Elemento& el : e.elementos) {
        if (el.signo == '+') continue;
        const int k = primera(el.clave);
        if (k == 0) continue;
        if (el.signo == '-') linea(k).ModoImpresion = 'X';
        quitadas.insert(UpperCase(linea(k).Clave));
      }
  };
  quita();
  std::vector<Entrada> quedan;
  for (const Entrada& e : entradas) {
    bool alguna = false;
    for (int i = e.n, last = ultima(e.n); i <= last && !alguna; ++i)
      alguna = quitadas.count(UpperCase(linea(i).Clave)) == 0;
    if (alguna) quedan.push_back(e);
  }
  entradas = std::move(quedan);
  // The set is rebuilt from the surviving rules, so that a dropped rule no longer keeps lines out
  // of the order.
  quita();

  // 5, 6. The copy plan: "+q" after line q, "-q" before it.
  auto porOrden = [&](int n, const std::string& destino) {
    const int last = ultima(n);
    if (destino.empty()) return -n;
    if (destino == "*") return last;
    if (const int j = primera(destino); j > 0) {
      if (j < n) return -n;
      if (j > last) return last;
      return j;
    }
    const FichaPrueba f = LeeFicha(destino);
    // A destination not among the lines is placed by catalogue order, with the formula CargaUna
    // uses for Orden; the two must stay equal. GRUPO 3 and ORDEN 15 give 600015, and the copy goes
    // before the first line of the run above that.
    const double o = f.Existe ? f.GRUPO * 200000.0 + f.ORDEN : 0;
    for (int i = n; i <= last; ++i)
      if (linea(i).Orden > o) return -i;
    return last;
  };
  std::map<std::string, std::vector<int>> plan;
  for (const Entrada& e : entradas)
    for (const Elemento& el : e.elementos) {
      const int k = primera(el.clave);
      if (k == 0) continue;
      const int q = porOrden(e.n, el.destino);
      // Elements sharing a position keep the order of the rule, because their line numbers are
      // appended to one vector.
      plan[(q > 0 ? "+" : "-") + std::to_string(q > 0 ? q : -q)].push_back(k);
    }

  // 7. The report order.
  Lineas.Orden.clear();
  auto copia = [&](int k, int i) {
    auto c = std::make_unique<tItemPrueba>();
    c->Asigna(linea(k));
    // The copy takes the section of the line it is placed beside, so it belongs to the run that
    // asked for it.
    c->Seccion1 = linea(i).Seccion1;
    c->Seccion2 = linea(i).Seccion2;
    c->Seccion3 = linea(i).Seccion3;
    Lineas.Orden.emplace_back(c->Clave, c.get());
    Lineas.Items.push_back(std::move(c));
  };
  for (int i = 1; i <= total; ++i) {
    if (auto p = plan.find("-" + std::to_string(i)); p != plan.end())
      for (int k : p->second) copia(k, i);
    // Only the line itself is skipped when removed; copies planned around its number are still
    // written.
    if (quitadas.count(UpperCase(linea(i).Clave)) == 0) Lineas.Orden.emplace_back(linea(i).Clave, &linea(i));
    if (auto p = plan.find("+" + std::to_string(i)); p != plan.end())
      for (int k : p->second) copia(k, i);
  }
}

void TDMImprime::RevisaTextual() {
  Cursor.Posicion = 1;
  Cursor.Total = static_cast<int>(Lineas.Orden.size());
  for (; Cursor.Posicion <= Cursor.Total; ++Cursor.Posicion) {
    Busca("");
    if (Lineas.ItemActual == nullptr) continue;
    Salida.ParserAux.Inicializa();
    Salida.ParserAux.Plantilla().SetText(Lineas.ItemActual->Plantilla);
    Salida.ParserAux.Parse();
  }
}

void TDMImprime::ParserAuxToken(TParser&, std::string& token) {
  std::string t = UpperCase(token);
  std::string clave;
  const std::size_t dos = t.find(':');
  if (dos == 0) {
    // The associated line of the current one; none when no line is current.
    if (Lineas.ItemActual == nullptr) return;
    clave = Lineas.ItemActual->Asociada;
    t = t.substr(1);
  } else if (dos != std::string::npos) {
    clave = t.substr(0, dos);
    t = t.substr(dos + 1);
  }
  if (!clave.empty() && !Tipos::EsIdent(clave)) return;
  if (t != "COMENTARIO" && t != "COMENTARIO.PRE") return;
  // The lookup moves the current line, which the scan and later tokens of the same template still
  // need, so it is put back afterwards.
  tItemPrueba* guardada = Lineas.ItemActual;
  Busca(clave);
  if (Lineas.ItemActual != nullptr) ++Lineas.ItemActual->Comentarios;
  Lineas.ItemActual = guardada;
}
