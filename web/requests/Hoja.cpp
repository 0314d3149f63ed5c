/*
 * Draws a request sheet as HTML by walking its definition line by line. Pinta splits a line into
 * numbered fields: the first letter of field 1 picks the kind of element, fields 3 to 6 give Caja
 * its box, and the context supplies the values. Three things outlive a line: the text alignment,
 * the flags of chosen tests already ticked, and the place kept for the others. Alignment passes
 * only to later lines, so their order matters. Chosen tests that no box ticked are inserted after
 * the last line.
 */
#include "web/requests/Hoja.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Enteros.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/catalogue/Catalogo.h"

namespace hoja {

namespace {

using catalogo::Html;

// Sheet units are bounded so that no arithmetic on them can overflow.
constexpr long long kLimite = 1000000;

long long Numero(const std::string& s) { return enteros::LeeAcotado(s, kLimite); }

std::string Decimales(double v, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, d == 1 ? "%.1f" : "%.2f", v);
  return buf;
}

std::string Ex(double v) { return Decimales(v, 1) + "ex"; }

// The font size of a field: a number, else 14.
std::string Fuente(const std::string& campo) {
  const std::string t = Trim(campo);
  long long n = 14;
  // A result of 0 counts as a size only when the text is exactly "0"; any other text that reads as
  // 0 keeps 14, which gives "font-size:1.54ex".
  if (!t.empty() && (Numero(t) != 0 || t == "0")) n = Numero(t);
  return "font-size:" + Decimales(static_cast<double>(n) * 0.11, 2) + "ex";
}

std::string Posicion(const TCaja& k) {
  return "position:absolute;left:" + k.left + ";top:" + k.top + ";width:" + k.width + ";height:" + k.height;
}

// Multiplies before dividing to keep precision, then drops the fraction: 31 gives 23, not 23.25.
long long Escala(long long y) { return (y * 75) / 100; }

bool MismoTexto(const std::string& a, const std::string& b) { return AnsiSameText(a, b); }

// Reading past the last field gives an empty string, so a short definition line needs no length
// checks in Pinta.
struct TElemento {
  std::vector<std::string> f;  // fields 1..n at f[1..n]
  std::string operator[](std::size_t i) const { return i < f.size() ? f[i] : std::string(); }
};

// "&quot;" "&amp;" "&lt;" "&gt;" back to their characters: a displayed value
// goes into an input, which escapes it again.
std::string Plano(const std::string& html) {
  std::string r = StringReplace(html, "&quot;", "\"", rfReplaceAll);
  r = StringReplace(r, "&lt;", "<", rfReplaceAll);
  r = StringReplace(r, "&gt;", ">", rfReplaceAll);
  r = StringReplace(r, "&nbsp;", " ", rfReplaceAll);
  // "&amp;" goes last: decoded earlier, "&amp;lt;" would turn into "&lt;" and then into "<", one
  // level too far.
  return StringReplace(r, "&amp;", "&", rfReplaceAll);
}

}  // namespace

// The height is the difference of the scaled edges, not the scaled difference, so boxes that share
// an edge meet exactly. For y 10 to 31 the edges are 7 and 23, so the height is 16 units or 3.2ex,
// where scaling 21 would give 15. The offset s is added after scaling and moves only the top.
TCaja Caja(long long x1, long long x2, long long y1, long long y2, long long s) {
  return {Ex(static_cast<double>(x1) * 0.16), Ex(static_cast<double>(Escala(y1) + s) * 0.2),
          Ex(static_cast<double>(x2 - x1) * 0.16), Ex(static_cast<double>(Escala(y2) - Escala(y1)) * 0.2)};
}

std::string Color(const std::string& color) {
  std::string c = color;
  if (!c.empty() && c[0] == '$') c[0] = '#';
  // Swaps the first and last colour pairs, "$FF8000" becoming "#0080FF"; shorter text has no such
  // pairs and keeps its letters.
  if (c.size() >= 7) {
    std::swap(c[1], c[5]);
    std::swap(c[2], c[6]);
  }
  return c;
}

std::vector<std::string> Elegidas(const std::string& pruebas, const std::vector<std::string>& marcadas) {
  std::vector<std::string> r;
  std::string p = pruebas;
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (!p.empty()) {
    const int n = Tipos::NCampos(p, '\\');
    for (int i = 1; i <= n; ++i) r.push_back(Tipos::ExtraeCampo(p, i, '\\'));
  }
  // A mark is added only if the list lacks it, ignoring case: "+GLU\+NA\" with marks "glu" and "K"
  // gives "+GLU", "+NA", "+K". Repeats within the list itself stay.
  for (const std::string& m : marcadas) {
    const std::string clave = "+" + m;
    const bool hay = std::any_of(r.begin(), r.end(), [&](const std::string& x) { return AnsiSameText(x, clave); });
    if (!hay) r.push_back(clave);
  }
  return r;
}

