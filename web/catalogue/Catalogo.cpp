// The test catalogue pages: the section tree, the test lists of a section or
// of a search, and the microbiology list.
#include "web/catalogue/Catalogo.h"

#include <array>

#include "foundation/text/Soundex.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

namespace catalogo {

std::string Html(const std::string& text) { return Tipos::TrataPRE(text); }

// Writes each byte other than an ASCII letter or digit as \xHH, so no quote or backslash of the
// text can end the JavaScript string or the HTML attribute around it: "A-1" becomes "A\x2D1". The
// cast to unsigned matters, since a negative char would index `hex` out of range.
std::string EnScript(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string r;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool simple = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (simple) {
      r += ch;
      continue;
    }
    r += "\\x";
    r += hex[c >> 4];
    r += hex[c & 15];
  }
  return r;
}

// Only the first character of the class decides. The result is an image name without its
// extension, and an empty or unknown class takes the caller's `otro`.
std::string IconoClase(const std::string& clase, const std::string& otro) {
  const char c = clase.empty() ? '\0' : clase[0];
  if (c == '#') return "perfil";
  if (c == '1') return "prueba";
  if (c == '@') return "muestra";
  return otro;
}

// Puts "!" before the LIKE wildcards and before "!" itself, so "A_1%" becomes "A!_1!%" and matches
// literally. It works only in a condition that declares ESCAPE '!', as the search below does.
std::string LiteralLike(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '!') r += '!';
    r += c;
  }
  return r;
}

}  // namespace catalogo

