// Small text helpers of the report builder: the section filter, barcode
// pictures (Code 39), safe names and texts for files and templates, and
// the pages of a text.
#pragma once

#include <string>

class TStringList;

// True when every non-empty filter key ti equals the line's section key si.
bool pertenece(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& t1,
               const std::string& t2, const std::string& t3);

// A barcode picture of a value and its image element.
std::string HazCBID(const std::string& value);
// The bare file name of a value's barcode picture: letters, digits and '-'
// as they are, any other byte as "_" and its two hex digits; ".bmp" appended.
std::string NombreCBID(const std::string& value);
// A data text as a bare file name: letters, digits and '-' as they are, any
// other byte as "_" and its two hex digits.
std::string NombreSeguro(const std::string& value);
// A data text placed into a template that the expander reads: its brackets
// as entities, so that no data text is taken for a token.
std::string SinTokens(const std::string& text);

// The pages of a text: lines beginning with ":" end a page; pages of 6
// characters or fewer are dropped.
void deglosapaginas(TStringList& list, const std::string& text);
