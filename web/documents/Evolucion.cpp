// The evolution page of a patient (action EVOLUCION): the results of up to ten
// of the patient's analyses side by side, one row per test and sample, under
// the heads of their sections, from the template evo.txt or a built-in head.
// Only analyses that the session user may see are shown, and the patient's
// name only when there is one; nothing of the page is left in files.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/text/Escapado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/results/Referencias.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/ErroresWeb.h"
#include "web/Fila.h"
#include "web/documents/Documentos.h"
#include "web/lists/Listas.h"

namespace {

constexpr int kColumnas = 10;

struct Analisis {
  std::int64_t sid;
  int fecha;
  std::string demos;
};

struct Resultado {
  std::string prueba, muestra;
  int columna;
  std::string valor, status;
  int fecha;
};

struct DatosPrueba {
  std::string descripcion, items, s1, s2, s3;
  std::int64_t grupo = 0, orden = 0;
};

bool EstaPendiente(const std::string& status) {
  if (status.empty()) return false;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(status[0])));
  return c == 'D' || c == 'F' || c == 'P';
}

bool EsMarcado(char flag) {
  return flag == '<' || flag == '>' || flag == 'H' || flag == 'L' || flag == 'P' || flag == 'R';
}

std::string Relleno(std::string s, std::size_t ancho, char c, bool izquierda) {
  if (s.size() < ancho) {
    if (izquierda) s.insert(0, ancho - s.size(), c);
    else s.append(ancho - s.size(), c);
  }
  return s;
}

// The link to another page of the evolution: it carries the patient and the
// position; the page's script posts it with the session fields, so that the
// session id never lands in a URL.
std::string Enlace(const std::string& programa, const std::string& pid, int pos, bool siguiente) {
  return "<a href=\"" + programa + "?accion=EVOLUCION&amp;pid=" + escapa::HTML(listas::Codifica(pid)) +
         "&amp;pos=" + IntToStr(pos) + "\" onclick=\"return paginaEvolucion(this)\"><img src=\"../public/images/" +
         (siguiente ? "aright.png" : "aleft.png") + "\" width=32 border=0 alt=\"" +
         (siguiente ? "Análisis anteriores"_w : "Análisis más recientes"_w) + "\"></a>";
}

std::string Reemplaza(const std::string& texto, const std::string& que, const std::string& por) {
  return StringReplace(texto, que, por, rfReplaceAll | rfIgnoreCase);
}

}  // namespace

