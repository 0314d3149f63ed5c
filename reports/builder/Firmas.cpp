// The texts of a report that are not a result value: the signatures of the
// validating staff, pictures of table ANAGRAMAS, cleaned comments and the
// fields of anticoagulation control results.
#include <algorithm>
#include <climits>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Format.h"
#include "reports/builder/Firmas.h"
#include "reports/builder/Genomicas.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/FirmantesInforme.h"
#include "reports/builder/state/ImagenesInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/tokens/Textos.h"

namespace {

// Null, no row and unreadable text give 0, which HazAnagrama takes as no usable size or scale.
std::int64_t Entero(const odbc::TQuery& q, const char* name) {
  const odbc::TField& f = q.FieldByName(name);
  if (q.Eof() || f.IsNull()) return 0;
  return StrToInt64Def(Trim(f.AsString()), 0);
}

const std::string& Bytes(const odbc::TQuery& q, const char* name) {
  // The static empty string gives the returned reference something that outlives the call when
  // there is no value. Otherwise treat the result as tied to the current row of q.
  static const std::string vacio;
  const odbc::TField& f = q.FieldByName(name);
  return q.Eof() || f.IsNull() ? vacio : f.Raw();
}

// A side of a scaled picture: scale percent of the stored size, kept within
// what the layout reads as a length.
int Lado(std::int64_t escala, std::int64_t lado) {
  // The product is made in 64 bits and limited before it is narrowed to int. The division drops
  // the fraction: 50 percent of 33 gives 16.
  const std::int64_t v = escala * lado / 100;
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, 1000000));
}

}  // namespace

namespace firmas {

std::string HazAnagrama(TNucleus& nucleo, ImagenesInforme& imagenes, const std::string& code, int escala) {
  // The code is the answer until every condition for the picture holds, so each failure below
  // falls back to plain text.
  std::string r = code;
  odbc::TQuery q(*nucleo.Conexion);
  consulta::Prepara(q,
                    "SELECT DESCRIPCION, ANAGRAMA, ANCHO, ALTO, ESCALA FROM ANAGRAMAS WHERE CODIGO=:CODIGO AND "
                    "TIPO='GIF'",
                    {Param("CODIGO", code)});
  consulta::Cierra c{q};
  q.Open();
  if (q.Eof()) return r;
  const std::string descripcion = Tipos::TrataHTML(consulta::Texto(q, "DESCRIPCION"));
  std::string ruta;
  const std::string& dibujo = Bytes(q, "ANAGRAMA");
  // A drawing of ten bytes or less counts as none: nothing is written, ruta stays empty and the
  // code is returned.
  if (dibujo.size() > 10) ruta = imagenes.Guarda("ANA", code, ".gif", dibujo);
  const std::int64_t ancho = Entero(q, "ANCHO"), alto = Entero(q, "ALTO");
  std::int64_t e = escala;
  // Only 0 asks for the stored scale. If that is 0 or null as well, or a negative scale was given,
  // the test on e below rejects the picture.
  if (e == 0) e = Entero(q, "ESCALA");
  // With a scale of 50, a stored picture of 200 by 80 is shown as 100 by 40.
  if (alto > 0 && ancho > 0 && e > 0 && !ruta.empty())
    r = Format("<IMG SRC=\"%s\" WIDTH=\"%d\" HEIGHT=\"%d\" ALT=\"%s\">", ruta, Lado(e, ancho), Lado(e, alto),
               SinTokens(descripcion));
  return r;
}

std::string HazComentario(const std::string& text, bool preformateado) {
  TStringList lineas(text);
  TStringList quedan;
  for (const std::string& l : lineas)
    if (!l.empty() && l[0] != '*') quedan.Add(l);
  std::string r;
  for (std::size_t i = 0; i < quedan.Count(); ++i) r += (i ? "\r\n" : "") + quedan[i];
  return preformateado ? Tipos::TrataPRE(r) : Tipos::TrataHTML(r);
}

std::string HazSintrom(TNucleus& nucleo, const TextosInforme& textos, const LineasInforme& lineas,
                       CursorInforme& cursor, char campo) {
  const tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr) return "";
  // The token escapes the answer: the pending text goes out escaped once.
  if (!it->ConValor) return textos.BuscaParam("PENDIENTE");
  const TStringList datos(it->Comentario);
  std::string r;
  switch (campo) {
    case 'A': {
      r = Trim(datos.Values("ANTICOAGULANTE"));
      // Only a value shaped like an identifier is looked up in CONSTS; free text is kept as typed,
      // and so is a code without a description.
      if (Tipos::EsIdent(r)) {
        const std::string d =
            Trim(nucleo.LeeDato("SELECT DESCRIPCION FROM CONSTS WHERE BLOQUE='SINTROM' AND ITEMS=:ITEMS",
                                {Param("ITEMS", r)}));
        if (!d.empty()) r = d;
      }
      break;
    }
    case 'C': {
      // The dosing lines have the date before '='. The latest date is kept, whatever the order of
      // the lines, and since the search starts at 0, a name that converts to 0 or less cannot win.
      int ultima = 0;
      for (const std::string& l : datos) {
        const std::size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        const int f = StrToFecha(Trim(l.substr(0, eq)));
        if (f > ultima) ultima = f;
      }
      r = FechaToStr(ultima > 0 ? DiaSiguiente(ultima) : 0);
      break;
    }
    case 'D':
      r = datos.Values("DIAGNOSTICO");
      break;
    case 'R':
      r = datos.Values("RANGO-INR");
      break;
    default:
      break;
  }
  // An empty field, or a letter not handled above, is not counted as written; neither is the
  // pending text, which returned earlier.
  if (!r.empty()) ++cursor.Escritos;
  return r;
}

