// The request form: a stored request of the user's group, or a new one with
// the group's default tests and demographic codes.
#include "web/requests/Solicitudes.h"

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "labcore/Nucleus.h"
#include "web/Fila.h"
#include "web/catalogue/Catalogo.h"

namespace {

using catalogo::Html;

// The position of `que` in `texto` from `desde`, ignoring letter case.
std::size_t Busca(const std::string& texto, const std::string& que, std::size_t desde = 0) {
  // The callers use the position on the original text, which holds as long as the conversion to
  // upper case keeps the length.
  const std::string t = AnsiUpperCase(texto), q = AnsiUpperCase(que);
  return t.find(q, desde);
}

// "n=..." lines of a memo: the value under the number n.
std::string DeMemo(const TStringList& memo, const std::string& numero) { return memo.Values(numero); }

// Every "[_NAME]" replaced by its value, in one pass from left to right.
std::string Rellena(const std::string& texto, const std::function<std::string(const std::string&)>& valor) {
  // Copies the text between the tags and the value of each tag into a new string. The values are
  // not searched again, so one that itself contains "[_PID]" stays plain text.
  std::string r;
  std::size_t i = 0;
  for (;;) {
    const std::size_t at = texto.find("[_", i);
    if (at == std::string::npos) break;
    const std::size_t fin = texto.find(']', at + 2);
    // A tag without its closing bracket ends the search, and the rest is copied unchanged.
    if (fin == std::string::npos) break;
    r.append(texto, i, at - i);
    r += valor(texto.substr(at + 2, fin - at - 2));
    i = fin + 1;
  }
  r.append(texto, i, std::string::npos);
  return r;
}

// Marks options written exactly as "<option>text</option>", in any letter case; one with
// attributes does not match and the form stays as it was.
std::string MarcaOpcion(const std::string& form, const std::string& texto) {
  return StringReplace(form, "<option>" + texto + "</option>", "<option selected>" + texto + "</option>",
                       rfReplaceAll | rfIgnoreCase);
}

// A date of the form as "dd-mm-yyyy" when it is an integer date above 0.
std::string FechaGuiones(const std::string& v) {
  // The integer date 20240105 becomes "05-01-2024". Text that is no integer returns unchanged, so
  // a date already converted can pass through again.
  int n = 0;
  if (!TryStrToInt(Trim(v), n) || n <= 0) return v;
  return StringReplace(FechaToDDMMAAAA(n), "/", "-", rfReplaceAll);
}

}  // namespace

