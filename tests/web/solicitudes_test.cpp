// The parts of the request pages that need no database: the input elements
// of the request sheet's fields, the computed fields that the request holds
// and the demographic defaults of a patient lookup that found no one.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"
#include "web/requests/Solicitudes.h"

namespace {

TEST(Solicitudes, InputElementsOfTheSheetFields) {
  TAjustes ajustes;
  ajustes.EtiquetasDemos[3] = "Prioridad";
  struct Caso {
    const char *campo, *valor;
    int ancho;
    const char* elemento;
  } casos[] = {
      // Width 0 (and always for the birth date) is 92 units of 0.16 ex.
      {"APE1", "A<1", 0,
       "<input type=\"text\" style=\"font-size:100%;width:14.7ex\" aria-label=\"Primer apellido\" name=\"APE1\" "
       "value=\"A&lt;1\">"},
      {"FNAC", "19800102", 40,
       "<input type=\"text\" style=\"font-size:100%;width:14.7ex\" aria-label=\"Fecha de nacimiento\" name=\"FNAC\" "
       "value=\"02/01/1980\" class=\"numero\" maxlength=\"10\">"},
      {"FECHA", "20240315", 50,
       "<input type=\"text\" style=\"font-size:100%;width:8.0ex\" aria-label=\"Fecha\" name=\"FECHA\" "
       "value=\"15/03/2024\" class=\"numero\" onkeydown=\"FechaActual()\" maxlength=\"10\">"},
      {"FECHA", "hoy", 50,
       "<input type=\"text\" style=\"font-size:100%;width:8.0ex\" aria-label=\"Fecha\" name=\"FECHA\" "
       "value=\"hoy\" class=\"numero\" onkeydown=\"FechaActual()\" maxlength=\"10\">"},
      {"HOMBRE", "H", 0, "<input type=\"radio\" name=\"SEXO\" aria-label=\"Hombre\" value=\"H\" checked>"},
      {"MUJER", "H", 0, "<input type=\"radio\" name=\"SEXO\" aria-label=\"Mujer\" value=\"M\">"},
      {"MUJER", "2", 0, "<input type=\"radio\" name=\"SEXO\" aria-label=\"Mujer\" value=\"M\" checked>"},
      {"CITA", "W\"1", 0, "<input type=\"hidden\" name=\"CITA\" value=\"W&quot;1\">W&quot;1"},
      // A demographic field without allowed codes is a text box named by the site's label.
      {"DEMO3", "x", 0,
       "<input type=\"text\" style=\"font-size:100%;width:14.7ex\" aria-label=\"Prioridad\" name=\"DEMO3\" "
       "value=\"x\">"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(solicitudes::TipoCampo(nullptr, ajustes, c.campo, c.valor, "", c.ancho), c.elemento)
        << c.campo << " " << c.valor;
}

TEST(Solicitudes, ComputedFieldsOfTheRequest) {
  struct Caso {
    const char *clase, *nombre, *texto;
  } casos[] = {
      {"#P", "CLASE", "Perfil"},   {"1", "CLASE", "Prueba"}, {"@", "CLASE", "Tipo de Muestra"},
      {"X", "CLASE", ""},          {"#P", "VALREF", ""},     {"1", "OTRO", ""},
      // Without the data core the fields of the database have no text.
      {"1", "SECCION", ""},        {"1", "TUBO", ""},        {"#P", "COMPO:#FFF", ""},
  };
  for (const Caso& c : casos) {
    TStringList campos;
    campos.SetValue("CLASE", c.clase);
    EXPECT_EQ(solicitudes::CamposEspeciales(nullptr, campos, c.nombre), c.texto) << c.clase << " " << c.nombre;
  }
}

TEST(Solicitudes, DemographicDefaultsOnlyForTheEmptyFields) {
  TUSRWEB usuario;
  for (std::size_t i = 0; i < usuario.Demos.size(); ++i) usuario.Demos[i] = "d" + std::to_string(i);
  TStringList campos;
  campos.SetValue("DEMO1", "propio");
  campos.SetValue("DEMO4", "otro");
  const solicitudes::TCampos puestos = solicitudes::DemosPorDefecto(usuario, campos);
  ASSERT_EQ(puestos.size(), 8u);
  AplicaCampos(campos, puestos);
  for (int i = 0; i < 10; ++i) {
    const std::string esperado = i == 1 ? "propio" : i == 4 ? "otro" : "d" + std::to_string(i);
    EXPECT_EQ(campos.Values("DEMO" + std::to_string(i)), esperado) << i;
  }
}

}  // namespace
