// The dispatch table of a group (action GRUPOINI): the analyses of a day
// (BTNACC), or the table rebuilt from the group's analyses of the last 100
// days (BTNINI).
#include "foundation/text/Escapado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/ErroresWeb.h"
#include "web/batches/MarcoEnvios.h"
#include "web/Fila.h"
#include "web/admin/Transaccion.h"
#include "web/batches/Lotes.h"
#include "web/lists/Estado.h"
#include "web/lists/EstadoAnalisis.h"

namespace {

constexpr const char* kBloqueo = "((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";
constexpr int kMaxDia = 1000;
constexpr int kDias = 100;

std::int64_t Cuenta(TNucleus& n, const std::string& where, std::int64_t sid, int fecha) {
  TFila f(n, "SELECT COUNT(*) AS N FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000 + " AND " + where,
          {Param("SID", sid), Param("FECHA", fecha)});
  return f.Numero("N");
}

}  // namespace

// The way back from the dispatch page: the administrator to the group's page,
// a group to its menu (posted with the session's fields, as the pages do).
std::string lotes::VueltaEnvios(const TUSRWEB& usuario, const TStringList& campos, const std::string& grupo) {
  const bool admin = usuario.Tipo == TipoUsuario::Administrador;
  std::string r = "<form method=\"post\" action=\"yrweb\"><p>";
  r += "<input type=\"hidden\" name=\"ACCION\" value=\"" + std::string(admin ? "GRUPO" : "MENU") + "\">";
  r += "<input type=\"hidden\" name=\"SESIONID\" value=\"" + escapa::HTML(campos.Values("SESIONID")) + "\">";
  r += "<input type=\"hidden\" name=\"ACCIONID\" value=\"" + escapa::HTML(campos.Values("ACCIONID")) + "\">";
  if (admin)
    r += "<input type=\"hidden\" name=\"CODIGO\" value=\"" + escapa::HTML(grupo) +
         "\"><input type=\"hidden\" name=\"MODO\" value=\"MODIFICAR\">";
  return r + "<button type=\"submit\">" + (admin ? "Volver al grupo" : "Volver al menú"_w) + "</button></p></form>";
}

