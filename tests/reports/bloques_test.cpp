// The blocks written after a report line: the antibiogram layouts, curves,
// checklists and graph pictures, as golden markup on the demo's report
// blocks analyses (99401, 99402), with payloads changed in memory for the
// edge cases.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;
using informe::SinRutas;
using informe::LineaDe;
using informe::Prepara;

namespace {

// What one block writes for the line `clave` in the section (s1, s2).
template <typename F>
std::string Bloque(TDMImprime& b, const std::string& s1, const std::string& s2, const std::string& clave, F bloque) {
  // The block functions take no line or section as argument, so both have to be set up on the
  // builder first: the section by its two codes, then the line by its key. Repeating this on each
  // call lets one builder serve a whole table of cases in different sections.
  b.CargaSector(s1, s2, "");
  // The line found becomes Lineas.ItemActual, which is how a block knows the line it writes for.
  // Prepara must have loaded the lines before, or there is nothing to find.
  b.Busca(clave);
  // EXPECT rather than ASSERT, since the fatal assertions of gtest only compile in functions
  // returning void and this one returns the markup. The key goes into the message because the
  // check is shared by all callers.
  EXPECT_NE(b.Lineas.ItemActual, nullptr) << clave;
  // Emptying the parser's document right before the block runs makes Documento() hold this block's
  // output alone. Without it the text of the previous case would still be in front and the
  // comparison for equality would fail.
  b.Salida.PARSER.Inicializa();
  bloque();
  // Picture paths depend on the folder of the demo site, so the expected strings carry SRC="*" in
  // their place. The other attributes, such as the width, are still compared.
  return SinRutas(b.Salida.PARSER.Documento());
}

// Replaces the payload of a test's results in the data core's memory; no query is run, so the demo
// database shared by the suite keeps its rows. The change lasts until the results are loaded again
// or, at the latest, until TearDown drops the data core. A code that matches no result changes
// nothing and reports nothing.
void Payload(TNucleus& n, const std::string& prueba, const std::string& binario) {
  // The loop variable must be a reference: with a copy the blocks would go on reading the demo's
  // own payload.
  for (tResultado& r : n.Resultados)
    if (r.PRUEBA == prueba) r.BINARIO = binario;
}

}  // namespace

