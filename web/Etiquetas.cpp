// The tag handler of the template pages.
#include "foundation/Tipos.h"
#include "platform/DateTime.h"
#include "platform/SysUtils.h"
#include "web/DMVeredadu.h"

std::string TDMVEREDADU::PageProducerHTMLTag(const std::string& tag, const TStringList& params) {
  (void)params;
  const std::string t = UpperCase(tag);
  // Texts of the program and of the request are escaped: a page never
  // carries markup that came from outside.
  if (t == "ERROR") return Tipos::TrataHTML(cambiaidioma(TextoError));
  if (t == "AVISO") return Tipos::TrataHTML(cambiaidioma(TextoAviso));
  if (t == "SESIONID") return Tipos::TrataHTML(Usuario.SesionID);
  if (t == "ACCIONID") return Usuario.AccionID;
  if (t == "USR") return Tipos::TrataHTML(Usuario.Codigo);
  if (t == "GRUPO") return Tipos::TrataHTML(Usuario.Grupo);
  if (t == "DESCUSR") return Tipos::TrataHTML(Usuario.Descripcion);
  if (t == "FECHA1") return FormatDateTime("dd/mm/yyyy", Date() - 7);
  if (t == "FECHA2") return FormatDateTime("dd/mm/yyyy", Date());
  return {};
}
