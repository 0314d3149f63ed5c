// The script language as a table: a script and the variables before it runs,
// and what the run leaves: variables, Error, PosError and the output list.
#include "languages/Traductor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "tests/languages/TraductorHost.h"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// One row of the table. The runner loads antes, runs script once and compares ok, error, pos and
// salida exactly, but of the variables it checks only those named in despues. A row with an empty
// despues, like many of the error rows, says nothing about what the script left in its variables.
struct Caso {
  std::string script;
  Vars antes;    // script variables; a name starting with "@" is a host variable
  Vars despues;  // the same, plus "@calls" and "@mensajes" (joined by ";")
  bool ok;
  std::string error;
  int pos;
  std::vector<std::string> salida;
  // The defaults describe a successful run without output: true, no error, position 0, no lines.
  // The arguments are positional, so a row that expects output has to spell out true, "" and 0
  // before it, as the html.add rows do.
  Caso(std::string s, Vars a, Vars d, bool o = true, std::string e = "", int p = 0, std::vector<std::string> out = {})
      : script(std::move(s)), antes(std::move(a)), despues(std::move(d)), ok(o), error(std::move(e)), pos(p),
        salida(std::move(out)) {}
};

// The separator goes in only once r has text, so an empty first item leaves no trace: {"", "a"}
// gives "a", while {"a", ""} gives "a;". An empty list and a list of one empty string both give
// "".
std::string Junta(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : ";") + s;
  return r;
}

// Gives a variable its value before the run. Host names go into the host's map without their "@";
// script names are declared by running a statement in the same interpreter, which works because
// variables outlive a run.
void Pon(xTraductor& t, FakeHost& h, const std::string& name, const std::string& value) {
  if (name[0] == '@') {
    h.vars[name.substr(1)] = value;
    return;
  }
  // A name that already exists only gets a new value, because a second "new var" for it is an
  // error (see the row with "Ya existe variable  a").
  if (!t.Variable(name)) {
    // ASSERT_TRUE needs a function that returns void. On failure it leaves Pon before the pointer
    // below is used; the test body then goes on and the test is reported as failed.
    ASSERT_TRUE(t.Traduce(name + " = new var;", true)) << t.Error;
  }
  // The value is stored directly and not as a script literal, so it needs no quotes or escapes and
  // keeps its blanks, as in " 12345678z".
  t.Variable(name)->Valor = value;
}

std::string Lee(const xTraductor& t, const FakeHost& h, const std::string& name) {
  if (name == "@calls") return Junta(h.calls);
  if (name == "@mensajes") return Junta(h.mensajes);
  if (name[0] == '@') {
    const auto it = h.vars.find(name.substr(1));
    return it == h.vars.end() ? "<none>" : it->second;
  }
  // The comparison is exact, case included, unlike the lookups made by scripts, so despues must
  // use the name as it was declared.
  for (const auto& v : t.Variables())
    if (v->Nombre == name) return v->Valor;
  return "<none>";
}

class ScriptTable : public ::testing::TestWithParam<Caso> {};

// Each row gets its own interpreter and host, so rows can be added, removed or reordered without
// affecting one another. The checks are EXPECTs, so one run reports all the differences of a row.
TEST_P(ScriptTable, Runs) {
  const Caso& c = GetParam();
  xTraductor t;
  FakeHost host;
  host.Conecta(t);
  for (const auto& [n, v] : c.antes) Pon(t, host, n, v);
  // The second argument is what Traduce answers when the script reaches exit. Passing true is why
  // the row that ends with Error "Exit" still expects ok to be true.
  const bool ok = t.Traduce(c.script, true);
  EXPECT_EQ(ok, c.ok) << t.Error;
  EXPECT_EQ(t.Error, c.error);
  // Positions count characters from 1: in "b = 1;" the offending 1 is the fifth character, so pos
  // is 5. A run without an error leaves 0, and so does exit.
  EXPECT_EQ(t.PosError, c.pos);
  for (const auto& [n, v] : c.despues) EXPECT_EQ(Lee(t, host, n), v) << n;
  // The whole list is compared, so a row that names no output also checks that the script wrote
  // none.
  EXPECT_EQ(t.Salida.Lines(), c.salida);
}