// Fixes the exact markup of the three antibiogram writers on stored demo data, for each back end
// the suite runs with, against the same strings. Any change to a tag, an attribute or a CRLF in
// these layouts has to be made here as well.
TEST_P(DemoInforme, AntibiogramLayoutsGolden) {
  // The fixture owns the builder; this reference is good until the next Carga, Abre or TearDown,
  // each of which destroys it.
  TDMImprime& b = Carga("99402");
  // Has to come after Carga and before the first Bloque, because it loads and orders the lines
  // that Busca looks through.
  Prepara(b);
  // The germ list and one table germs x antibiotics: also the automatic
  // layout's choice when an antibiotic is shared by two germs.
  const std::string unaTabla =
       "<BLOCKQUOTE><xx>Germen aislado 1:</xx> <b><XG HEMOC:1=SAUR>Staphylococcus aureus</XG> - <XH HEMOC:1>10000 ufc/ml</XH></b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- Comprobar sensibilidad a meticilina</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><xx>Enterobacteria aislada 2:</xx> <b><XG HEMOC:2=ECOLI>Escherichia coli</XG> - <XH HEMOC:2>Escaso</XH></b></BLOCKQUOTE><BR>\r\n"
       "<br>\r\n"
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>- Antibiograma -</B></xx></CAPTION>\r\n"
       "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD><TD ALIGN=\"CENTER\"><xx><B>Staphylococcus aureus</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>Escherichia coli</B></xx></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=OXA>Oxacilina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Sensible</XJ></TD><TD ALIGN=\"CENTER\">&nbsp;</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:2=GEN>Gentamicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:2>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:2>Resistente</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:3=CIP>Ciprofloxacino</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:3>Intermedio</XJ></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:3>Sensible</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:4=VAN>Vancomicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:4>Sensible</XJ></TD><TD ALIGN=\"CENTER\">&nbsp;</TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n";
  struct Caso {
    const char* nombre;
    // Second code of the section, used together with "BLQ". The two lines under test sit in
    // different sections, HEMOC in MIC and EXUDA in MIA, so it varies by case.
    const char* s2;
    const char* clave;
    // Each lambda has a type of its own, so std::function is what lets them share one array. They
    // capture the builder by reference and must run while it is alive, which the loop below does.
    std::function<void()> bloque;
    std::string esperado;
  };
  // HazMicro0 takes two flags: the first puts the germ list before the table, the second adds a
  // CMI column after each germ. HazMicro1 writes one table per germ, stacked for false and side by
  // side for true, and leaves out rows a germ has no letter for: Escherichia coli gets two rows,
  // not four. HazMicro2 chooses: HEMOC's germs share Gentamicina and Ciprofloxacino, giving the
  // same text as HazMicro0(true, false), while EXUDA's share none, giving the side by side form.
  const Caso casos[] = {
      {"germ list and one table", "MIC", "HEMOC", [&] { b.HazMicro0(true, false); },
       unaTabla},
      {"germ list and MIC columns", "MIC", "HEMOC", [&] { b.HazMicro0(true, true); },
       "<BLOCKQUOTE><xx>Germen aislado 1:</xx> <b><XG HEMOC:1=SAUR>Staphylococcus aureus</XG> - <XH HEMOC:1>10000 ufc/ml</XH></b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- Comprobar sensibilidad a meticilina</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><xx>Enterobacteria aislada 2:</xx> <b><XG HEMOC:2=ECOLI>Escherichia coli</XG> - <XH HEMOC:2>Escaso</XH></b></BLOCKQUOTE><BR>\r\n"
       "<br>\r\n"
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>- Antibiograma -</B></xx></CAPTION>\r\n"
       "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD><TD ALIGN=\"CENTER\"><xx><B>Staphylococcus aureus</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>CMI</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>Escherichia coli</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>CMI</B></xx></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=OXA>Oxacilina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:1:1>&lt;0.25</XK></TD><TD ALIGN=\"CENTER\">&nbsp;</TD><TD ALIGN=\"CENTER\"><XK HEMOC:2:1></XK></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:2=GEN>Gentamicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:2>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:1:2>&lt;0.5</XK></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:2>Resistente</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:2:2>&gt;8</XK></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:3=CIP>Ciprofloxacino</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:3>Intermedio</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:1:3>1</XK></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:3>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:2:3>&lt;0.25</XK></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:4=VAN>Vancomicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:4>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:1:4>1</XK></TD><TD ALIGN=\"CENTER\">&nbsp;</TD><TD ALIGN=\"CENTER\"><XK HEMOC:2:4></XK></TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"one table without germ list", "MIC", "HEMOC", [&] { b.HazMicro0(false, false); },
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>- Antibiograma -</B></xx></CAPTION>\r\n"
       "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD><TD ALIGN=\"CENTER\"><xx><B>Staphylococcus aureus</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>Escherichia coli</B></xx></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=OXA>Oxacilina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Sensible</XJ></TD><TD ALIGN=\"CENTER\">&nbsp;</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:2=GEN>Gentamicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:2>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:2>Resistente</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:3=CIP>Ciprofloxacino</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:3>Intermedio</XJ></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:2:3>Sensible</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:4=VAN>Vancomicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:4>Sensible</XJ></TD><TD ALIGN=\"CENTER\">&nbsp;</TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"small tables one below the other", "MIC", "HEMOC", [&] { b.HazMicro1(false); },
       "<BLOCKQUOTE>Germen aislado 1: <b>Staphylococcus aureus - 10000 ufc/ml</b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE>Enterobacteria aislada 2: <b>Escherichia coli - Escaso</b></BLOCKQUOTE><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER>\r\n"
       "<!--ZENTA PARRAFO-->\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Staphylococcus aureus</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Oxacilina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Gentamicina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Ciprofloxacino</TD><TD ALIGN=\"CENTER\">Intermedio</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Vancomicina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "</TABLE>\r\n"
       "<BR>\r\n"
       "<!--ZENTA /PARRAFO-->\r\n"
       "<!--ZENTA PARRAFO-->\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Escherichia coli</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Gentamicina</TD><TD ALIGN=\"CENTER\">Resistente</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Ciprofloxacino</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "</TABLE>\r\n"
       "<!--ZENTA /PARRAFO-->\r\n"
       "</CENTER>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
      {"small tables two per row", "MIC", "HEMOC", [&] { b.HazMicro1(true); },
       "<BLOCKQUOTE>Germen aislado 1: <b>Staphylococcus aureus - 10000 ufc/ml</b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE>Enterobacteria aislada 2: <b>Escherichia coli - Escaso</b></BLOCKQUOTE><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER>\r\n"
       "<TABLE CELLPADDING=\"10\">\r\n"
       "<TR>\r\n"
       "<TD>\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Staphylococcus aureus</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Oxacilina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Gentamicina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Ciprofloxacino</TD><TD ALIGN=\"CENTER\">Intermedio</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Vancomicina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "</TABLE>\r\n"
       "</TD>\r\n"
       "<TD>\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Escherichia coli</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Gentamicina</TD><TD ALIGN=\"CENTER\">Resistente</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Ciprofloxacino</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "</TABLE>\r\n"
       "</TD>\r\n"
       "</TR>\r\n"
       "</TABLE>\r\n"
       "</CENTER>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
      {"automatic, shared antibiotics", "MIC", "HEMOC", [&] { b.HazMicro2(); },
       unaTabla},
      {"automatic, no shared antibiotic", "MIA", "EXUDA", [&] { b.HazMicro2(); },
       "<BLOCKQUOTE>Germen aislado 1: <b>Pseudomonas aeruginosa - &gt;100000 ufc/ml</b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE>Germen aislado 2: <b>Streptococcus pyogenes - Abundante</b></BLOCKQUOTE><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER>\r\n"
       "<TABLE CELLPADDING=\"10\">\r\n"
       "<TR>\r\n"
       "<TD>\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Pseudomonas aeruginosa</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Ceftazidima</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "</TABLE>\r\n"
       "</TD>\r\n"
       "<TD>\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>Streptococcus pyogenes</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Penicilina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Eritromicina</TD><TD ALIGN=\"CENTER\">Resistente</TD></TR>\r\n"
       "</TABLE>\r\n"
       "</TD>\r\n"
       "</TR>\r\n"
       "</TABLE>\r\n"
       "</CENTER>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
  };
  for (const Caso& c : casos) {
    // The comparison below is one source line for every case, so the name in the trace is what
    // tells which layout failed. The loop goes on after a mismatch and reports the others too.
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Bloque(b, "BLQ", c.s2, c.clave, c.bloque), c.esperado);
  }
}

// Feeds hand-written payloads to the same writers. The first line holds the number of germs, a
// code and name for each, then their counts; the second does the same for the antibiotics without
// counts; after that comes one line per antibiotic with one letter per germ. So "Sx" and "R-"
// under OXA and VAN mean Sensible and Resistente for germ 1 and nothing for germ 2.
TEST_P(DemoInforme, AntibiogramEdgeCases) {
  TDMImprime& b = Carga("99402");
  // Runs once, before the payloads change, so the set of lines and their order come from the
  // demo's own data. The cases then alter only what the block reads for the HEMOC line.
  Prepara(b);
  struct Caso {
    const char* nombre;
    std::string binario;
    std::function<void()> bloque;
    std::string esperado;
  };
  // Only capital letters count: x, a, ? and - give a germ no column and an antibiotic no row. A
  // numeric count such as 5 gets "ufc/ml" added, while Escaso stays as it is. Quotes and angle
  // brackets in codes and names come out as entities, and so do square brackets, which mark fields
  // in the templates, as in [HEMOC:RESULTADO]. With CMI columns a single germ still gets a header
  // row, unlike the plain layout.
  const Caso casos[] = {
      // One germ, the default layout: no number, no header row, bracketed by
      // the table directives; a worded count without UFC.
      {"one germ", "1\\SAUR\\Staphylococcus aureus\\Escaso\r\n2\\OXA\\Oxacilina\\VAN\\Vancomicina\r\nR\r\nS",
       [&] { b.HazMicro0(true, false); },
       "<BLOCKQUOTE><xx>Germen aislado:</xx> <b><XG HEMOC:1=SAUR>Staphylococcus aureus</XG> - <XH HEMOC:1>Escaso</XH></b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- Comprobar sensibilidad a meticilina</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>Antibiograma de grampositivos</B></xx></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=OXA>Oxacilina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Resistente</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:2=VAN>Vancomicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:2>Sensible</XJ></TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
      // A germ without a counting letter: listed, no column, no table of its own.
      {"germ without letters", "2\\SAUR\\S. aureus\\ECOLI\\E. coli\\10000\\\r\n2\\OXA\\Oxacilina\\VAN\\Vancomicina\r\nSx\r\nR-",
       [&] { b.HazMicro0(true, false); },
       "<BLOCKQUOTE><xx>Germen aislado 1:</xx> <b><XG HEMOC:1=SAUR>S. aureus</XG> - <XH HEMOC:1>10000 ufc/ml</XH></b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- Comprobar sensibilidad a meticilina</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE><xx>Enterobacteria aislada 2:</xx> <b><XG HEMOC:2=ECOLI>E. coli</XG></b></BLOCKQUOTE><BR>\r\n"
       "<br>\r\n"
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>Antibiograma de grampositivos</B></xx></CAPTION>\r\n"
       "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD><TD ALIGN=\"CENTER\"><xx><B>S. aureus</B></xx></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=OXA>Oxacilina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Sensible</XJ></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:2=VAN>Vancomicina</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:2>Resistente</XJ></TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"germ without letters, per germ", "2\\SAUR\\S. aureus\\ECOLI\\E. coli\\10000\\\r\n2\\OXA\\Oxacilina\\VAN\\Vancomicina\r\nSx\r\nR-",
       [&] { b.HazMicro1(false); },
       "<BLOCKQUOTE>Germen aislado 1: <b>S. aureus - 10000 ufc/ml</b></BLOCKQUOTE><BR>\r\n"
       "<BLOCKQUOTE>Enterobacteria aislada 2: <b>E. coli</b></BLOCKQUOTE><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER>\r\n"
       "<!--ZENTA PARRAFO-->\r\n"
       "<TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><B>S. aureus</B></CAPTION>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Oxacilina</TD><TD ALIGN=\"CENTER\">Sensible</TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\">Vancomicina</TD><TD ALIGN=\"CENTER\">Resistente</TD></TR>\r\n"
       "</TABLE>\r\n"
       "<!--ZENTA /PARRAFO-->\r\n"
       "</CENTER>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
      // Lists that disagree, letters outside A..Z, codes that would break the tags.
      {"disagreeing lists", "1\\X\"><B\\Germen [NOMBRE]\\5\r\n3\\A1\\Uno\\A2]\\Dos\\A3\\Tres\r\nS\r\n?\r\na1\r\n",
       [&] { b.HazMicro0(true, true); },
       "<BLOCKQUOTE><xx>Germen aislado:</xx> <b><XG HEMOC:1=X&quot;&gt;&lt;B>Germen &#91;NOMBRE&#93;</XG> - <XH HEMOC:1>5 ufc/ml</XH></b></BLOCKQUOTE><BR>\r\n"
       "<br>\r\n"
       "<!--ZENTA TABLA CABECERA=\"0\"-->\r\n"
       "<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"0\" CELLSPACING=\"2\">\r\n"
       "<CAPTION><xx><B>- Antibiograma -</B></xx></CAPTION>\r\n"
       "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD><TD ALIGN=\"CENTER\"><xx><B>Germen &#91;NOMBRE&#93;</B></xx></TD><TD ALIGN=\"CENTER\"><xx><B>CMI</B></xx></TD></TR>\r\n"
       "<TR><TD BGCOLOR=\"#DDDDDD\"><XI HEMOC:1=A1>Uno</XI></TD><TD ALIGN=\"CENTER\"><XJ HEMOC:1:1>Sensible</XJ></TD><TD ALIGN=\"CENTER\"><XK HEMOC:1:1></XK></TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"
       "<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"},
      {"no counting letter at all", "1\\SAUR\\S. aureus\\\r\n1\\OXA\\Oxacilina\r\nx", [&] { b.HazMicro0(false, false); },
       ""},
      {"no germ", "0\r\n1\\OXA\\Oxacilina\r\nS", [&] { b.HazMicro2(); }, ""},
      {"empty payload", "", [&] { b.HazMicro1(true); }, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The payload is set before the block runs and without preparing the builder again, so this
    // also relies on the blocks reading BINARIO at the moment they are called.
    Payload(*n_, "HEMOC", c.binario);
    EXPECT_EQ(Bloque(b, "BLQ", "-", "HEMOC", c.bloque), c.esperado);
  }
  // A line without a value writes no block.
  LineaDe(b, "HEMOC")->ConValor = false;
  EXPECT_EQ(Bloque(b, "BLQ", "MIC", "HEMOC", [&] { b.HazMicro0(true, true); }), "");
}

// Covers the other place where germs appear: inside the expanded result field, behind the value,
// in italics and without the numbering the block layouts give them.
TEST_P(DemoInforme, GermListInTheResultText) {
  TDMImprime& b = Carga("99402");
  Prepara(b);
  b.CargaSector("BLQ", "MIC", "");
  // Set in memory after the section has been loaded, so that 3 is the value in force whatever the
  // section itself carries. The stored section is left alone.
  b.Textos.Parametros.SetValue("ANTIBIOGRAMA", "3");
  // The field names its test, so no Busca is needed here. Linea empties the parser itself and cuts
  // the final CRLF, which is why the expected text ends at the closing tag.
  EXPECT_EQ(informe::Linea(b, "[HEMOC:RESULTADO]"),
            "<XR HEMOC=20240612121000>Positivo<i>Staphylococcus aureus - 10000 ufc/ml</i><BR>&nbsp;<i>Escherichia coli - Escaso</i><BR></XR>");
}

TEST_P(DemoInforme, CurvesChecklistsAndGraphsGolden) {
  TDMImprime& b = Carga("99401");
  Prepara(b);
  struct Caso {
    const char* nombre;
    const char* clave;
    std::function<void()> bloque;
    // Bytes above 127 are written as escapes because the markup is Windows-1252: \xB5 is the micro
    // sign and \xED the accented i of "Sí", one byte each.
    std::string esperado;
  };
  // The curve turns with its number of times: 8 are laid out as columns with the units last, 9 as
  // rows with the units under each test's name. A missing value is shown as "-". In the checklist
  // a ticked entry is bold with the "Sí" picture and an unticked one plain with "No". Of the
  // graphs only the one 800 pixels wide is scaled to 95%; those of 600 and 320 keep their own
  // size.
  const Caso casos[] = {
      {"curve of 8 times", "SOG8", [&] { b.HazCurva(); },
       "<CENTER><TABLE CELLPADDING=\"5\" CELLSPACING=\"0\">\r\n"
       "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TH>&nbsp;</TH><TH>-15m</TH><TH>Basal</TH><TH>30m</TH><TH>60m</TH><TH>90m</TH><TH>120m</TH><TH>150m</TH><TH>180m</TH><TH>Unidades</TH></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>Glucosa</TD><TD>86</TD><TD>88</TD><TD>140</TD><TD>165</TD><TD>150</TD><TD>132</TD><TD>110</TD><TD>92</TD><TD>mg/dL</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>Insulina</TD><TD>-</TD><TD>6.2</TD><TD>-</TD><TD>48</TD><TD>-</TD><TD>35</TD><TD>-</TD><TD>-</TD><TD>\xB5UI/mL</TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"curve of 9 times and one time with only -", "SOG9", [&] { b.HazCurva(); },
       "<CENTER><TABLE CELLPADDING=\"5\" CELLSPACING=\"0\">\r\n"
       "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TD>&nbsp;</TD><TD><B>Glucosa</B><BR><SMALL>mg/dL</SMALL></TD><TD><B>Insulina</B><BR><SMALL>\xB5UI/mL</SMALL></TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>Basal</TD><TD>90</TD><TD>5.9</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>15m</TD><TD>118</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>30m</TD><TD>142</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>45m</TD><TD>160</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>60m</TD><TD>171</TD><TD>51</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>90m</TD><TD>158</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>120m</TD><TD>131</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>150m</TD><TD>104</TD><TD>-</TD></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>180m</TD><TD>95</TD><TD>-</TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"checklist", "CHKPRE", [&] { b.HazPlana(); },
       "<BLOCKQUOTE><BLOCKQUOTE>\r\n"
       "<IMG SRC=\"*\" WIDTH=\"16\" HEIGHT=\"16\" ALT=\"S\xED\"> <B>Ayuno de 8 horas</B><BR>\r\n"
       "<IMG SRC=\"*\" WIDTH=\"16\" HEIGHT=\"16\" ALT=\"No\"> Muestra hemolizada<BR>\r\n"
       "<IMG SRC=\"*\" WIDTH=\"16\" HEIGHT=\"16\" ALT=\"S\xED\"> <B>Etiquetado correcto</B><BR>\r\n"
       "</BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"},
      {"GIF 800 pixels wide", "ECG", [&] { b.HazGrafo(); },
       "<TABLE WIDTH=100%><TR><TD><CENTER><IMG SRC=\"*\" width=\"95%\"></CENTER></TD></TR></TABLE>\r\n"},
      {"GIF 600 pixels wide", "ESPIRO", [&] { b.HazGrafo(); },
       "<TABLE WIDTH=100%><TR><TD><CENTER><IMG SRC=\"*\"></CENTER></TD></TR></TABLE>\r\n"},
      {"JPEG 320 pixels wide", "ECOG", [&] { b.HazGrafoJPG(); },
       "<TABLE WIDTH=100%><TR><TD><CENTER><IMG SRC=\"*\"></CENTER></TD></TR></TABLE>\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The key doubles as the test's code, and all these lines are written under the section "-".
    EXPECT_EQ(Bloque(b, "BLQ", "-", c.clave, c.bloque), c.esperado);
  }
}

// Curve payloads start with "@=", then test codes and times in minutes; a value's key is the code
// alone for time 0 and code+minutes otherwise, as in GLU and GLU+30. A test missing from the
// catalogue appears under its code with an empty unit. In checklists 1 and 2 choose the pictures,
// other non-zero numbers give the bare text, and a list with only zeros or non-numbers writes
// nothing.
TEST_P(DemoInforme, CurveChecklistAndGraphEdgeCases) {
  TDMImprime& b = Carga("99401");
  Prepara(b);
  struct Caso {
    const char* nombre;
    const char* prueba;
    std::string binario;
    std::function<void()> bloque;
    std::string esperado;
  };
  // The length is passed because the text holds zero bytes, at which a plain C string would end
  // after 9. The two bytes after "GIF89a" are the width, low byte first: 0x20 + 0x03 * 256 = 800,
  // hence the 95% in the 12-byte case below.
  const std::string gif11 = std::string("GIF89a\x20\x03\x10\x00\x00", 11);
  // The graph cases pin the smallest payload accepted: 11 bytes write nothing, 12 write a picture.
  // Bytes in which no JPEG size can be found still give a picture, scaled to 95% like a wide one.
  const Caso casos[] = {
      {"curve without tests", "SOG8", "@=0,30\r\nGLU=1", [&] { b.HazCurva(); }, ""},
      {"curve whose values are all empty or -", "SOG8", "@=GLU,0,30\r\nGLU= - \r\nGLU+30=", [&] { b.HazCurva(); }, ""},
      {"curve of a test without catalogue row", "SOG8", "@=NOCAT,0\r\nNOCAT=<1>", [&] { b.HazCurva(); },
       "<CENTER><TABLE CELLPADDING=\"5\" CELLSPACING=\"0\">\r\n"
       "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TH>&nbsp;</TH><TH>Basal</TH><TH>Unidades</TH></TR>\r\n"
       "<TR ALIGN=CENTER><TD ALIGN=LEFT>NOCAT</TD><TD>&lt;1&gt;</TD><TD></TD></TR>\r\n"
       "</TABLE></CENTER><BR>\r\n"},
      {"checklist of zeros", "CHKPRE", "Uno=0\r\nDos=0\r\nTres=abc", [&] { b.HazPlana(); }, ""},
      {"checklist values outside 0..2", "CHKPRE", "Uno=3\r\nDos=-1\r\nTres=1\r\n<x>=2", [&] { b.HazPlana(); },
       "<BLOCKQUOTE><BLOCKQUOTE>\r\n"
       "Uno<BR>\r\n"
       "Dos<BR>\r\n"
       "<IMG SRC=\"*\" WIDTH=\"16\" HEIGHT=\"16\" ALT=\"S\xED\"> <B>Tres</B><BR>\r\n"
       "<IMG SRC=\"*\" WIDTH=\"16\" HEIGHT=\"16\" ALT=\"No\"> &lt;x&gt;<BR>\r\n"
       "</BLOCKQUOTE></BLOCKQUOTE><BR>\r\n"},
      {"graph of 11 bytes", "ECG", gif11, [&] { b.HazGrafo(); }, ""},
      {"graph of 12 bytes", "ECG", gif11 + "x", [&] { b.HazGrafo(); },
       "<TABLE WIDTH=100%><TR><TD><CENTER><IMG SRC=\"*\" width=\"95%\"></CENTER></TD></TR></TABLE>\r\n"},
      {"JPEG block with bytes that are no JPEG", "ECOG", "not a jpeg picture", [&] { b.HazGrafoJPG(); },
       "<TABLE WIDTH=100%><TR><TD><CENTER><IMG SRC=\"*\" width=\"95%\"></CENTER></TD></TR></TABLE>\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Several cases reuse SOG8, CHKPRE or ECG, and each one overwrites the payload left by the
    // case before, so their order does not matter.
    Payload(*n_, c.prueba, c.binario);
    EXPECT_EQ(Bloque(b, "BLQ", "-", c.prueba, c.bloque), c.esperado);
  }
}