// Works in two stages: first the signer codes are gathered in elegidos, then each is looked up in
// USUARIOS and adds its part to r. Which source supplies the codes depends on the analysis date
// against FechaVal.
std::string HazFirma(TNucleus& nucleo, const EncargoInforme& encargo, CursorInforme& cursor,
                     const TextosInforme& textos, const LineasInforme& lineas, const FirmantesInforme& firmantes,
                     ImagenesInforme& imagenes, char clase) {
  std::string r;
  // The layout it returns is dropped; the call is made because it sets GenReciente afresh, so it
  // must come before the test below. It also raises cursor.Escritos when the analysis has
  // molecular tests.
  genomicas::HazGenomicas(nucleo, encargo, cursor);
  if (nucleo.GenReciente) return r;
  const Tadatos* a = nucleo.Adatos.get();
  // The signers chosen, sorted and without repeats (letter case ignored).
  std::vector<std::string> elegidos;
  auto une = [&](const std::string& code) {
    // Search and comparison both ignore letter case; mixing the two kinds would break the order
    // that lower_bound relies on.
    auto it = std::lower_bound(elegidos.begin(), elegidos.end(), code,
                               [](const std::string& x, const std::string& k) { return AnsiCompareText(x, k) < 0; });
    if (it == elegidos.end() || !AnsiSameText(*it, code)) elegidos.insert(it, code);
  };
  const int fecha = a ? StrToIntDef(Trim(a->FECHA), 0) : 0;
  bool responsable = false;
  // A FechaVal of 0 keeps this branch for every date. An analysis dated exactly FechaVal already
  // takes the branches after it.
  if (AjustesProceso.FechaVal == 0 || fecha < AjustesProceso.FechaVal) {
    int mejor = 0;
    for (const auto& [clave, it] : lineas.Orden) {
      if (it == nullptr || !it->ConValor || it->QVAL.empty()) continue;
      if (!pertenece(it->Seccion1, it->Seccion2, it->Seccion3, lineas.Sector.S1, lineas.Sector.S2, lineas.Sector.S3))
        continue;
      const int rango = firmantes.Jerarquia(it->QVAL);
      // A higher rank discards the signers gathered so far, and an equal one joins them: ranks 2,
      // 3, 3 leave the two validators of rank 3. Rank 0 never signs, because mejor must be above
      // 0.
      if (rango > mejor) {
        elegidos.clear();
        mejor = rango;
      }
      if (rango == mejor && mejor > 0) une(it->QVAL);
    }
    // The range test protects the index into demo; a stored "*" counts as no signer.
    if (elegidos.empty() && a && nucleo.C_firmante >= 0 && nucleo.C_firmante <= 19) {
      const std::string v = a->demo[static_cast<std::size_t>(nucleo.C_firmante)];
      if (!v.empty() && v != "*") une(v);
    }
    if (elegidos.empty()) {
      const std::string v = textos.BuscaParam("RESPONSABLE");
      if (!v.empty()) {
        une(v);
        // Remembered so that the loop below lets a code unknown to USUARIOS sign with its own
        // text, which is allowed only for this source.
        responsable = true;
      }
    }
  } else if (a && a->Validador > " ") {
    une(a->Validador);
  } else if (clase == 'I' || clase == 'N') {
    // The text goes straight into r and elegidos stays empty, so the loop adds nothing; class 'R'
    // gets no text here.
    r = AjustesProceso.DobleVal;
  }
  for (const std::string& f : elegidos) {
    odbc::TQuery q(*nucleo.Conexion);
    consulta::Prepara(q, "SELECT NOMBRE, INICIALES, FIRMA FROM USUARIOS WHERE CODIGO=:CODIGO AND JERARQUIA>0",
                      {Param("CODIGO", f)});
    consulta::Cierra c{q};
    q.Open();
    if (q.Eof()) {
      // The responsible person named by the report's parameter need not be
      // a user of the system: then the parameter itself signs. A user
      // without a rank above 0 signs nothing, named there or not.
      if (responsable && clase != 'R') {
        if (!nucleo.LeeDato("SELECT CODIGO FROM USUARIOS WHERE CODIGO=:CODIGO", {Param("CODIGO", f)}).empty())
          RegLOG().Registra("RESPONSABLE " + f + ": el usuario no tiene JERARQUIA de firma, no firma");
        else
          r += Tipos::TrataHTML(f) + ", ";
      }
      continue;
    }
    std::string ruta;
    const std::string& firma = Bytes(q, "FIRMA");
    if (firma.size() > 10) ruta = imagenes.Guarda("FIR", f, ".gif", firma);
    switch (clase) {
      case 'N': {
        const std::string nombre = consulta::Texto(q, "NOMBRE");
        // A blank name is skipped whole, so no stray comma appears between signers.
        if (!nombre.empty()) r += Tipos::TrataHTML(nombre) + ", ";
        break;
      }
      case 'I':
        r += Tipos::TrataHTML(consulta::Texto(q, "INICIALES")) + ", ";
        break;
      case 'R':
        if (!ruta.empty()) r += Format("<IMG SRC=\"%s\">", ruta);
        break;
      default:
        break;
    }
  }
  // Names and initials each end in ", ", and the last pair is cut: "Ana, Luis, " becomes "Ana,
  // Luis". Picture elements end in ">" and are left alone.
  if (r.size() > 1 && r.back() == ' ') r.resize(r.size() - 2);
  return r;
}

}  // namespace firmas