// Blanks and parentheses matter in these scripts. "b=1;" stores 1.00, yet "b = 1;" fails at 5,
// because there the blank makes the right side a text expression. With a = 2 and b = 3, "a + b"
// joins the texts into 23, while "(a + b)" and "a * 1 + b" calculate 5.00. Calculated results
// carry two decimals unless a ":" gives another number: with n = 5, "n / 3" is 1.67 and "n * 2:0"
// is 10. Check the spacing before changing a row.
const Caso kCasos[] = {
    // Statements, assignments and the kinds of expression.
    {"", {}, {}},
    {"a = new var; a = 'x' + #65;", {}, {{"a", "xA"}}},
    {"r = n * 2:0;", {{"n", "5"}, {"r", ""}}, {{"r", "10"}}},
    {"r = n / 3;", {{"n", "5"}, {"r", ""}}, {{"r", "1.67"}}},
    {"b=1;", {{"b", ""}}, {{"b", "1.00"}}},
    {"b = (1);", {{"b", ""}}, {{"b", "1.00"}}},
    {"b = '1';", {{"b", ""}}, {{"b", "1"}}},
    {"b = 1;", {{"b", "x"}}, {{"b", "x"}}, false, "Esperamos variable texto  1", 5},
    {"r = 2+3*4;", {{"r", ""}}, {{"r", "14.00"}}},
    {"r = 2*3^2;", {{"r", ""}}, {{"r", "36.00"}}},
    {"r = a + b;", {{"a", "2"}, {"b", "3"}, {"r", ""}}, {{"r", "23"}}},
    {"r = a * 1 + b;", {{"a", "2"}, {"b", "3"}, {"r", ""}}, {{"r", "5.00"}}},
    {"r = (a + b);", {{"a", "2"}, {"b", "3"}, {"r", ""}}, {{"r", "5.00"}}},
    {"r = -a + b;", {{"a", ">2"}, {"b", "3"}, {"r", ""}}, {{"r", "1.00"}}},
    {"r = 5/0;", {{"r", "x"}}, {{"r", "0.00"}}},
    {"r = -2 ^ 0.5;", {{"r", "x"}}, {{"r", "0.00"}}},
    {"r = 10/4:1;", {{"r", ""}}, {{"r", "2.5"}}},
    {"r = 1/3:d;", {{"d", "4"}, {"r", ""}}, {{"r", "0.3333"}}},
    {"r = 1/3:99999999999999999999999999999;", {{"r", ""}}, {{"r", "0.333333333300000000"}}},
    {"r = 1/3:d;", {{"d", "-1e40"}, {"r", ""}}, {{"r", "0"}}},
    {"r = 123456789012 * 1;", {{"r", ""}}, {{"r", "1.23456789E11"}}},
    {"r = 'x'; r += 'y' + r;", {{"r", ""}}, {{"r", "xyx"}}},
    {"r = 'ab':4 + '|';", {{"r", ""}}, {{"r", "ab  |"}}},
    {"r = n:05 + n:B5 + n:1;", {{"n", "42"}, {"r", ""}}, {{"r", "00042   424"}}},
    {"r = s[2] + s[9] + 'abcdef':w;", {{"s", "xyz"}, {"w", "3"}, {"r", ""}}, {{"r", "yabc"}}},
    {"r = 'a;b'; q = \"it's\";", {{"r", ""}, {"q", ""}}, {{"r", "a;b"}, {"q", "it's"}}},
    {"r = 'abc;", {{"r", ""}}, {{"r", "abc;"}}},
    // Prefix functions.
    // The name is the text before the first "." as written: after "= " it
    // begins with the blank and is no prefix function.
    {"r =longitud.s;", {{"s", "hola"}, {"r", ""}}, {{"r", "4"}}},
    {"r =LONGITUD.s;", {{"s", "hola"}, {"r", ""}}, {{"r", "4"}}},
    {"r = longitud.s;", {{"s", "hola"}, {"r", "x"}}, {{"r", "x"}}, false, "Variable inexistente  longitud.s", 5},
    {"r =coma.v; q =punto.r;", {{"v", "1.5"}, {"r", ""}, {"q", ""}}, {{"r", "1,5"}, {"q", "1.5"}}},
    {"r =replace.s|o|0; q =replace.s| |x;", {{"s", "ho la"}, {"r", ""}, {"q", ""}}, {{"r", "h0 la"}, {"q", "ho la"}}},
    {"r =letra.v; q =letram.v;", {{"moneda", "euro"}, {"v", "25.20"}, {"r", ""}, {"q", ""}},
     {{"r", "veinticinco euros  con  veinte  céntimos"_w}, {"q", "VEINTICINCO EUROS  CON  VEINTE  CÉNTIMOS"_w}}},
    // if, elseif, else, comments and blocks.
    {"if (a = 'X') b = '1'; else b = '2'; c = '3';", {{"a", "X"}, {"b", ""}, {"c", ""}}, {{"b", "1"}, {"c", "3"}}},
    {"if (a = 'X') b = '1'; else b = '2'; c = '3';", {{"a", "Z"}, {"b", ""}, {"c", ""}}, {{"b", "2"}, {"c", "3"}}},
    {"if (a = 'X') b = '1'; elseif (a = 'Y') { b = '2'; } else b = '3';", {{"a", "y"}, {"b", ""}}, {{"b", "2"}}},
    // Once a branch ran, later conditions are not evaluated (zz does not exist).
    {"if (a = 'X') b = '1'; elseif (zz = 1) b = '2'; else b = '3';", {{"a", "X"}, {"b", ""}}, {{"b", "1"}}},
    {"if (a = 'X') if (a = 'X') { b = '1'; } c = '2';", {{"a", "Z"}, {"b", ""}, {"c", ""}}, {{"b", ""}, {"c", "2"}}},
    {"// nada\r\nr = '1'; /* r = '2'; */", {{"r", ""}}, {{"r", "1"}}},
    {"/* r = '1';", {{"r", ""}}, {{"r", ""}}},
    {"{ r = '1'; { q = r + '2'; } } case ;;", {{"r", ""}, {"q", ""}}, {{"r", "1"}, {"q", "12"}}},
    {"{ r = '1';", {{"r", ""}}, {{"r", "1"}}},
    // Conditions.
    {"if ((a = 'X') ^ (a = 'Y')) r = 'T'; else r = 'F';", {{"a", "Y"}, {"r", ""}}, {{"r", "T"}}},
    {"if ((a = 'X') & (b = 1)) r = 'T'; else r = 'F';", {{"a", "Y"}, {"r", ""}}, {{"r", "F"}}},
    {"if ((a = 'X') & (b = 1)) r = 'T';", {{"a", "X"}, {"r", ""}}, {{"r", ""}}, false, "Variable inexistente  b", 18},
    {"if (x = s) r = '1'; else r = '0';", {{"s", "A,B,C"}, {"x", "b"}, {"r", ""}}, {{"r", "1"}}},
    {"if (x != s) r = '1'; else r = '0';", {{"s", "A,B,C"}, {"x", "D"}, {"r", ""}}, {{"r", "1"}}},
    {"if (s ~ 'xABCx') r = '1';", {{"s", "abc"}, {"r", ""}}, {{"r", "1"}}},
    {"if (a >10) r = '1'; else r = '0';", {{"a", "9"}, {"r", ""}}, {{"r", "0"}}},
    {"if (a < 'A10') r = '1'; else r = '0';", {{"a", "9"}, {"r", ""}}, {{"r", "1"}}},
    {"if (e !< 'B') r = '1'; else r = '0';", {{"e", ""}, {"r", ""}}, {{"r", "0"}}},
    {"if (#zz = '') r = '1'; else r = '2';", {{"r", ""}}, {{"r", "2"}}},
    {"if (a == 'X') r = '1'; else r = '0';", {{"a", "X"}, {"r", ""}}, {{"r", "0"}}},
    // The operator is the first operator word, inside quotes too: here the
    // "=" of 'a=b' splits the condition and its right side names b.
    {"if ('a=b' = s) r = '1'; else r = '0';", {{"s", "a=b"}, {"r", ""}}, {{"r", ""}}, false,
     "Variable inexistente  b", 8},
    {"if (s = 'a=b') r = '1'; else r = '0';", {{"s", "a=b"}, {"r", ""}}, {{"r", "1"}}},
    // A line of a list variable is storage that an assignment may write.
    {"l = new text; l.add('x'); l.add('y'); l.2 = 'z'; r = l.2;", {{"r", ""}}, {{"r", "z"}}},
    // while.
    {"while (i<3) { i = (i + 1); }", {{"i", "0"}}, {{"i", "3.00"}}},
    {"while (i < 3) { i = (i + 1); }", {{"i", "0"}}, {{"i", "0"}}, false, "Esperamos variable texto  3", 12},
    // exit.
    {"{ if (a = 'X') { exit; } } r = '1';", {{"a", "X"}, {"r", ""}}, {{"r", ""}}, true, "Exit", 0},
    {"{ if (a = 'X') { exit; } } r = '1';", {{"a", "Z"}, {"r", ""}}, {{"r", "1"}}},
    // Members and lists.
    {"e = v.entero; d = v.decimal; f = v.otro;", {{"v", "12.75"}, {"e", ""}, {"d", ""}, {"f", ""}},
     {{"e", "12"}, {"d", "75"}, {"f", "12.75"}}},
    {"l = new text; l.add('a'); l.add('b'); r = l.count; q = l.2 + l.3;", {{"r", ""}, {"q", ""}},
     {{"r", "2"}, {"q", ""}}, false, "Variable inexistente  l.3", 62},
    {"l = new text; l.add('a'); l.add('b'); r = l.count; q = l.2; l.clear; n = l.count;",
     {{"r", ""}, {"q", ""}, {"n", ""}}, {{"r", "2"}, {"q", "b"}, {"n", "0"}}},
    {"html.add('x'); text.add('y' + #33);", {}, {}, true, "", 0, {"x", "y!"}},
    {"html.add('x'); HTML.Clear; html.add('z');", {}, {}, true, "", 0, {"z"}},
    // Pseudo-variables.
    {"p = PREFIX.a; q = NONPREFIX.a;", {{"a", "<5.2"}, {"p", ""}, {"q", ""}}, {{"p", "<"}, {"q", "5.2"}}},
    {"e = EXTRAE.2.a; l0 = LINE.0.a; b3 = BYTE.3.a; u = lower.a;",
     {{"a", "A|B|C"}, {"e", ""}, {"l0", ""}, {"b3", ""}, {"u", ""}},
     {{"e", "B"}, {"l0", "A|B|C"}, {"b3", "B"}, {"u", "a|b|c"}}},
    {"r = _ddmmyyyy.f;", {{"f", "20240305"}, {"r", ""}}, {{"r", "05032024"}}},
    {"r = TIPODOC.x;", {{"x", " 12345678z"}, {"r", ""}}, {{"r", "NIF"}}},
    {"messagedlg('¿Seguro?'); r = yes;"_w, {{"r", ""}}, {{"r", "0"}}},
    // The host: variables, RESULTADO written, functions and messages.
    {"r = GLU + '|' + COL.c;", {{"@GLU", "5.2"}, {"@COL.HB", "14"}, {"c", "hb"}, {"r", ""}}, {{"r", "5.2|14"}}},
    {"RESULTADO = 'ok'; RESULTADO += '!';", {{"@RESULTADO", "x"}}, {{"@RESULTADO", "ok!"}}},
    {"test(1); SQL('upd'); message('hola');", {}, {{"@calls", "test(1.00);sql(upd)"}, {"@mensajes", "hola"}}},
    {"pdf('x'); r = '1';", {{"r", ""}}, {{"r", ""}}, false, "No podemos ejecutar función  pdf"_w, 1},
    {"r = FALLA;", {{"r", ""}}, {}, false, "base de datos caida", 5},
    // Errors: text, position of the word.
    {"3 = 4;", {}, {}, false, "Esperamos asignación  3"_w, 1},
    {"}", {}, {}, false, "Esperamos asignación  }"_w, 1},
    {"x = 1;", {}, {}, false, "No podemos asignar  x", 1},
    {"a = new var; a = new var;", {}, {}, false, "Ya existe variable  a", 14},
    {"a = new foo;", {}, {}, false, "No podemos asignar  a", 1},
    {"a + 'x';", {{"a", ""}}, {}, false, "Esperamos asignador  +", 3},
    {"r = 'a' 'b';", {{"r", ""}}, {}, false, "Esperabamos + no  '", 9},
    {"r = x;", {{"r", ""}}, {}, false, "Variable inexistente  x", 5},
    {"r = #x;", {{"r", ""}}, {}, false, "Esperamos caracter #x", 5},
    {"r =1 + x;", {{"r", ""}}, {}, false, "Error variable inexistente  x", 8},
    {"r =1 + 2a;", {{"r", ""}}, {}, false, "Error no es un número  \"2a\""_w, 8},
    {"r =1 + s;", {{"s", "secreto"}, {"r", ""}}, {}, false, "Error no es un número  \"s\""_w, 8},
    {"r =1 ! 2;", {{"r", ""}}, {}, false, "Esperabamos +,-,/,*,^ no  !", 6},
    {"r = 2 * ];", {{"r", ""}}, {}, false, "Espera variable o número no  ]"_w, 9},
    {"/ x", {}, {}, false, "Carácter / incorrecto"_w, 1},
    {"if a = 1", {}, {}, false, "Esperamos ( para comparación"_w, 4},
    {"while a", {}, {}, false, "Esperamos ( para comparación"_w, 7},
    {"if ((a = 'X') | (a = 'Y')) r = '1';", {{"a", "X"}}, {}, false, "Espera & o ^ no  |", 15},
    {"if ((a = 'X') & b) r = '1';", {{"a", "X"}}, {}, false, "Espera ( no  b", 17},
    {"nada.add('x');", {}, {}, false, "Variable nada no encontrada", 1},
    {"l = new text; l.push('x');", {}, {}, false, "No existe función  l.push"_w, 15},
    {"log 'x';", {}, {}, false, "Esperamos ( para función"_w, 5},
};