namespace solicitudes {

// Joins both memos of the group into one list of "name=value" lines. A bar counts as a line break,
// so "PRUEBAS=GLU,URE|DEMO3=01" gives two entries.
TStringList TextoGrupo(TNucleus& n, const std::string& grupo) {
  std::string texto;
  {
    TFila g(n, "SELECT PARAMETROS,COMENTARIO FROM WEBGRUPOS WHERE CODIGO=:CODIGO", {Param("CODIGO", grupo)});
    texto = g.Texto("PARAMETROS") + "\r\n" + g.Texto("COMENTARIO");
  }
  TStringList r;
  r.SetText(StringReplace(texto, "|", "\r\n", rfReplaceAll));
  return r;
}

// The codes of demographic field 3 are stored under the block "DEMO3".
std::string DescripcionDemo(TNucleus& n, int columna, const std::string& codigo) {
  TFila c(n, "SELECT DESCRIPCION FROM CODIGOS WHERE BLOQUE=:BLOQUE AND CODIGO=:CODIGO",
          {Param("BLOQUE", "DEMO" + IntToStr(columna)), Param("CODIGO", codigo)});
  return c.Texto("DESCRIPCION");
}

// Collects what FormularioCita needs: a stored request if there is a locator, otherwise a new one
// filled from the date, the patient and the defaults of the group. The group's settings are loaded
// in both cases, because the form also uses them to lock fields.
TCita LeeCita(TNucleus& n, const TUSRWEB& usuario, const TStringList& campos, const std::string& id, int fecha) {
  TCita cita;
  cita.grupo = TextoGrupo(n, usuario.Grupo);
  const TStringList& grupo = cita.grupo;
  TStringList& valores = cita.valores;

  const std::string localizador = Trim(id);
  cita.nueva = localizador.empty();
  // This text is for the log alone; the query below takes the locator as a parameter.
  RegLOG().Registra("select * from Buzon where localizador=" + Tipos::PoneComas(localizador));
  if (!localizador.empty()) {
    // Only the requests of the user's own group (every request for the administrator).
    std::string sql = "SELECT * FROM BUZON WHERE LOCALIZADOR=:LOC";
    Parametros p{Param("LOC", localizador)};
    if (usuario.Tipo != TipoUsuario::Administrador) {
      sql += " AND QUIEN=:QUIEN";
      p.push_back(Param("QUIEN", usuario.Grupo));
    }
    TFila f(n, sql, p);
    if (f.Existe()) {
      // Columns are copied under their upper-case names, which is how the form looks them up.
      // DEMOS and EXTRAS hold numbered lines of their own and go to separate lists.
      for (std::size_t i = 0; i < f.Columnas(); ++i) {
        const std::string nombre = UpperCase(f.NombreColumna(i));
        const std::string v = f.Texto(nombre);
        if (nombre == "DEMOS") cita.demos.SetText(v);
        else if (nombre == "EXTRAS") cita.extras.SetText(v);
        else if (!v.empty()) valores.SetValue(nombre, v);
      }
    } else {
      // A request of another group gets the same notice as one that does not exist. `nueva` stays
      // false, so the form keeps its read-only fields.
      cita.aviso = "Solicitud no encontrada";
    }
  } else {
    if (fecha > 0) valores.SetValue("FECHA", IntToStr(fecha));
    // A new request for a patient (the patient page's "Nueva solicitud para
    // este paciente" posts his PID) opens with his demographics.
    const std::string pid = Trim(campos.Values("PID"));
    if (!pid.empty() && pid != "-") {
      TPaciente paciente = BuscaPaciente(n, campos);
      if (paciente.hay) {
        TStringList conPaciente = campos;
        AplicaCampos(conPaciente, paciente.campos);
        for (const char* campo : {"PID", "APE1", "APE2", "NOMBRE", "SEXO", "FNAC"}) {
          const std::string v = conPaciente.Values(campo);
          if (!v.empty()) valores.SetValue(campo, v);
        }
      } else {
        // An unknown patient number is kept, so that the new request opens with the number
        // entered.
        valores.SetValue("PID", pid);
      }
      // Moved last, because the fields of the patient are still read above.
      cita.paciente = std::move(paciente.campos);
    }
    const std::string p = Trim(grupo.Values("PRUEBAS"));
    // Brings the group's list into the form of a stored one, which FormularioCita splits at the
    // backslash: "GLU,URE" becomes "+GLU\+URE\".
    if (!p.empty()) cita.pruebasDefecto = "+" + StringReplace(p, ",", "\\+", rfReplaceAll) + "\\";
    for (int k = 0; k < 20; ++k) {
      const std::string codigo = grupo.Values("DEMO" + IntToStr(k));
      if (codigo.empty()) continue;
      // The form shows descriptions, so the description is stored under the number of the field
      // instead of the group's code.
      cita.demos.SetValue(IntToStr(k), DescripcionDemo(n, k, codigo));
    }
  }

  // Today's date is written as an integer like the stored ones, so that the next step converts
  // both alike.
  if (valores.Values("FECHA").empty()) valores.SetValue("FECHA", FormatDateTime("yyyymmdd", Now()));
  valores.SetValue("FECHA", FechaGuiones(valores.Values("FECHA")));
  // A birth date of 0 is an unknown one.
  if (valores.Values("FNAC") == "0") valores.SetValue("FNAC", "");
  if (!valores.Values("FNAC").empty()) valores.SetValue("FNAC", FechaGuiones(valores.Values("FNAC")));
  return cita;
}

// Fills the form template in steps whose order matters: the page tags, the release of the fields,
// the request values, the marked options, the tests and at last the fields locked by the group.
std::string FormularioCita(TNucleus& n, const TAjustes& ajustes, const TCita& cita,
                           const std::function<std::string(const std::string& plantilla)>& produce) {
  const TStringList& grupo = cita.grupo;
  const TStringList& valores = cita.valores;
  // The form page, its tags filled as any page's.
  const std::string plantilla = Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPlantillas, "PETICION.HTM"));
  std::string form = produce(plantilla);
  // A new request can be edited throughout, so the word is removed from the whole page. This has
  // to come before the request values go in, which could contain it, and before the group's fields
  // are locked below.
  if (cita.nueva) form = StringReplace(form, "readonly", "", rfReplaceAll | rfIgnoreCase);

  form = Rellena(form, [&](const std::string& nombre) {
    const std::string k = UpperCase(nombre);
    if (k.compare(0, 4, "DEMO") == 0) return Html(DeMemo(cita.demos, k.substr(4)));
    if (k.compare(0, 5, "EXTRA") == 0) return Html(DeMemo(cita.extras, k.substr(5)));
    return Html(valores.Values(k));
  });

  const std::string sexo = UpperCase(Trim(valores.Values("SEXO")));
  if (sexo == "H") form = MarcaOpcion(form, "Hombre");
  if (sexo == "M") form = MarcaOpcion(form, "Mujer");
  const std::string idioma = UpperCase(Trim(cita.demos.Values("IDIOMA")));
  if (idioma == "INGLES" || idioma == "FRANCES") {
    const bool ingles = idioma == "INGLES";
    // The template may write the accent as a character or as an entity, or give the option a value
    // attribute. The three forms are tried in turn, and one that is absent changes nothing.
    form = MarcaOpcion(form, ingles ? "Inglés"_w : "Francés"_w);
    form = MarcaOpcion(form, ingles ? "Ingl&eacute;s" : "Franc&eacute;s");
    form = StringReplace(form, "<option value=\"" + idioma + "\">", "<option value=\"" + idioma + "\" selected>",
                         rfReplaceAll | rfIgnoreCase);
  }

  std::string pruebas = valores.Values("PRUEBAS");
  // Tests of a stored request appear ticked; the group's default tests are offered unticked.
  const bool guardada = !pruebas.empty();
  if (pruebas.empty()) pruebas = cita.pruebasDefecto;
  const int items = Tipos::NCampos(pruebas, '\\');
  // `j` numbers the placeholders from 0 and `k` the items from 1. With "+GLU\+URE\" GLU goes into
  // placeholder L0 as the box named L1, and URE into L1 as L2. An item without "+" uses up a `k`
  // but no placeholder.
  int j = 0;
  for (int k = 1; k <= items; ++k) {
    const std::string item = Tipos::ExtraeCampo(pruebas, k, '\\');
    // An empty item, such as the one after the final backslash, ends the list.
    if (item.empty()) break;
    if (item[0] != '+') continue;
    const std::string codigo = item.substr(1);
    const std::string hueco = "<b id=\"L" + IntToStr(j) + "\">&nbsp;</b>";
    const std::size_t at = Busca(form, hueco);
    ++j;
    // A test without a placeholder in the template is left out, though its number has been used.
    if (at == std::string::npos) continue;
    std::string descripcion;
    {
      TFila d(n, "SELECT DESCRIPCION FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000,
              {Param("CODIGO", codigo)});
      descripcion = d.Texto("DESCRIPCION");
    }
    // `j` has already moved on, so `j - 1` gives the box the id of the placeholder it replaces.
    const std::string casilla = "<b id=\"L" + IntToStr(j - 1) + "\"><label><input type=\"checkbox\" name=\"L" +
                                IntToStr(k) + "\" id=\"COD-" + Html(codigo) + "\" value=\"" + Html(codigo) + "\"" +
                                (guardada ? " checked" : "") + ">" + Html(descripcion) + "</label></b>";
    form.replace(at, hueco.size(), casilla);
  }

  for (int k = 0; k < 20; ++k) {
    if (grupo.Values("DEMO" + IntToStr(k)).empty()) continue;
    // The closing quote belongs to the search text, so DEMO1 does not match DEMO10. Fields for
    // which the group sets a code become read-only, in new and stored requests alike.
    const std::string nombre = "name=\"DEMO" + IntToStr(k) + "\"";
    const std::size_t at = Busca(form, nombre);
    if (at != std::string::npos) form.insert(at + nombre.size(), " readonly");
  }
  return form;
}

}  // namespace solicitudes
