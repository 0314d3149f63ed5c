// The analysis list query: the list mode from the criteria, one statement over
// the patients and their analyses, and one text row per patient or analysis.
// Every value of the request enters the statement as a bound parameter; the
// session user's access condition (confined to the patient for a patient
// session) always applies.
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/text/Soundex.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/ErroresWeb.h"
#include "web/lists/Consulta.h"
#include "web/lists/Listas.h"

namespace {

constexpr int kDiasDemograficos = 180;

// A value read from the database as one field of a list row.
std::string Valor(const odbc::TQuery& q, const std::string& columna) {
  const odbc::TField* f = q.FindField(columna);
  std::string v = f && !f->IsNull() ? f->AsString() : std::string();
  for (char& c : v)
    if (c == '|') c = ' ';
  return v;
}

// The last part of a column reference ("A.WEB" gives "WEB").
std::string SinPrefijo(const std::string& c) {
  const std::size_t p = c.rfind('.');
  return Trim(p == std::string::npos ? c : c.substr(p + 1));
}

// The column list of a setting, each prefixed by the table alias.
std::string Columnas(const std::string& lista, const char* alias) {
  std::string r;
  const int n = Tipos::NCampos(lista, ',');
  for (int i = 1; i <= n; ++i) r += std::string(",") + alias + "." + SinPrefijo(Tipos::ExtraeCampo(lista, i, ','));
  return r;
}

}  // namespace

std::string listas::MarcaDeSesion(const std::string& sesion) {
  return LowerCase(MD5Hex("ft " + sesion).substr(0, 16));
}

std::string listas::NuevoFicheroCSV(const std::string& sesion) {
  // The list's file name is a capability of its own: random, so that neither
  // the session id nor another user's list can be derived from it.
  // Its second part binds it to the session that listed it.
  return "L" + RandomHex(16) + "-" + MarcaDeSesion(sesion) + ".csv";
}

bool listas::EsFicheroDeLaSesion(const std::string& nombre, const std::string& sesion) {
  // A session of its own (not the shared anonymous one) and its mark.
  if (sesion.empty() || SameText(sesion, "XSID")) return false;
  const std::string cola = "-" + MarcaDeSesion(sesion) + ".csv";
  return nombre.size() == 1 + 32 + cola.size() && nombre[0] == 'L' &&
         nombre.compare(nombre.size() - cola.size(), cola.size(), cola) == 0;
}