// Makes one test per row, named by its index from 0 (Examples/ScriptTable.Runs/0 is the empty
// script). A row inserted in the middle therefore renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Examples, ScriptTable, ::testing::ValuesIn(kCasos));

// Three runs on one interpreter, the second of them failing. The third still finds a with its "x"
// and extends it to "xy", and the output holds the lines of both good runs in order.
TEST(Traductor, VariablesAndOutputOutliveRuns) {
  xTraductor t;
  ASSERT_TRUE(t.Traduce("a = new var; a = 'x'; html.add(a);", true));
  EXPECT_FALSE(t.Traduce("a = zz;", true));
  EXPECT_EQ(t.PosError, 5);
  ASSERT_TRUE(t.Traduce("a += 'y'; html.add(a);", true));
  // A good run clears the Error and PosError that the failed one left behind.
  EXPECT_EQ(t.Error, "");
  EXPECT_EQ(t.PosError, 0);
  EXPECT_EQ(t.Salida.Lines(), (std::vector<std::string>{"x", "xy"}));
  // This variable is there without being declared and comes before the script's own. Its value is
  // what EXTRAE splits by.
  EXPECT_EQ(t.Variables().front()->Nombre, "separador");
  EXPECT_EQ(t.Variables().front()->Valor, "|");
}