std::string documentos::Evoluciona(TNucleus& n, const std::string& cabecera, const std::string& sesionId,
                                   const std::string& condicion, const std::string& pid, int pos) {
  if (pos < 0) pos = 0;
  // The database's empty code: "-" on ORACLE, the empty text elsewhere; a
  // sample equal to it is no sample. A section level is also unused when it
  // holds SQLNULO, the key the reports look an empty level up by.
  const std::string vacio = n.ClaveSeccionRaiz();
  // A page of the site: its doctype, language, title, style sheet and
  // header; the table goes in the page's main part.
  std::string pagina =
      "<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\">"
      "<title>Laboratorio - Evolución</title><link rel=\"stylesheet\" href=\"../public/estilo.css\">"_w
      "<style type=\"text/css\">.cabeza{background-color:#D5D77B}.dos{background-color:#F5F79B}"
      "</style><script src=\"../public/yrweb.js\"></script></head><body data-pagina=\"evolucion\">\r\n" +
      cabecera +
      "<form id=\"sesion\" method=\"post\" action=\"" + files::ExtractFileName(files::ProgramPath()) +
      "\"><input type=\"hidden\" name=\"SESIONID\" value=\"" + escapa::HTML(sesionId) +
      "\"></form><main><br>";
  bool propia = true;  // the page's start above is kept (not a whole page from the template)

  // The analyses that the session user may see, newest first.
  std::string where = "PID=:PID AND BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) where += " AND (" + n.condicion + ")";
  where += " AND (" + listas::CondicionListas(condicion) + ")";
  const std::string sql = "SELECT SID, FECHA, DEMOS FROM ADATOS WHERE " + where + " ORDER BY FECHA DESC, SID DESC";
  RegLOG().Registra(sql);
  std::vector<Analisis> analisis;
  {
    TFila fila(n, sql, {Param("PID", pid)});
    for (; fila.Existe(); fila.Siguiente())
      analisis.push_back({fila.Numero("SID"), static_cast<int>(fila.Numero("FECHA")), fila.Texto("DEMOS")});
  }
  // Nothing of a patient whose analyses the user may not see, not even the name.
  if (analisis.empty()) throw EMensajeWeb("Acceso denegado al análisis"_w);

  std::string ape1, ape2, nombre, sexo = "X", fnac;
  {
    TFila fila(n, "SELECT APE1, APE2, NOMBRE, SEXO, FNAC FROM PACIENTE WHERE PID=:PID AND BAJA=" + n.T3000,
               {Param("PID", pid)});
    if (fila.Existe()) {
      ape1 = fila.Texto("APE1");
      ape2 = fila.Texto("APE2");
      nombre = fila.Texto("NOMBRE");
      const std::string s = fila.Texto("SEXO");
      if (!s.empty()) sexo = s.substr(0, 1);
      fnac = fila.Texto("FNAC");
    }
  }

  const int total = static_cast<int>(analisis.size());
  std::string demote;
  std::string plantilla;
  bool conPlantilla = false;
  try {
    const std::string fichero = files::BesideProgram("evo.txt");
    if (files::FileExists(fichero)) {
      plantilla = Tipos::StringFromFile(fichero);
      conPlantilla = true;
    }
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
  }
  if (conPlantilla) {
    // The DEMOTE line names the demographic that heads the columns; it is
    // not part of the page.
    TStringList lineas(plantilla);
    demote = Trim(lineas.Values("DEMOTE"));
    std::string texto;
    for (const std::string& l : lineas)
      if (!StartsText("DEMOTE=", l)) texto += l + "\r\n";
    plantilla = texto;
    if (ContainsText(plantilla, "<html>")) {
      pagina.clear();
      propia = false;
    }
    const std::string programa = files::ExtractFileName(files::ProgramPath());
    const std::string antes = pos > 0 ? Enlace(programa, pid, std::max(0, pos - kColumnas), false) : "";
    const std::string despues =
        pos + kColumnas < total ? "&nbsp; &nbsp; &nbsp; " + Enlace(programa, pid, pos + kColumnas, true) : "";
    plantilla = Reemplaza(plantilla, "[APE1]", escapa::HTML(ape1));
    plantilla = Reemplaza(plantilla, "[APE2]", escapa::HTML(ape2));
    plantilla = Reemplaza(plantilla, "[NOMBRE]", escapa::HTML(nombre));
    plantilla = Reemplaza(plantilla, "[PID]", escapa::HTML(pid));
    plantilla = Reemplaza(plantilla, "[FECHA]", FormatDateTime("dd/mm/yyyy hh:nn", Now()));
    plantilla = Reemplaza(plantilla, "[ANTES]", antes);
    plantilla = Reemplaza(plantilla, "[DESPUES]", despues);
    if (pagina.empty()) {
      // The template is the whole page: the session form goes inside its body.
      const std::string forma = "<form id=\"sesion\" method=\"post\" action=\"" + programa +
                                "\"><input type=\"hidden\" name=\"SESIONID\" value=\"" +
                                escapa::HTML(sesionId) + "\"></form>";
      const std::size_t body = UpperCase(plantilla).find("<BODY");
      const std::size_t fin = body == std::string::npos ? std::string::npos : plantilla.find('>', body);
      if (fin != std::string::npos) plantilla.insert(fin + 1, forma);
      else plantilla = forma + plantilla;
    }
    pagina += plantilla;
  } else {
    pagina += "<h2>Informe Evolución</h2>\r\n Nº Historia <b>"_w + escapa::HTML(pid) + "</b>" +
              "<table width=95% border=1 cellspacing=0 cellspadding=0><tr class=cabeza><th>Prueba</th>";
  }

  // The columns: up to ten analyses from the first position.
  std::vector<Resultado> resultados;
  int columnas = 0;
  for (int i = pos; i < total && columnas < kColumnas; ++i, ++columnas) {
    const Analisis& a = analisis[static_cast<std::size_t>(i)];
    std::string cabeza = IntToStr(a.sid);
    if (!demote.empty()) {
      const std::string v = TStringList(a.demos).Values(demote);
      if (!v.empty()) cabeza = escapa::HTML(v);
    }
    pagina += "<th align=center>" + cabeza + "<br>" + FechaToStr(a.fecha) + "</th>";
    TFila fila(n,
               "SELECT PRUEBA, MUESTRA, VALOR, STATUS, FECHA FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" +
                   n.T3000,
               {Param("SID", a.sid), Param("FECHA", a.fecha)});
    for (; fila.Existe(); fila.Siguiente()) {
      std::string muestra = fila.Texto("MUESTRA");
      if (muestra == vacio) muestra.clear();
      resultados.push_back({fila.Texto("PRUEBA"), muestra, columnas, fila.Texto("VALOR"), fila.Texto("STATUS"),
                            static_cast<int>(fila.Numero("FECHA"))});
    }
  }
  pagina += "</tr>";
  std::stable_sort(resultados.begin(), resultados.end(), [](const Resultado& x, const Resultado& y) {
    return std::tie(x.prueba, x.muestra, x.columna) < std::tie(y.prueba, y.muestra, y.columna);
  });

  // The tests' catalogue data, read once each.
  std::map<std::string, DatosPrueba> pruebas;
  auto Prueba = [&](const std::string& codigo) -> const DatosPrueba& {
    auto it = pruebas.find(codigo);
    if (it != pruebas.end()) return it->second;
    DatosPrueba d;
    TFila fila(n,
               "SELECT DESCRIPCION, ITEMS, GRUPO, ORDEN, SECCION1, SECCION2, SECCION3 FROM PRUEBAS "
               "WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000,
               {Param("CODIGO", codigo)});
    if (fila.Existe()) {
      d.descripcion = fila.Texto("DESCRIPCION");
      d.items = fila.Texto("ITEMS");
      d.grupo = fila.Numero("GRUPO");
      d.orden = fila.Numero("ORDEN");
      d.s1 = fila.Texto("SECCION1");
      d.s2 = fila.Texto("SECCION2");
      d.s3 = fila.Texto("SECCION3");
    } else {
      d.descripcion = codigo;
    }
    return pruebas.emplace(codigo, d).first->second;
  };

  // One row per test and sample, keyed for the page's order.
  struct Fila {
    std::string clave, prueba, muestra, celdas;
  };
  std::vector<Fila> filas;
  for (std::size_t i = 0; i < resultados.size();) {
    const Resultado& r0 = resultados[i];
    const DatosPrueba& d = Prueba(r0.prueba);
    Fila f{Relleno(r0.muestra, 10, ' ', false) + Relleno(IntToStr(d.grupo), 8, '0', true) +
               Relleno(IntToStr(d.orden), 6, '0', true),
           r0.prueba, r0.muestra, {}};
    int siguiente = 0;
    for (; i < resultados.size() && resultados[i].prueba == r0.prueba && resultados[i].muestra == r0.muestra; ++i) {
      const Resultado& r = resultados[i];
      if (r.columna < siguiente) continue;  // one value per analysis and row
      for (; siguiente < r.columna; ++siguiente) f.celdas += "<td>&nbsp;</td>";
      std::string texto;
      if (EstaPendiente(r.status)) {
        texto = "Pendiente";
      } else {
        texto = escapa::HTML(r.valor);
        const char flag = Tipos::EsPato(sexo, PonEdad(IntToStr(r.fecha), fnac), r.valor, d.items);
        if (EsMarcado(flag)) texto = "<b class=rojo>" + texto + "</b>";
      }
      f.celdas += "<td align=right>" + texto + "&nbsp;</td>";
      ++siguiente;
    }
    for (; siguiente < columnas; ++siguiente) f.celdas += "<td>&nbsp;</td>";
    filas.push_back(std::move(f));
  }
  std::stable_sort(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) { return a.clave < b.clave; });

  // Section descriptions: level 1 by SECCION1 with an empty SECCION2, level 2
  // by SECCION2 with an empty SECCION3, level 3 by SECCION3.
  std::map<std::string, std::string> secciones;
  auto Seccion = [&](int nivel, const std::string& codigo) -> std::string {
    const std::string clave = IntToStr(nivel) + codigo;
    auto it = secciones.find(clave);
    if (it != secciones.end()) return it->second;
    std::string sqlS = "SELECT DESCRIPCION FROM SECCION WHERE BAJA=" + n.T3000;
    Parametros p{Param("C", codigo)};
    if (nivel == 1) sqlS += " AND SECCION1=:C AND SECCION2 IN (:V, :N)";
    else if (nivel == 2) sqlS += " AND SECCION2=:C AND SECCION3 IN (:V, :N)";
    else sqlS += " AND SECCION3=:C";
    if (nivel < 3) {
      p.push_back(Param("V", vacio));
      p.push_back(Param("N", n.SQLNULO));
    }
    std::string desc;
    {
      TFila fila(n, sqlS, p);
      if (fila.Existe()) desc = fila.Texto("DESCRIPCION");
    }
    return secciones.emplace(clave, escapa::HTML(desc)).first->second;
  };
  auto Codigo = [&](const std::string& c) { return c == vacio || c == n.SQLNULO ? std::string() : c; };

  std::string a1, a2, a3;
  bool primera = true;
  int k = 0;
  for (const Fila& f : filas) {
    const DatosPrueba& d = Prueba(f.prueba);
    const std::string s1 = Codigo(d.s1), s2 = Codigo(d.s2), s3 = Codigo(d.s3);
    std::string cabeza;
    if (primera || s1 != a1) {
      // A test without a section heads its rows with the root section's name.
      cabeza = "<b class=\"grande\">" + Seccion(1, s1.empty() ? vacio : s1) + "</b>";
      if (!s2.empty() && !s3.empty()) cabeza += "<br><b>" + Seccion(2, d.s2) + " " + Seccion(3, d.s3) + "</b>";
    } else if (s2 != a2) {
      if (!s2.empty()) cabeza = "<b>" + Seccion(2, d.s2) + (s3.empty() ? "" : " " + Seccion(3, d.s3)) + "</b>";
    } else if (s3 != a3) {
      if (!s3.empty()) cabeza = "<b>" + Seccion(3, d.s3) + "</b>";
    }
    if (!cabeza.empty())
      pagina += "<tr><td colspan=" + IntToStr(columnas + 1) + ">" + cabeza + "</td></tr>";
    primera = false;
    a1 = s1;
    a2 = s2;
    a3 = s3;
    pagina += std::string(k % 2 == 0 ? "<tr class=tres>" : "<tr class=dos>") + "<th align=left class=cabeza>" +
              escapa::HTML(d.descripcion) + (f.muestra.empty() ? "" : "<br>" + escapa::HTML(f.muestra)) +
              "</th>" + f.celdas + "</tr>";
    ++k;
  }
  pagina += propia ? "</table></main></body></html>" : "</table></body></html>";
  return pagina;
}
