// Automatic conclusions of a report: for each group, its header, the texts
// of the test rules that hold (or its NORMAL text) and its footer.
#include "labcore/results/Conclusion.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/SysUtils.h"

namespace {

bool Blanco(char c) { return c == ' ' || c == '\t'; }

// A bound: "=" (inclusive) then a number, blanks allowed around both.
bool LeeCota(std::string_view t, double& v, bool& incluido) {
  std::size_t i = 0;
  while (i < t.size() && Blanco(t[i])) ++i;
  incluido = i < t.size() && t[i] == '=';
  if (incluido) ++i;
  const std::string n = Trim(std::string(t.substr(i)));
  return !n.empty() && TryStrToFloat(n, v) && std::isfinite(v);
}

// Statuses that count as a result for the rules: validated or reported,
// provisional included.
bool Cuenta(char s) { return s != '\0' && std::string_view("GHIJVWYhivwy").find(s) != std::string_view::npos; }

}  // namespace

bool LeeIntervalo(std::string_view c, IntervaloConclusion& out) {
  out = {};
  std::size_t i = 0;
  while (i < c.size() && Blanco(c[i])) ++i;
  if (i == c.size()) return true;
  if (c[i] != '>' && c[i] != '<') return false;
  while (i < c.size()) {
    const char op = c[i];
    if (op != '>' && op != '<') return false;
    const std::size_t fin = c.find(op == '>' ? '<' : '>', i + 1);
    const std::string_view cota = c.substr(i + 1, (fin == std::string_view::npos ? c.size() : fin) - i - 1);
    if (op == '>') {
      if (out.conInferior || !LeeCota(cota, out.inferior, out.inferiorIncluido)) return false;
      out.conInferior = true;
    } else {
      if (out.conSuperior || !LeeCota(cota, out.superior, out.superiorIncluido)) return false;
      out.conSuperior = true;
    }
    i = fin == std::string_view::npos ? c.size() : fin;
  }
  return true;
}

bool EnIntervalo(const IntervaloConclusion& r, double v) {
  if (r.conInferior && !(r.inferiorIncluido ? v >= r.inferior : v > r.inferior)) return false;
  if (r.conSuperior && !(r.superiorIncluido ? v <= r.superior : v < r.superior)) return false;
  return true;
}

bool ValorConclusion(std::string_view valor, double& out) {
  std::string v(valor);
  if (const std::size_t p = v.find('<'); p != std::string::npos) v.erase(p, 1);
  if (const std::size_t p = v.find('>'); p != std::string::npos) v.erase(p, 1);
  v = Trim(v);
  return !v.empty() && TryStrToFloat(v, out) && std::isfinite(out);
}

std::string ConclusionToken(TNucleus& n) {
  const TStringList grupos = n.LeeTabla(
      "SELECT ITEMS FROM LOCAL WHERE BLOQUE='CONCLUSION' ORDER BY VALORN, ITEMS", '|');
  std::string resultado;
  for (std::size_t g = 0; g < grupos.Count(); ++g) {
    const std::string grupo = Tipos::ExtraeCampo(grupos[g], 1, '|');
    // The text of the group's row named `nombre` under a condition; every
    // value is a bound parameter.
    auto sacalo = [&](const std::string& nombre, const std::string& condicion) {
      if (condicion.empty())
        return n.LeeDato(
            "SELECT DATOS FROM CONCLUSION WHERE GRUPO=:GRUPO AND PRUEBA=:PRUEBA AND "
            "(CONDICION IS NULL OR CONDICION='')",
            {Param("GRUPO", grupo), Param("PRUEBA", nombre)});
      return n.LeeDato("SELECT DATOS FROM CONCLUSION WHERE GRUPO=:GRUPO AND PRUEBA=:PRUEBA AND CONDICION=:CONDICION",
                       {Param("GRUPO", grupo), Param("PRUEBA", nombre), Param("CONDICION", condicion)});
    };
    struct Regla {
      std::string prueba, condicion, tipo;
    };
    std::vector<Regla> reglas;
    {
      odbc::TQuery q(*n.Conexion);
      consulta::Prepara(q, "SELECT ORDEN, PRUEBA, CONDICION, TIPO FROM CONCLUSION WHERE GRUPO=:GRUPO ORDER BY TIPO, ORDEN",
                        {Param("GRUPO", grupo)});
      consulta::Cierra c{q};
      q.Open();
      for (; !q.Eof(); q.Next())
        reglas.push_back({consulta::Texto(q, "PRUEBA"), consulta::Texto(q, "CONDICION"), Trim(consulta::Texto(q, "TIPO"))});
    }
    std::string texto;
    bool aplica = false, cumplida = false, sinJuicio = false;
    for (const Regla& r : reglas) {
      if (r.tipo == "C") {
        texto = "<br>" + sacalo("CABEZA", r.condicion);
      } else if (r.tipo == "P") {
        if (!n.BuscaPruebaValor(r.prueba) || n.Actual == nullptr || !Cuenta(n.Actual->STATUS)) continue;
        aplica = true;
        const std::string valor = n.Actual->VALOR;
        double v = 0;
        if (!ValorConclusion(valor, v)) {
          // A value that is no number cannot be judged: no rule of it holds,
          // and the group does not call the analysis normal either.
          sinJuicio = true;
          continue;
        }
        IntervaloConclusion intervalo;
        if (!LeeIntervalo(r.condicion, intervalo) || !EnIntervalo(intervalo, v)) continue;
        cumplida = true;
        texto += sacalo(r.prueba, r.condicion);
        texto = StringReplace(texto, "[VALOR]", Tipos::TrataHTML(valor), rfReplaceAll | rfIgnoreCase);
      }
    }
    if (!cumplida && !sinJuicio) texto += sacalo("NORMAL", "");
    if (aplica) resultado += texto + sacalo("PIE", "");
  }
  return resultado;
}