// With false as the second argument, exit makes Traduce answer false, the same as a failure. Only
// the Error text "Exit" tells the two apart, so a caller has to look at it.
TEST(Traductor, ExitAnswersTheCallersResult) {
  xTraductor t;
  EXPECT_FALSE(t.Traduce("if (#1 =1) exit; html.add('no');", false));
  EXPECT_EQ(t.Error, "Exit");
  // The html.add after the exit must not run.
  EXPECT_TRUE(t.Salida.Empty());
}

// With no host connected, seek, pdf and message succeed without effect and the script goes on to
// set a. With FakeHost connected the same kind of call can fail, as the table's pdf row shows.
TEST(Traductor, HostFunctionsWithoutAHostDoNothing) {
  xTraductor t;
  EXPECT_TRUE(t.Traduce("seek('x'); pdf('y'); message('z'); a = new var; a = 'ok';", true)) << t.Error;
  EXPECT_EQ(t.Variable("a")->Valor, "ok");
}

// The condition a = a never turns false, so only the turn limit can end the first script.
TEST(Traductor, WhileLoopsAreBounded) {
  xTraductor t;
  t.LimiteVueltas = 1000;
  EXPECT_FALSE(t.Traduce("a = new var; a = 'x'; while (a = a) { }", true));
  EXPECT_EQ(t.Error, "Demasiadas vueltas en while");
  // The error points at the loop's keyword: the two statements before it and their blanks fill 22
  // characters, so "while" starts at 23.
  EXPECT_EQ(t.PosError, 23);
  // The budget is for the whole run, nested loops included (961 turns here),
  // and starts again with each run.
  const std::string anidados =
      "i = new var; j = new var; i = '0'; while (i<30) { j = '0'; while (j<30) { j = (j + 1); } i = (i + 1); }";
  // The 961 counts evaluated conditions, with the last false one of each loop: 30 + 1 for the
  // outer loop and 30 x (30 + 1) = 930 for the inner ones. A limit of 960 is thus one too few and
  // 961 just enough.
  t.LimiteVueltas = 960;
  EXPECT_FALSE(t.Traduce(anidados, true));
  EXPECT_EQ(t.Error, "Demasiadas vueltas en while");
  // A new interpreter is needed because the script declares i and j, and t already has them;
  // declaring them again would fail with another error.
  xTraductor u;
  u.LimiteVueltas = 961;
  EXPECT_TRUE(u.Traduce(anidados, true)) << u.Error;
  // The declarations are left out since u keeps i and j. This run needs all 961 turns again, so it
  // passes only if the count restarted.
  EXPECT_TRUE(u.Traduce("i = '0'; while (i<30) { j = '0'; while (j<30) { j = (j + 1); } i = (i + 1); }", true));
  EXPECT_EQ(u.Variable("i")->Valor, "30.00");
}