std::string Pinta(const std::string& definicion, int desplaza, const TContexto& c) {
  std::vector<bool> puesta(c.Elegidas.size(), false);
  std::string r;
  std::size_t hueco = std::string::npos;  // where the unplaced tests go
  std::string alineacion = "left";
  const long long s = std::clamp<long long>(desplaza, -kLimite, kLimite);
  const TStringList lineas(definicion);
  for (const std::string& linea : lineas) {
    TElemento e;
    // A filler at index 0 makes the indexes equal the definition's field numbers, which start at
    // 1.
    e.f.push_back({});
    const int n = Tipos::NCampos(linea, '|');
    for (int i = 1; i <= n && i <= 30; ++i) e.f.push_back(Tipos::ExtraeCampo(linea, i, '|'));
    const std::string tipo = UpperCase(e[1]).substr(0, 1);
    std::string nombre = UpperCase(Trim(e[2]));
    const long long x1 = Numero(e[3]), x2 = Numero(e[4]), y1 = Numero(e[5]), y2 = Numero(e[6]);
    const TCaja k = Caja(x1, x2, y1, y2, s);
    if (tipo == "B") {
      // The empty name is refused first, since it would otherwise match a model left empty in the
      // context.
      if (nombre.empty() || (nombre != UpperCase(c.Modelo1) && nombre != UpperCase(c.Modelo3))) continue;
      r += "<table class=\"panel\" style=\"position:absolute;left:" + k.left + ";top:" + k.top +
           "\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\">";
      r += "<tr><td>&nbsp;Nº Solicitud&nbsp;</td><td align=\"right\">&nbsp;"_w +
           c.Entrada("CITA", Plano(c.Mostrado("CITA")), "", 0) + "&nbsp;</td></tr>";
      r += "<tr><td>&nbsp;Fecha&nbsp;</td><td>&nbsp;" + c.Entrada("FECHA", Plano(c.Mostrado("FECHA")), "", 0) +
           "&nbsp;</td></tr></table>\r\n";
    } else if (tipo == "C") {
      std::string texto;
      for (std::size_t i = 9; i <= 18; ++i)
        if (!e[i].empty()) texto += (texto.empty() ? "" : "<br>") + Html(e[i]);
      if (texto.empty()) texto = "&nbsp;";
      // The alignment set here holds for later "C" lines whose field 19 is blank, until another
      // one changes it.
      if (!Trim(e[19]).empty()) {
        const long long a = Numero(e[19]);
        if (a == 0) alineacion = "center";
        else if (a == 1) alineacion = "left";
        else if (a == 2) alineacion = "right";
      }
      const std::string color = Color(Trim(e[22]));
      const long long alto = Escala(y2) - Escala(y1);
      // Works on a copy, so the left alignment forced on ADICIONAL2 does not carry over to later
      // elements.
      std::string alinea = alineacion;
      bool entrada = Numero(e[21]) == 2;
      if (nombre == "ADICIONAL1") {
        texto += c.Reemplaza(
            "&nbsp;<input type=\"image\" alt=\"Añadir Pruebas\" src=\"../public/images/prueba.gif\" "_w
            "onclick=\"return maspruebas(1)\">&nbsp;<input type=\"image\" alt=\"Añadir Pruebas de Microbiología\" "_w
            "src=\"../public/images/micro.gif\" onclick=\"return maspruebas(2)\">"_w);
      }
      const bool adicional2 = nombre == "ADICIONAL2";
      if (adicional2) {
        alinea = "left";
        entrada = false;
      }
      // The height compared is the scaled one: from y1 = 0, a y2 of 53 gives 39 and a one-line
      // input, while 54 gives 40 and a textarea.
      if (entrada && alto < 40) {
        r += "<div style=\"" + Posicion(k) + "\"><span style=\"" + Fuente(e[8]) + "\">" +
             c.Entrada(nombre, c.Campo(nombre), "", static_cast<int>(x2 - x1 - 10)) + "</span></div>\r\n";
      } else if (entrada) {
        r += "<div style=\"" + Posicion(k) + "\"><textarea name=\"" + Html(nombre) + "\" aria-label=\"" + Html(nombre) +
             "\" style=\"width:" +
             Ex(static_cast<double>(x2 - x1 - 10) * 0.16) + ";height:" + Ex(static_cast<double>(alto - 10) * 0.2) +
             "\">" + Html(c.Campo(nombre)) + "</textarea></div>\r\n\r\n";
      } else {
        r += "<table id=\"" + Html(nombre) + "\" bgcolor=\"" + Html(color) + "\" style=\"" + Posicion(k) +
             "\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\" align=\"" + alinea +
             "\"><td style=\"" + Fuente(e[8]) + "\">&nbsp;";
        // The first ADICIONAL2 leaves out its own text and records the offset where the unplaced
        // tests will go; a further one prints its text as usual.
        if (adicional2 && hueco == std::string::npos) hueco = r.size();
        else r += texto;
        r += "&nbsp;</td></tr></table>\r\n";
      }
    } else if (tipo == "G") {
      // The picture's file name as written: the web server finds files by their exact name.
      const std::string imagen = Trim(e[2]);
      r += "<table style=\"" + Posicion(k) + "\" border=\"0\"><tr><td><img src=\"../public/images/" +
           Html(imagen.empty() ? std::string("logo") : imagen) +
           ".gif\" style=\"width:100%;height:100%\" alt=\"\"></td></tr></table>\r\n";
    } else if (tipo == "M") {
      const std::string etiqueta = e[8];
      if (nombre.empty()) nombre = UpperCase(Trim(etiqueta));
      // Marks use 0.2 ex per x unit for the width instead of 0.16, so 100 units give 20.0ex rather
      // than 16.0ex.
      const TCaja m{k.left, k.top, Ex(static_cast<double>(x2 - x1) * 0.2), k.height};
      std::string input;
      // Field 11 counts demographic columns from 1: a 3 asks CampoDemo for column 2 and draws a
      // radio button. Zero or less makes the mark a test's checkbox instead.
      const long long columna = Numero(e[11]) - 1;
      if (columna >= 0) {
        const std::string campo = Tipos::CampoDemo(static_cast<int>(std::min<long long>(columna, 1000)));
        if (!campo.empty()) {
          std::string marca;
          if (Numero(e[10]) == 1) {
            marca = " checked readonly=true";
          } else {
            // The value is decoded before comparing because the name and caption are plain text; a
            // match with either one ticks the button.
            const std::string v = Plano(c.Mostrado(campo));
            if (!v.empty() && (MismoTexto(v, nombre) || MismoTexto(v, etiqueta))) marca = " checked";
          }
          input = "<input type=\"radio\" name=\"" + campo + "\" value=\"" + Html(nombre + "|" + etiqueta) + "\"" +
                  marca + ">";
        }
      } else {
        std::string marca;
        // Runs through the whole list without stopping, so a test listed twice has both entries
        // flagged and neither shows up again among the unplaced ones.
        for (std::size_t i = 0; i < c.Elegidas.size(); ++i) {
          if (MismoTexto(c.Elegidas[i], "+" + nombre)) {
            puesta[i] = true;
            marca = " checked";
          }
        }
        // A box preset by field 10 is ticked only when MODO begins with "C"; in other modes just
        // the chosen tests are.
        if (marca.empty() && Numero(e[10]) == 1 && !c.Modo.empty() && (c.Modo[0] == 'C' || c.Modo[0] == 'c'))
          marca = " checked";
        input = "<input type=\"checkbox\" name=\"PRU-" + Html(nombre) + "\" value=\"" + Html(nombre) + "\"" + marca +
                ">";
      }
      // The mark and its caption are one label: the caption names the box.
      r += "<label class=\"marca\" style=\"" + Posicion(m) + "\">" + input + "&nbsp;<span style=\"" + Fuente(e[9]) +
           "\">" + Html(etiqueta) + "</span></label>\r\n";
    } else if (tipo == "T") {
      // HOMBRE and MUJER both show the value of SEXO, yet each input is still requested under its
      // own name.
      const std::string campo = nombre == "HOMBRE" || nombre == "MUJER" ? std::string("SEXO") : nombre;
      const long long ancho = std::clamp<long long>(Numero(e[10]) * 23, -kLimite, kLimite);
      const std::string input = c.Entrada(nombre, Plano(c.Mostrado(campo)), e[11], static_cast<int>(ancho));
      const std::string etiqueta = Html(e[8]);
      std::string cuerpo;
      switch (Numero(e[7])) {
        case 0: cuerpo = etiqueta + "<BR>" + input; break;
        case 1: cuerpo = input + "<BR>" + etiqueta; break;
        case 2: cuerpo = etiqueta + "&nbsp;" + input; break;
        default: cuerpo = input;
      }
      r += "<div style=\"" + Posicion(k) + "\"><span style=\"" + Fuente(e[9]) + "\">" + cuerpo + "</span></div>\r\n";
    }
  }
  std::string sueltas;
  for (std::size_t i = 0; i < c.Elegidas.size(); ++i) {
    if (puesta[i]) continue;
    std::string clave = c.Elegidas[i];
    if (clave.empty()) continue;
    // The "+" is dropped so the box posts the bare code, as the sheet's own boxes do; GrabaHoja
    // puts it back when it builds the list.
    if (clave[0] == '+') clave.erase(0, 1);
    if (clave.empty()) continue;
    sueltas += "<BR><label><input type=\"checkbox\" name=\"PRU-" + Html(clave) + "\" value=\"" + Html(clave) +
               "\" checked> " + Html(c.Descripcion(clave)) + "</label>";
  }
  // The insertion waits until here because a later line may still tick a test. The offset stays
  // valid as the loop only appends to r; without an ADICIONAL2 table the tests go at the very
  // start.
  r.insert(hueco == std::string::npos ? 0 : hueco, sueltas);
  return r;
}

}  // namespace hoja
