// The field lookup of the request forms (ACCION RTABLA).
#include "web/fields/RTabla.h"

#include <algorithm>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

namespace {

std::string SinComillas(std::string s) {
  // Quotes go wherever they stand, not only at the ends: O'Neil becomes ONeil.
  std::erase_if(s, [](char c) { return c == '"' || c == '\''; });
  return s;
}

// A value as one item of the answer: the separator and line breaks would cut it.
std::string Item(std::string v) {
  // Each such character becomes a blank, so the length stays the same: "A|B" gives "A B".
  for (char& c : v)
    if (c == '|' || c == '\r' || c == '\n') c = ' ';
  return v;
}

}  // namespace

namespace rtabla {

// Answers one lookup per request, as name=value items that each end in "|". The fields are tried
// in a fixed order, PID, then PRUEBA, then DEMO0 to DEMO19, and the first one with a value
// decides; the rest are ignored.
std::string Responde(TNucleus& n, const TUSRWEB& usuario, bool sesionDePaciente, const TStringList& campos) {
  const std::string pid = SinComillas(UpperCase(Trim(campos.Values("PID"))));
  if (!pid.empty()) {
    // A patient's record is for whoever fills in requests: not for patient or
    // anonymous sessions, nor users without the request right.
    if (sesionDePaciente || !(usuario.VerPeticiones || usuario.Tipo == TipoUsuario::Administrador)) {
      RegLOG().Registra("RTABLA: paciente no permitido para " + usuario.Codigo);
      return "MENSAJE=Acceso no permitido|";
    }
    // The live row first, else the newest earlier version.
    const TStringList fila =
        n.LeeRegistro("SELECT * FROM PACIENTE WHERE PID=:PID ORDER BY BAJA DESC", false, {Param("PID", pid)});
    std::string r;
    std::string extras;
    for (std::size_t i = 0; i < fila.Count(); ++i) {
      const std::string nombre = fila.Names(i);
      std::string valor = fila.Values(nombre);
      if (SameText(nombre, "PWD")) continue;  // a credential, never answered
      // Kept raw for the loop after this one, which needs its line breaks; the EXTRAS item itself
      // goes out with them blanked.
      if (SameText(nombre, "EXTRAS")) extras = valor;
      if (SameText(nombre, "FNAC")) {
        const std::int64_t f = StrToInt64Def(valor, 0);
        // A birth date that is empty, not a number or not positive leaves its item out of the
        // answer.
        if (f <= 0) continue;
        valor = FormatDateTime("dd-mm-yyyy", FechaToInstante(static_cast<int>(f)));
      }
      r += nombre + "=" + Item(valor) + "|";
    }
    // Lines named 0 to 9 become items of their own: "3=Norte" is answered as "EXTRA3=Norte|".
    // Empty ones are skipped.
    const TStringList lineas(extras);
    for (int k = 0; k <= 9; ++k) {
      const std::string v = lineas.Values(IntToStr(k));
      if (!v.empty()) r += "EXTRA" + IntToStr(k) + "=" + Item(v) + "|";
    }
    return r;
  }

  const std::string prueba = SinComillas(UpperCase(Trim(campos.Values("PRUEBA"))));
  if (!prueba.empty()) {
    // The IS NULL test is needed because in SQL a null CLASE does not satisfy CLASE<>'@', and
    // those tests would be lost.
    const std::string condicion =
        "(CLASE IS NULL OR CLASE<>'@') AND SELECCIONABLE='S' AND BAJA=" + n.T3000;
    std::string desc;
    // Kept apart from the description, so that a test found with an empty description is not
    // reported as missing.
    bool hay = false;
    // CODIGO is tried first and a match there ends the search, so OPCIONAL counts only when no
    // code matches. Column names cannot be bound as parameters, so they come from this fixed list.
    for (const char* columna : {"CODIGO", "OPCIONAL"}) {
      TFila fila(n, std::string("SELECT DESCRIPCION FROM PRUEBAS WHERE ") + columna + "=:C AND " + condicion,
                 {Param("C", prueba)});
      if (fila.Existe()) {
        desc = fila.Texto("DESCRIPCION");
        hay = true;
        break;
      }
    }
    if (hay) return cp1252::ToUtf8("ADD=" + Item(prueba) + "|QUE=" + Item(desc) + "|");
    return cp1252::ToUtf8("MENSAJE=Código "_w + Item(prueba) + " no encontrado!|");
  }

  // Only the lowest-numbered field with a value is answered: with DEMO2 and DEMO5 both filled, the
  // answer holds DEMO2 alone.
  for (int k = 0; k < 20; ++k) {
    const std::string campo = "DEMO" + IntToStr(k);
    std::string valor = SinComillas(campos.Values(campo));
    if (valor.empty()) continue;
    // Only a value of up to ten bytes is looked up as a code, in the block named after the field;
    // a longer one is answered as it came, without its quotes.
    if (valor.size() <= 10) {
      TFila fila(n, "SELECT DESCRIPCION FROM CODIGOS WHERE BLOQUE=:B AND CODIGO=:C",
                 {Param("B", campo), Param("C", valor)});
      const std::string desc = fila.Texto("DESCRIPCION");
      // A code without a description keeps the value that was sent, so the field still gets an
      // answer.
      if (!desc.empty()) valor = desc;
    }
    return cp1252::ToUtf8(campo + "=" + Item(valor) + "|");
  }
  // Reached when none of the fields held a value: the answer is empty, without a message.
  return {};
}

}  // namespace rtabla
