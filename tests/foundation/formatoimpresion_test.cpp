/*
 * Pins down how HazFormatoImpresion turns column lines, with fields split by backslashes, into two
 * HTML rows: a template row with bracketed field names and a header row with captions. The helper
 * Haz gathers the returned column count and both output strings in one Hecho. The tests compare
 * whole strings, so a change of one blank or attribute in the markup breaks them.
 */
#include "foundation/FormatoImpresion.h"

#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

using Tipos::HazFormatoImpresion;

namespace {

struct Hecho {
  int columnas;
  std::string cabecera;
  std::string formato;
};

Hecho Haz(std::string_view lineas, const TStringList* dic = nullptr,
          std::string_view hdrtd = "<TH%s>%s</TH>") {
  Hecho h;
  h.columnas = HazFormatoImpresion(TStringList(lineas), dic, h.cabecera, h.formato, "<TR>", hdrtd);
  return h;
}

}  // namespace

TEST(HazFormatoImpresion, OneCellPerColumnLine) {
  // The fields are kind, flag, caption, style, font size, alignment and width. In the first case R
  // names RESULTADO, A adds the colon, N gives bold, 1 becomes SIZE +1, D aligns right and 20 is
  // the width. Widths of 1 and 2 are raised to 3 and 95 is cut to 80, while 0, negative or
  // unreadable widths give no attribute.
  struct Case {
    const char* linea;
    const char* celda;     // template cell
    const char* cabecera;  // header cell
  } cases[] = {
      {"R\\A\\Resultado\\N\\1\\D\\20",
       "<TD ALIGN=\"RIGHT\" WIDTH=20%>&nbsp;<FONT SIZE=\"+1\"><B>[:RESULTADO]</B></FONT>&nbsp;</TD>",
       "<TH ALIGN=\"RIGHT\" WIDTH=20%><xx>Resultado</xx></TH>"},
      {"D\\x\\Prueba\\C\\-2\\I\\2", "<TD ALIGN=\"LEFT\" WIDTH=3%>&nbsp;<FONT SIZE=\"-2\"><I>[DESCRIPCION]</I></FONT>&nbsp;</TD>",
       "<TH ALIGN=\"LEFT\" WIDTH=3%><xx>Prueba</xx></TH>"},
      {"U\\\\Unidades\\R\\0\\C\\95", "<TD ALIGN=\"CENTER\" WIDTH=80%>&nbsp;<I><B>[UNIDADES]</B></I>&nbsp;</TD>",
       "<TH ALIGN=\"CENTER\" WIDTH=80%><xx>Unidades</xx></TH>"},
      {"V\\A\\\\N\\0\\X\\0", "<TD><B>[:VALREF]</B></TD>", "<TH></TH>"},
      {"v", "<TD>[UI_VALREF]</TD>", "<TH></TH>"},
      {"C", "<TD>&nbsp;[COMENTARIO]&nbsp;</TD>", "<TH></TH>"},
      {"G\\A", "<TD>&nbsp;[:BMP]&nbsp;</TD>", "<TH></TH>"},
      {"P\\\\\\\\\\\\1", "<TD WIDTH=3%>&nbsp;[PATOLOGICO]&nbsp;</TD>", "<TH WIDTH=3%></TH>"},
      {"r\\A\\Valor\\I\\1", "<TD>&nbsp;<FONT SIZE=\"+1\">[:UI_RESULTADO]</FONT>&nbsp;</TD>",
       "<TH><xx>Valor</xx></TH>"},
      {"u\\\\\\\\\\\\-5", "<TD>&nbsp;[UI_UNIDADES]&nbsp;</TD>", "<TH></TH>"},
      {"U\\\\\\\\-2147483648\\\\x", "<TD>&nbsp;<FONT SIZE=\"-2147483648\">[UNIDADES]</FONT>&nbsp;</TD>",
       "<TH></TH>"},
  };
  for (const auto& c : cases) {
    const Hecho h = Haz(c.linea);
    EXPECT_EQ(h.columnas, 1) << c.linea;
    // The V and v cells lack the non-breaking blanks that surround the other kinds.
    EXPECT_EQ(h.formato, std::string("<TR VALIGN=\"TOP\">") + c.celda + "</TR>") << c.linea;
    EXPECT_EQ(h.cabecera, std::string("<TR>") + c.cabecera + "</TR>") << c.linea;
  }
}

TEST(HazFormatoImpresion, UnknownKindsAndEmptyLinesCountForNothing) {
  // The X line is complete but its kind is unknown, and the blank line is skipped, so two of the
  // four lines become columns.
  const Hecho h = Haz("X\\A\\Nada\\N\\1\\D\\20\r\n\r\nD\\\\Prueba\r\nR\\A\\Resultado\r\n");
  EXPECT_EQ(h.columnas, 2);
  EXPECT_EQ(h.formato,
            "<TR VALIGN=\"TOP\"><TD>&nbsp;[DESCRIPCION]&nbsp;</TD><TD>&nbsp;[:RESULTADO]&nbsp;</TD></TR>");
  EXPECT_EQ(h.cabecera, "<TR><TH><xx>Prueba</xx></TH><TH><xx>Resultado</xx></TH></TR>");

  const Hecho vacio = Haz("");
  EXPECT_EQ(vacio.columnas, 0);
  EXPECT_EQ(vacio.formato, "<TR VALIGN=\"TOP\"></TR>");
  EXPECT_EQ(vacio.cabecera, "<TR></TR>");
}

TEST(HazFormatoImpresion, CaptionsAreTranslatedAndTheCellPatternIsChecked) {
  TStringList dic("Resultado=Result\r\nUnidades=Units\r\n");
  // The lower-case "unidades" still finds Units, and the caption missing from dic stays as
  // written.
  const Hecho h = Haz("R\\A\\Resultado\r\nU\\\\unidades\r\nD\\\\Descripción"_w, &dic,
                      "<TD class=\"cab\"%s>%s</TD>");
  EXPECT_EQ(h.cabecera,
            "<TR><TD class=\"cab\"><xx>Result</xx></TD><TD class=\"cab\"><xx>Units</xx></TD>"
            "<TD class=\"cab\"><xx>Descripción</xx></TD></TR>"_w);
  // The pattern comes from a report parameter: only its known conversions run.
  std::string cab, fmt;
  // The pattern is given two values, attributes and caption, so a third %s has nothing to take.
  EXPECT_THROW(HazFormatoImpresion(TStringList("R"), nullptr, cab, fmt, "<TR>", "<TH%s>%s%s</TH>"),
               EConvertError);
  EXPECT_THROW(HazFormatoImpresion(TStringList("R"), nullptr, cab, fmt, "<TR>", "<TH%p>"), EConvertError);
}