namespace {

using catalogo::Html;

// Stops after the FROM list so that a caller can still add a table before its WHERE. The
// conditions appended later depend on the aliases A and B.
const char kColumnas[] =
    "SELECT A.CODIGO,A.DESCRIPCION,A.OPCIONAL,A.CLASE,A.MUESTRA,B.DESCRIPCION AS SECCION FROM PRUEBAS A,SECCION B";

// The join of a test with its live section.
std::string UnionSeccion(const std::string& t3000) {
  // A section is identified by its three codes together. As this is an inner join, a test whose
  // section is not live drops out of the lists.
  return "A.SECCION1=B.SECCION1 AND A.SECCION2=B.SECCION2 AND A.SECCION3=B.SECCION3 AND B.BAJA=" + t3000;
}

struct TFilaPrueba {
  std::string codigo, descripcion, opcional, clase, muestra, seccion;
};

// The query must select the columns under the names in kColumnas, SECCION being the alias of the
// section's description.
std::vector<TFilaPrueba> LeePruebas(TNucleus& n, const std::string& sql, const Parametros& p) {
  std::vector<TFilaPrueba> r;
  for (TFila f(n, sql, p); f.Existe(); f.Siguiente())
    r.push_back({f.Texto("CODIGO"), f.Texto("DESCRIPCION"), f.Texto("OPCIONAL"), f.Texto("CLASE"),
                 f.Texto("MUESTRA"), f.Texto("SECCION")});
  return r;
}

// The table of tests; `casillas` 1: a checkbox in every row, 0: only in the
// rows that may be added to a request, -1: none.
std::string TablaPruebas(const std::vector<TFilaPrueba>& filas, int casillas) {
  std::string r = "<div class=\"centrado\"><TABLE class=\"listado\" cellspacing=\"0\" cellpadding=\"4\">\r\n";
  r += "<TR class=\"cablistado\"><TD></TD><TD></TD><TD>Código</TD><TD>Descripción</TD>"_w
       "<TD>Opcional</TD><TD>Sección</TD></TR>\r\n"_w;
  std::size_t i = 0;
  for (const TFilaPrueba& f : filas) {
    r += std::string("<TR class=\"") + (i++ % 2 == 0 ? "impar" : "par") + "\"><TD>";
    if (casillas == 1 || (casillas == 0 && f.muestra != "*"))
      r += "<input type=\"checkbox\" name=\"PRU-" + Html(f.codigo) + "\" id=\"" + Html(f.codigo) + "\" value=\"" +
           Html(f.descripcion) + "\" aria-label=\"" + Html(f.codigo + " " + f.descripcion) + "\">";
    // The code is written in two ways: EnScript where it stands inside the JavaScript call, Html
    // where it is text or a plain attribute.
    r += "</TD><TD><input type=\"image\" src=\"../public/images/" + catalogo::IconoClase(f.clase, "cero") +
         ".gif\" border=\"0\" alt=\"" + Html(Format("Ficha de %s"_w, f.codigo)) + "\" onclick=\"return prueba('" +
         catalogo::EnScript(f.codigo) + "')\"></TD>";
    r += "<TD>" + Html(f.codigo) + "</TD><TD>" + Html(f.descripcion) + "</TD><TD align=\"right\">" +
         Html(f.opcional) + "</TD><TD>" + Html(f.seccion) + "</TD></TR>\r\n";
  }
  // An empty result says so instead of showing a bare head row.
  if (filas.empty()) r += "<TR><TD colspan=\"6\" class=\"aviso\">Ninguna prueba coincide con la búsqueda</TD></TR>\r\n"_w;
  return r + "</TABLE></div>\r\n";
}

// Indexed by the section's level, 0 to 3; the words are the names of the icon files.
const char* const kNiveles[] = {"cero", "uno", "dos", "tres"};

// Builds a flat table that looks like a tree through indentation and hidden rows. Nothing here
// regroups the sections, so a branch stands above its children only as far as the GRUPO order puts
// it there.
std::string ArbolSecciones(TNucleus& n) {
  std::string r = "<TABLE class=\"seccion\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\r\n";
  struct TSeccion {
    std::string s1, s2, s3, descripcion;
  };
  std::vector<TSeccion> secciones;
  for (TFila f(n, "SELECT * FROM SECCION WHERE BAJA=" + n.T3000 + " ORDER BY GRUPO"); f.Existe(); f.Siguiente())
    secciones.push_back({f.Texto("SECCION1"), f.Texto("SECCION2"), f.Texto("SECCION3"), f.Texto("DESCRIPCION")});
  // A level the installation writes as its empty code (SQLNULO, "-") is unused.
  auto vacio = [&n](const std::string& c) { return c.empty() || (!n.SQLNULO.empty() && c == n.SQLNULO); };
  for (const TSeccion& s : secciones) {
    // The first unused code fixes the level: with "-" as the empty code, 10, 2, - is level 2 and
    // 10, -, - is level 1. Only a section with all three codes in use stays at 3.
    int nivel = 3;
    if (vacio(s.s1)) nivel = 0;
    else if (vacio(s.s2)) nivel = 1;
    else if (vacio(s.s3)) nivel = 2;
    // The rows of a branch carry its name (several rows share it, so it is
    // not an id); a branch's level icon is a button that shows or hides them.
    std::string atributos;
    // Rows of levels 2 and 3 start hidden under the name of their parent branch: 10, 2, 5 carries
    // "10_2" and 10, 2, - carries "10".
    if (nivel == 3) atributos = " data-grupo=\"" + Html(s.s1 + "_" + s.s2) + "\" style=\"display:none\"";
    if (nivel == 2) atributos = " data-grupo=\"" + Html(s.s1) + "\" style=\"display:none\"";
    std::string icono = "<img src=\"../public/images/" + std::string(kNiveles[nivel]) + ".gif\" border=\"0\" alt=\"\">";
    if (nivel == 2 || nivel == 1) {
      // Must build the same name as the children's data-grupo: the button of 10, 2, - passes
      // "10_2", the one of 10, -, - passes "10".
      const std::string grupo = nivel == 2 ? s.s1 + "_" + s.s2 : s.s1;
      icono = "<button type=\"button\" class=\"nivel\" aria-expanded=\"false\" aria-label=\"" +
              Html(Format("Secciones de %s"_w, s.descripcion)) + "\" onclick=\"return visualiza('" +
              catalogo::EnScript(grupo) + "', this)\">" + icono + "</button>";
    }
    std::string sangria;
    for (int k = 0; k < nivel * 8; ++k) sangria += "&nbsp;";
    // The three codes are joined with "-" into the path that comes back as SECTOR and that
    // CodigosDeSector takes apart.
    r += "<tr" + atributos + "><td>" + sangria + " " + icono +
         " <input type=\"image\" src=\"../public/images/consulta.gif\" alt=\"" +
         Html(Format("Búsqueda en %s"_w, s.descripcion)) + "\" onclick=\"seccion('" +
         catalogo::EnScript(s.s1 + "-" + s.s2 + "-" + s.s3) + "')\"> " + Html(s.descripcion) + " </td></tr>\r\n";
  }
  return r + "</TABLE>\r\n";
}

// The three codes of a section path. A code may itself be "-" (the mark of
// an unused level), which the path's separator hides: the path of a live
// section is read as that section's codes; any other path is split at "-".
std::array<std::string, 3> CodigosDeSector(TNucleus& n, const std::string& sector) {
  // Section 10 with "-" in its other two codes has the path "10----", which a plain split cannot
  // read back. `sector` must arrive in upper case, as HazCatalogo passes it; the codes are
  // returned as stored, so the query's equality finds them.
  for (TFila f(n, "SELECT SECCION1,SECCION2,SECCION3 FROM SECCION WHERE BAJA=" + n.T3000); f.Existe(); f.Siguiente()) {
    std::array<std::string, 3> c{f.Texto("SECCION1"), f.Texto("SECCION2"), f.Texto("SECCION3")};
    if (UpperCase(c[0] + "-" + c[1] + "-" + c[2]) == sector) return c;
  }
  return {Tipos::ExtraeCampo(sector, 1, '-'), Tipos::ExtraeCampo(sector, 2, '-'), Tipos::ExtraeCampo(sector, 3, '-')};
}

}  // namespace