std::string lotes::IniEnvios(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos) {
  const std::string tipo = Trim(campos.Values("TIPO"));
  const std::string grupo = Trim(campos.Values("CODIGO"));
  const std::string fechaTexto = Trim(campos.Values("FECHA"));
  const int fecha = fechaTexto.empty() ? 0 : StrToFecha(fechaTexto);
  std::string r = kMarcoEnvios;

  // A group works only on its own table; the administrator on any group's.
  if (usuario.Tipo != TipoUsuario::Administrador && !SameText(grupo, usuario.Codigo))
    throw EMensajeWeb("Acceso no válido: ("_w + usuario.Codigo + ")   " + "Grupo de otro centro");
  std::string sqlwhere;
  {
    TFila f(n, "SELECT PARAMETROS FROM WEBGRUPOS WHERE CODIGO=:CODIGO", {Param("CODIGO", grupo)});
    if (!f.Existe()) {
      // No group: no table to show or rebuild, only the page frame.
      RegLOG().Registra("Grupo no encontrado: " + grupo);
      return r + VueltaEnvios(usuario, campos, grupo) + "</body></html>";
    }
    sqlwhere = Trim(TStringList(f.Texto("PARAMETROS")).Values("SQLWHERE"));
  }
  const std::string condicion = sqlwhere.empty() ? std::string(kBloqueo) : "(" + sqlwhere + ") AND " + kBloqueo;

  if (tipo == "BTNACC" && fecha == 0) {
    // A day that does not read lists nothing: the page says why.
    r += "<p class=\"error\">" +
         escapa::HTML(fechaTexto.empty() ? "Escriba el día como dd/mm/aaaa"_w : AvisoFechaIlegible(fechaTexto)) +
         "</p>";
  } else if (tipo == "BTNACC") {
    // The demographic columns that the site names, under their names (as the
    // site's lists show them); a column without a name is left out.
    std::vector<int> demos;
    for (int i = 0; i < 10; ++i)
      if (!Trim(ajustes.EtiquetasDemos[static_cast<std::size_t>(i)]).empty()) demos.push_back(i);
    std::string sql = "SELECT SID, FECHA";
    for (int i : demos) sql += ", DEMO" + IntToStr(i);
    sql += " FROM ADATOS WHERE FECHA=:FECHA AND BAJA=" + n.T3000 + " AND " + condicion + " ORDER BY FECHA DESC, SID";
    RegLOG().Registra(sql);
    r += "<table class=\"listado\" cellspacing=\"0\" cellpadding=\"4\">";
    r += "<tr class=\"cablistado\"><td>Análisis</td><td>Fecha</td>"_w;
    for (int i : demos) r += "<td>" + escapa::HTML(Trim(ajustes.EtiquetasDemos[static_cast<std::size_t>(i)])) + "</td>";
    r += "</tr>";
    TFila f(n, n.LimitaFilas(sql, kMaxDia), {Param("FECHA", fecha)});
    int k = 0;
    for (; f.Existe(); f.Siguiente(), ++k) {
      r += std::string("<tr class=\"") + (k % 2 == 0 ? "impar" : "par") + "\">";
      r += "<td align=\"right\">" + IntToStr(f.Numero("SID")) + "</td>";
      r += "<td align=\"right\">" + FechaToStr(static_cast<int>(f.Numero("FECHA"))) + "</td>";
      for (int i : demos) r += "<td>" + escapa::HTML(f.Texto("DEMO" + IntToStr(i))) + "</td>";
      r += "</tr>";
    }
    if (k == 0) r += "<tr><td colspan=\"" + IntToStr(static_cast<int>(demos.size()) + 2) + "\">" + escapa::HTML("Ningún análisis del día "_w + FechaToStr(fecha)) + "</td></tr>";
    r += "</table>";
  } else if (tipo == "BTNINI") {
    // The whole rebuild happens at once: a request made at the same time
    // waits for it and then rebuilds the table again from the same rows.
    administracion::TTransaccion t(n);
    n.EjecutaQuery("DELETE FROM ENVIOSWEB WHERE CENTRO=:CENTRO", true, {Param("CENTRO", grupo)});
    const int desde = InstanteToFecha(Now() - kDias);
    std::vector<int> dias;
    {
      TFila f(n,
              "SELECT DISTINCT FECHA FROM ADATOS WHERE " + n.global + "='A' AND FECHA>:DESDE AND BAJA=" + n.T3000 +
                  " AND " + condicion + " ORDER BY FECHA",
              {Param("DESDE", desde)});
      for (; f.Existe(); f.Siguiente()) dias.push_back(static_cast<int>(f.Numero("FECHA")));
    }
    for (int d : dias) r += FechaToStr(d) + "<br>";
    std::string lista = n.global + "='A' AND BAJA=" + n.T3000 + " AND " + condicion;
    if (!Trim(n.condicion).empty()) lista += " AND (" + n.condicion + ")";
    for (int d : dias) {
      std::vector<std::int64_t> sids;
      {
        TFila f(n, "SELECT SID FROM ADATOS WHERE FECHA=:FECHA AND " + lista + " ORDER BY SID", {Param("FECHA", d)});
        for (; f.Existe(); f.Siguiente()) sids.push_back(f.Numero("SID"));
      }
      for (std::int64_t sid : sids) {
        r += Format("%d - %s<br>", static_cast<long long>(sid), FechaToStr(d));
        const bool completo = !listas::EsPendiente(n, sid, d);
        const bool enviado =
            completo &&
            Cuenta(n, "(STATUS IS NULL OR STATUS NOT IN " + estado_analisis::ListaSQL(estado_analisis::kInformados) + ")",
                   sid, d) == 0;
        n.EjecutaQuery("INSERT INTO ENVIOSWEB (CENTRO, FECHA, SID, COMPLETO, ENVIADO, QUIEN, CUANDO) VALUES "
                       "(:CENTRO, :FECHA, :SID, :COMPLETO, :ENVIADO, '', " + n.T3000 + ")",
                       true,
                       {Param("CENTRO", grupo), Param("FECHA", d), Param("SID", sid), Param("COMPLETO", completo ? 1 : 0),
                        Param("ENVIADO", enviado ? 1 : 0)});
      }
    }
    t.Confirma();
  }
  return r + VueltaEnvios(usuario, campos, grupo) + "</body></html>";
}
