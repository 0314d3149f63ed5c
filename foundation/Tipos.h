// Shared text helpers: delimited fields, number and code checks, SQL quoting,
// HTML escaping and table cells, dictionary translation, demographic column
// names, sex texts, identity-document letters, whole files, folder listing
// and deletion by age, the program's version and a one-line prompt.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/text/Escapado.h"
#include "platform/text/StringList.h"

namespace Tipos {

// The never date as an SQL text literal, appended after "BAJA=" by a few statements.
extern const char* const T3000Literal;  // "'1/1/3000'"

// Sex texts for the codes "0".."9" and the characters 161..220 (70 entries).
std::array<std::string, 70>& TextosSexo();

// Fields and texts
std::string ExtraeCampo(std::string_view text, int n, char sep);
int NCampos(std::string_view text, char sep);
int CountOfChar(std::string_view text, char c);
char PrimoChar(std::string_view text);
void CambiaChar(std::string& text, char oldc, char newc);
std::string CambiaCadena(std::string_view nuevo, std::string_view text, std::string_view viejo);
std::string LimpiaTexto(std::string_view text);
std::string LimpiaComenta(std::string_view text);
void TrimStrings(TStringList& list);
std::string HazDirectorio(std::string_view path);
void Traduce(const TStringList* dictionary, std::string& text);
std::string Traduccion(const TStringList* dictionary, std::string_view text);

// Numbers, codes and identity documents
double StrToFloatDef(std::string_view text, double def);
double QuebradoToFloat(std::string_view text);  // raises EConvertError / EZeroDivide
bool EsCodigo(std::string_view text, int maxLen);
bool EsIdent(std::string_view text);
char LetraNIF(std::string_view number);
bool EsDNI(std::string_view text);

// SQL and HTML (the escaping rules: foundation/text/Escapado.h)
std::string PoneComas(std::string_view text);  // 'O''Neill'
std::string HazTD(std::string_view text, int width, int colour, bool header, char style);

// Demographic columns and sex
std::string CampoDemo(int index);
int DemoCampo(std::string_view column);
std::string StringDemos(std::string_view prefix);
std::string StringExtras(std::string_view prefix);
std::string SexoToStr(std::string_view code);
std::string SexoToStrT(const TStringList* dictionary, std::string_view code);

// Files, folders and program
std::string StringFromFile(const std::string& fileName);           // "¡No existe %s!"
void StringToFile(const std::string& fileName, std::string_view text);  // "¡No pudimos grabar %s!"
void DirectorioT(const std::string& mask, TStringList& names, double minutes);
int BorraFicherosT(const std::string& mask, double minutes);
std::string CalculaVersion();

}  // namespace Tipos

// The same-named helpers of the other units.
namespace Rutinas {
std::string Extrae(std::string_view text, int n, char sep);
std::string PoneComas(std::string_view text);  // 'O Neill'
using Tipos::StringFromFile;
using Tipos::StringToFile;
}  // namespace Rutinas

namespace RutinasBase {
using Rutinas::Extrae;
using Tipos::StringFromFile;
}  // namespace RutinasBase
