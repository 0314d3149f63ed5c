// The tag handler of the template pages and its values: the session, the
// request and the loaded analysis, and the lists that the builders make.
// Texts of the program, of the request and of the database are escaped: a
// page only carries markup that a template, a builder or a stored page
// section wrote on purpose.
#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "web/tags/Etiquetas.h"
#include "web/Fila.h"


namespace etiquetas {

std::string Atributo(const std::string& text) { return Tipos::TrataPRE(text); }

std::string CierraSelect() { return "\r\n</select>"; }

namespace {

// A patient's pages greet him by name ("NOMBRE APE1 APE2"); his id stands in
// when the name is not there.
std::string NombrePaciente(const TPagina& pg) {
  std::string nombre;
  if (pg.nucleus) {
    TFila f(*pg.nucleus, "SELECT NOMBRE, APE1, APE2 FROM PACIENTE WHERE PID=:PID AND BAJA=" + pg.nucleus->T3000,
            {Param("PID", pg.sesion.Usuario.Codigo)});
    for (const char* c : {"NOMBRE", "APE1", "APE2"})
      if (!Trim(f.Texto(c)).empty()) nombre += (nombre.empty() ? "" : " ") + Trim(f.Texto(c));
  }
  return nombre.empty() ? pg.sesion.Usuario.Descripcion : nombre;
}

std::string Texto(const std::string& text) { return Tipos::TrataHTML(text); }

// A builder left unset (a module made without its lists) answers nothing.
std::string Llama(const std::function<std::string()>& builder) { return builder ? builder() : std::string(); }

// Index 0..9 of a "DEMOn" or "EXTRAn" tag after its prefix; -1 otherwise.
int Digito(const std::string& tag, std::size_t prefix) {
  if (tag.size() != prefix + 1) return -1;
  const char c = tag[prefix];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

int NumeroDemosL(const std::string& demosl) {
  // A comma-separated list of column names; an empty list has none.
  const std::string d = Trim(demosl);
  return d.empty() ? 0 : Tipos::NCampos(d, ',');
}

}  // namespace

Valor Valores(const TPagina& pg, const std::string& t, const std::string& tag, const TStringList& p) {
  // The prefix forms are recognised only as written, in upper case.
  if (tag.compare(0, 4, "DEMO") == 0) {
    const int n = Digito(tag, 4);
    return n < 0 ? std::string() : Texto(pg.ajustes.EtiquetasDemos[static_cast<std::size_t>(n)]);
  }
  if (tag.compare(0, 5, "EXTRA") == 0) {
    const int n = Digito(tag, 5);
    if (n < 0 || !pg.nucleus) return std::string();
    return Texto(pg.nucleus->EXTRA[static_cast<std::size_t>(n)]);
  }
  const Tadatos* analisis = pg.nucleus ? pg.nucleus->Adatos.get() : nullptr;
  if (t == "SID") return analisis ? Texto(analisis->SID) : std::string();
  if (t == "FECHA") return analisis ? Texto(FechaToStr(StrToIntDef(Trim(analisis->FECHA), 0))) : std::string();
  if (t == "FECHA1") return FormatDateTime("dd/mm/yyyy", Date() - 7);
  if (t == "FECHA2") return FormatDateTime("dd/mm/yyyy", Date());
  if (t == "SESIONID") return Atributo(pg.sesion.Usuario.SesionID);
  if (t == "ACCIONID") return Atributo(pg.sesion.Usuario.AccionID);
  if (t == "USR") return Texto(pg.sesion.Usuario.Codigo);
  if (t == "GRUPO") return Texto(pg.sesion.Usuario.Grupo);
  if (t == "DESCUSR") return Texto(pg.dm.SesionDePaciente() ? NombrePaciente(pg) : pg.sesion.Usuario.Descripcion);
  if (t == "DESCGRP") return Texto(pg.sesion.Usuario.DescGrupo);
  if (t == "HORA") return Texto(pg.sesion.Usuario.UltimoAcceso);
  if (t == "ERROR") return Texto(CambiaIdioma(pg.ajustes, pg.respuesta.TextoError));
  if (t == "AVISO") return Texto(CambiaIdioma(pg.ajustes, pg.respuesta.TextoAviso));
  if (t == "CONSULTA") return Texto(pg.Campo("CONSULTA"));
  if (t == "DIREXE") return Texto(pg.ajustes.DirPrograma);
  if (t == "LOGINPAG") return Atributo(pg.ajustes.PaginaPrincipal);
  if (t == "DIRPDF") return Atributo(pg.ajustes.URLPDF);
  if (t == "LABO") return pg.nucleus ? Texto(pg.nucleus->Labo_Nombre) : std::string();
  if (t == "VERSION") return Texto(CambiaIdioma(pg.ajustes, "VeredADU " + Tipos::CalculaVersion()));
  if (t == "NCOLS") {
    const int n = p.Count() > 0 ? StrToIntDef(p[0], 0) : 0;
    return IntToStr(static_cast<std::int64_t>(n) + NumeroDemosL(pg.sesion.Usuario.DemosL));
  }

  const TListasPagina& l = pg.listas;
  if (t == "LISTA")
    return pg.listado.ModoLista == 'A' || pg.listado.ModoLista == 'X' ? Llama(l.HazListado2) : Llama(l.HazListado);
  if (t == "DIR") return Llama(l.HazDirector);
  if (t == "MONITOR") return Llama(l.HazMonitor);
  if (t == "LISTAESTADO") return Llama(l.ListaEstado);
  if (t == "LISTAPET") return Llama(l.ListaPet);
  if (t == "LISTAPETLT") return Llama(l.ListaPetLT);
  if (t == "LISTACAT") return l.HazCatalogo ? l.HazCatalogo(true) : std::string();
  if (t == "LISTACAT2") return l.HazCatalogo ? l.HazCatalogo(false) : std::string();
  if (t == "LISTACATM") return Llama(l.HazCatalogoM);
  if (t == "GRUPOSLIS") return Llama(l.ListaGrupos);
  if (t == "USRLIS") return Llama(l.ListaUSR);
  if (t == "CITAS") return Llama(l.ListaCitas);
  if (t == "INFORMES") return Llama(l.ListaUltimos);
  if (t == "CITACION") return l.PintaHoja ? l.PintaHoja(StrToIntDef(p.Values("DESPLAZA"), 0)) : std::string();
  return std::nullopt;
}

}  // namespace etiquetas