// With neither a search text nor a section it returns the section tree; otherwise a list of tests,
// where the search text wins if both are given.
std::string catalogo::HazCatalogo(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, bool publicado) {
  const std::string buscador = UpperCase(Trim(campos.Values("BUSCADOR")));
  const std::string sector = UpperCase(Trim(campos.Values("SECTOR")));
  if (buscador.empty() && sector.empty()) return CambiaIdioma(ajustes, ArbolSecciones(n));
  // The published list needs both the caller's flag and the site's setting. It then selects
  // through the CATALOGO row with state S, in place of the test's own SELECCIONABLE mark.
  const bool soloPublicadas = publicado && ajustes.CatalogoPublico;
  std::string sql = kColumnas;
  if (soloPublicadas) sql += ",CATALOGO C";
  sql += " WHERE A.BAJA=" + n.T3000 + " AND " + UnionSeccion(n.T3000);
  sql += soloPublicadas ? " AND C.CODIGO=A.CODIGO AND C.ESTADO='S'" : " AND A.SELECCIONABLE IN ('S','R')";
  Parametros p;
  if (buscador.empty()) {
    sql += " AND A.SECCION1=:S1 AND A.SECCION2=:S2 AND A.SECCION3=:S3";
    const std::array<std::string, 3> s = CodigosDeSector(n, sector);
    p.push_back(Param("S1", s[0]));
    p.push_back(Param("S2", s[1]));
    p.push_back(Param("S3", s[2]));
  } else {
    // A test matches when its code contains the text, when OPCIONAL equals it, or when it sounds
    // alike. The parentheses hold the alternatives together; without them, AND binding tighter
    // than OR would let tests in past the conditions above.
    sql += " AND (A.CODIGO LIKE :CODIGO ESCAPE '!' OR A.OPCIONAL=:OPCIONAL";
    p.push_back(Param("CODIGO", "%" + catalogo::LiteralLike(buscador) + "%"));
    p.push_back(Param("OPCIONAL", buscador));
    const std::string fonetica = soundex::sndx2(buscador);
    // A text without a phonetic code adds no condition, and so no parameter either.
    if (!fonetica.empty()) {
      sql += " OR A.SOUNDEX LIKE :SOUNDEX";
      p.push_back(Param("SOUNDEX", fonetica));
    }
    sql += ")";
  }
  sql += " ORDER BY A.DESCRIPCION";
  // When tests are being added to a request, rows whose sample is "*" get no checkbox; in the
  // other uses no row has one.
  const bool anadir = campos.Values("ACCION") == "MASPRUEBAS";
  return CambiaIdioma(ajustes, TablaPruebas(LeePruebas(n, sql, p), anadir ? 0 : -1));
}

// Lists only tests whose sample is "*", the very rows that mode 0 of TablaPruebas leaves without a
// checkbox, hence mode 1 here.
std::string catalogo::HazCatalogoM(TNucleus& n, const TAjustes& ajustes) {
  const std::string sql = std::string(kColumnas) +
                          " WHERE A.MUESTRA='*' AND A.SELECCIONABLE IN('S','R') AND A.BAJA=" + n.T3000 +
                          " AND " + UnionSeccion(n.T3000) + " ORDER BY A.DESCRIPCION";
  return CambiaIdioma(ajustes, TablaPruebas(LeePruebas(n, sql, {}), 1));
}