// Three kinds of nesting, each far past the depth limit: blocks, parentheses in arithmetic and
// parentheses in a condition. Each must stop with the same error text instead of exhausting the
// stack.
TEST(Traductor, DeepNestingAndLongTextsFailCleanly) {
  xTraductor t;
  EXPECT_FALSE(t.Traduce(std::string(5000, '{') + std::string(5000, '}'), true));
  EXPECT_EQ(t.Error, "Demasiados niveles de anidamiento");
  EXPECT_FALSE(t.Traduce("r = new var; r = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";", true));
  EXPECT_EQ(t.Error, "Demasiados niveles de anidamiento");
  // There is no comparison inside these parentheses, but the depth limit has to be reached before
  // that is noticed.
  EXPECT_FALSE(t.Traduce("if " + std::string(3000, '(') + std::string(3000, ')'), true));
  EXPECT_EQ(t.Error, "Demasiados niveles de anidamiento");

  // The text doubles on each turn from 2 characters: 4, 8 and so on up to 512. The next would have
  // 1024, over the limit of 1000, so the run stops and a never holds more than the limit.
  t.LimiteTexto = 1000;
  EXPECT_FALSE(t.Traduce("a = new var; a = 'xx'; while (#1 =1) { a = a + a; }", true));
  EXPECT_EQ(t.Error, "Texto demasiado largo");
  EXPECT_LE(t.Variable("a")->Valor.size(), 1000u);
}

// VariableInterna answers a pointer to the value, or null when the name leads to none. The second
// argument says whether the caller means to write through it.
TEST(Traductor, VariableInternaNamesAndMembers) {
  xTraductor t;
  ASSERT_TRUE(t.Traduce("v = new var; v = '3.25'; l = new text; l.add('uno'); l.add('dos'); i = new var; i = '2';", true));
  // Names are found whatever their case, here and in L.COUNT below.
  EXPECT_EQ(*t.VariableInterna("V", false), "3.25");
  EXPECT_EQ(*t.VariableInterna("v.entero", false), "3");
  // Writing goes to the value itself, whatever the member.
  *t.VariableInterna("v.entero", true) = "7";
  // The result is "7" and not "7.25": a write replaces the whole value and does not merge the
  // integer part.
  EXPECT_EQ(t.Variable("v")->Valor, "7");
  // The member can itself be a variable: i holds "2", so l.i is the second line. Lines count from
  // 1, which is why l.0 and l.3 are null for this list of two.
  EXPECT_EQ(*t.VariableInterna("l.i", false), "dos");
  EXPECT_EQ(*t.VariableInterna("L.COUNT", false), "2");
  EXPECT_EQ(t.VariableInterna("l.3", false), nullptr);
  EXPECT_EQ(t.VariableInterna("l.0", false), nullptr);
  EXPECT_EQ(t.VariableInterna("l.add", false), nullptr);  // a method, not a value
  EXPECT_EQ(t.VariableInterna("nada", false), nullptr);
  // The date form, with the process's date separator.
  ASSERT_TRUE(t.Traduce("f = new var; f = '20240305.00';", true));
  // The value has a ".00" tail, as calculated numbers do, and is still read as the date 20240305.
  EXPECT_EQ(*t.VariableInterna("_dd/mm/yyyy.f", false), "05/03/2024");
  EXPECT_EQ(*t.VariableInterna("_dd/mm/yyyy.v", false), "7");  // 7 is no date
  // A partial or invalid date stays as it is: no date of 30 December 1899.
  for (const char* f : {"20240300", "20240000", "20241345", "20240231"}) {
    // In order: day 0, month and day 0, month 13 with day 45, and 31 February. Each must come back
    // exactly as it was assigned.
    ASSERT_TRUE(t.Traduce(std::string("f = '") + f + "';", true));
    EXPECT_EQ(*t.VariableInterna("_dd/mm/yyyy.f", false), f);
  }
  ASSERT_TRUE(t.Traduce("f = 'x';", true));
  EXPECT_EQ(*t.VariableInterna("_dd/mm/yyyy.f", false), "x");
  EXPECT_EQ(t.VariableInterna("BYTE.3", false), nullptr);  // needs both n and x
}

// Changing separador changes how EXTRAE splits. Pieces count from 1, so 3 gives "C", and 0 gives
// the first piece, "A"; joined they make "CA".
TEST(Traductor, ExtraeUsesTheSeparatorVariable) {
  xTraductor t;
  ASSERT_TRUE(t.Traduce("a = new var; a = 'A;B;C'; separador = ';'; r = new var; r = EXTRAE.3.a + EXTRAE.0.a;", true))
      << t.Error;
  EXPECT_EQ(t.Variable("r")->Valor, "CA");
}

}  // namespace