std::string listas::PreparaListado(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario,
                                   const TStringList& campos, const std::string& condicionAcceso,
                                   TListado& listado) {
  const listas::Posiciones pos = listas::PosicionesDe(n);
  const bool web = listas::Presente(n.WEB) && listas::EsListaColumnas(n.WEB);
  const bool web1 = listas::Presente(n.WEB1) && listas::EsListaColumnas(n.WEB1);
  const bool bloqueo = pos.bloqueo && listas::EsListaColumnas(n.BLOQUEO);
  if ((listas::Presente(n.WEB) && !web) || (listas::Presente(n.WEB1) && !web1) || (pos.bloqueo && !bloqueo))
    throw EMensajeWeb("Ajustes WEB, WEB1 o BLOQUEO no válidos"_w);

  // 1. The analysis condition.
  std::string cond;
  const std::string acceso = listas::CondicionListas(condicionAcceso);
  if (!Trim(acceso).empty()) cond += " AND (" + acceso + ")";
  if (!usuario.Valida) cond += " AND " + n.global + "<>'A'";
  const std::string filtro = campos.Values("FILTRO");
  std::string aplicado;
  if (!filtro.empty() && filtro != "*") {
    const int nf = Tipos::NCampos(usuario.Filtros, '\\');
    for (int i = 1; i <= nf; ++i) {
      const std::string item = Tipos::ExtraeCampo(usuario.Filtros, i, '\\');
      const std::size_t eq = item.find('=');
      if (eq == std::string::npos) continue;
      const std::string c = item.substr(eq + 1);
      if (!Trim(c).empty() && c == filtro) {
        cond += " AND (" + c + ")";
        aplicado = c;
        break;
      }
    }
  }
  RegLOG().Registra("cond: " + cond);

  // 2. The mode.
  char modo = 'M';
  if (!listado.ListaPID.empty()) modo = 'P';
  else if (!listado.ListaExtra4.empty()) modo = 'X';
  else if (!listado.ListaNombre.empty()) modo = 'A';
  else if (listado.SID >= 1) modo = 'N';
  else if (listado.Fecha >= 1) modo = 'F';
  else if (!listado.CondicionDemos.empty()) modo = 'D';
  listado.ModoLista = modo;
  RegLOG().Registra("Fecha : " + IntToStr(listado.Fecha) + " : " + std::string(1, modo));

  // 3. The statement of the mode.
  listado.TamPagina = 0;
  listado.PrimeraFila = 0;
  listado.ListaCortada = false;
  listado.ListaFilas.Clear();
  listado.ListaPreparada = true;
  const bool unido = modo == 'D' || modo == 'F' || modo == 'M' || modo == 'N';
  const std::vector<int> demos = listas::Demograficos(usuario.DemosL);
  std::string columnas = "A.PID,A.APE1,A.APE2,A.NOMBRE";
  if (modo == 'A' || modo == 'X') columnas += ",A.SEXO,A.FNAC";
  if (web) columnas += Columnas(n.WEB, "A");
  if (web1) columnas += Columnas(n.WEB1, "A");
  if (unido) {
    columnas += ",B.SID,B.FECHA,B.PRUEBAS,B.DEMOS";
    if (bloqueo) columnas += ",B." + SinPrefijo(n.BLOQUEO) + " AS BLOQUEOLISTA";
    for (int d : demos) columnas += ",B.DEMO" + IntToStr(d);
  }
  Parametros p;
  std::string where;
  std::string orden;
  bool tope = false;
  switch (modo) {
    case 'A': {
      const std::string clave = soundex::selector(listado.ListaNombre);
      if (clave.empty()) {
        // A name without letters or digits has no key: it matches no one.
        RegLOG().Registra("Nombre sin clave fonética"_w);
        return aplicado;
      }
      where = "A.SELECTOR LIKE :CLAVE";
      p.push_back(Param("CLAVE", clave + "%"));
      orden = "A.APE1,A.APE2,A.NOMBRE";
      tope = true;
      break;
    }
    case 'P': {
      std::vector<std::string> ids{listado.ListaPID};
      int g = 0;
      if (TryStrToInt(listado.ListaPID, g) && g > 0) {
        const std::string libre =
            n.LeeDato("SELECT LIBRE FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='PIDFMT'");
        const TStringList lineas(libre);
        for (const std::string& l : lineas) {
          if (Trim(l).empty()) continue;
          try {
            ids.push_back(Format(l, g));
          } catch (const EConvertError&) {
            RegLOG().Registra("PIDFMT no válido: "_w + l);
          }
        }
      }
      std::string lista;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string nombre = "P" + IntToStr(static_cast<long long>(i));
        lista += (i ? ",:" : ":") + nombre;
        p.push_back(Param(nombre, ids[i]));
      }
      where = "A.PID IN (" + lista + ")";
      orden = "A.PID";
      break;
    }
    case 'X':
      where = "A.EXTRA4=:EXTRA4";
      p.push_back(Param("EXTRA4", listado.ListaExtra4));
      orden = "A.PID";
      break;
    case 'N':
      where = "B.SID=:SID";
      p.push_back(Param("SID", listado.SID));
      if (listado.Fecha > 0) {
        where += listado.Hasta != 0 ? " AND B.FECHA BETWEEN :DESDE AND :HASTA" : " AND B.FECHA=:DESDE";
        p.push_back(Param("DESDE", listado.Fecha));
        if (listado.Hasta != 0) p.push_back(Param("HASTA", listado.Hasta));
      }
      orden = "B.FECHA DESC,B.SID";
      break;
    case 'F':
      where = listado.Hasta != 0 ? "B.FECHA BETWEEN :DESDE AND :HASTA" : "B.FECHA=:DESDE";
      p.push_back(Param("DESDE", listado.Fecha));
      if (listado.Hasta != 0) p.push_back(Param("HASTA", listado.Hasta));
      orden = "B.FECHA DESC,B.SID";
      tope = true;
      break;
    case 'D':
      // The demographic filter compares DEMO2 with the text sent, bound.
      where = "B.DEMO2=:DEMOS AND B.FECHA>=:DESDE";
      p.push_back(Param("DEMOS", listado.ListaDemos));
      p.push_back(Param("DESDE", InstanteToFecha(Date() - kDiasDemograficos)));
      orden = "B.FECHA DESC,B.SID";
      listado.TamPagina = 20;
      break;
    default: {
      int dias = StrToIntDef(Trim(campos.Values("DIAS")), 1);
      if (dias < 0) dias = 0;
      if (dias > 36500) dias = 36500;
      odbc::TParameter alta;
      alta.name = "ALTA";
      alta.SetDateTime(Now() - dias);
      alta.text = n.PasaFecha(Now() - dias);
      where = "B.ALTA>:ALTA";
      p.push_back(alta);
      if (campos.Values("ESTADO") != "T") where += " AND B." + n.global + "='A'";
      orden = "B.FECHA DESC,B.SID";
      tope = true;
      break;
    }
  }

  // A paged list counts its rows in the statement (LIMIT, OFFSET), and a
  // list with a cap reads one row past it: the placeholder patient "-",
  // which no list shows, is left out there too, so that neither counts it.
  if (listado.TamPagina > 0 || tope) where += " AND A.PID<>'-'";

  // 4. The live rows and the analysis condition.
  std::string sql;
  if (unido) {
    // The analyses are a derived table of their own, so that the access
    // condition's column names can only mean the analyses' columns.
    sql = "SELECT " + columnas + " FROM PACIENTE A JOIN (SELECT * FROM ADATOS WHERE BAJA=" + n.T3000 + cond +
          ") B ON A.PID=B.PID WHERE A.BAJA=" + n.T3000 + " AND B.BAJA=" + n.T3000 + " AND " + where + " " +
          ajustes.FiltroListasB;
  } else {
    sql = "SELECT " + columnas + " FROM PACIENTE A WHERE A.BAJA=" + n.T3000 + " AND " + where +
          " AND EXISTS (SELECT 1 FROM ADATOS B WHERE B.PID=A.PID AND B.BAJA=" + n.T3000 + cond + " " +
          ajustes.FiltroListas + ")";
  }
  sql += " ORDER BY " + orden;
  // One row past the cap tells that there are more than the list shows.
  if (tope) sql = n.LimitaFilas(sql, listas::kTope + 1);

  // 5. The rows.
  odbc::TQuery q(*n.Conexion);
  auto lee = [&](const std::string& texto) {
    RegLOG().Registra(texto);
    listado.ListaFilas.Clear();
    consulta::Prepara(q, texto, p);
    consulta::Cierra cierra{q};
    q.Open();
    for (int leidas = 0; !q.Eof(); q.Next()) {
      const std::string pid = Valor(q, "PID");
      if (pid == "-") continue;
      if (tope && ++leidas > listas::kTope) {
        listado.ListaCortada = true;
        break;
      }
      RegLOG().Registra("Pid correcto " + pid);
      std::string fila = pid + "|" + Valor(q, "APE1") + " " + Valor(q, "APE2") + "," + Valor(q, "NOMBRE");
      if (web) fila += "|" + Valor(q, "WEB");
      if (web1)
        fila += "|" + n.LeeDato("SELECT INTENTOS FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", pid)});
      if (unido) {
        fila += "|" + Valor(q, "SID") + "|" + Valor(q, "FECHA") + "|" + Valor(q, "PRUEBAS");
        if (bloqueo) fila += "|" + Valor(q, "BLOQUEOLISTA");
        const TStringList memo(Valor(q, "DEMOS"));
        for (int d : demos) fila += "|" + Valor(q, "DEMO" + IntToStr(d)) + "^" + memo.Values(IntToStr(d));
      } else if (modo == 'A' || modo == 'X') {
        fila += "|" + Valor(q, "SEXO") + "|" + Valor(q, "FNAC");
      }
      listado.ListaFilas.Add(fila);
    }
    RegLOG().Registra(texto);
  };
  if (listado.TamPagina <= 0 || listado.Desde < 0 || listado.Desde >= 1000000) {
    lee(sql);
    return aplicado;
  }
  // A paged list needs its rows up to the end of the page asked for and one
  // more (is there a next page?): the page, its links and its CSV are the
  // same as with every row, without reading thousands that no page shows.
  // Where the limit is a LIMIT suffix the database also skips the rows
  // before the page; a page that starts at or after the last row starts the
  // list again from its first row, and so reads that page.
  if (listado.Desde > 0 && n.LimiteAlFinal()) {
    lee(n.LimitaFilas(sql, listado.TamPagina + 1) + " OFFSET " + IntToStr(listado.Desde));
    listado.PrimeraFila = listado.Desde;
    if (listado.ListaFilas.Count() >= 2) return aplicado;
    listado.PrimeraFila = 0;
    lee(n.LimitaFilas(sql, listado.TamPagina + 1));
    return aplicado;
  }
  lee(n.LimitaFilas(sql, listado.Desde + listado.TamPagina + 1));
  return aplicado;
}
