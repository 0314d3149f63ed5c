// A TrueType face read from its font file, for embedding in a PDF file: its
// measures, its Unicode character map, the advance of each glyph, and a
// subset of its font program that holds only the glyphs a document draws.
//
// The subset keeps the face's glyph numbers: the glyphs left out are empty
// (no outline) and the numbering ends at the highest glyph kept, so composite
// glyphs need no rewriting. It holds the tables a PDF reader needs of an
// embedded TrueType program (head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm,
// prep, and a cmap of the characters kept) with the face's own OS/2, name
// and post header; layout tables (GPOS, GSUB, kern) are dropped.
//
// A file that is not a TrueType face with outlines, or whose tables run past
// its end, raises Exception naming the file.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace truetype {

class Cara {
 public:
  Cara(std::string bytes, std::string fichero);

  // The face's PostScript name (name table, id 6), as the characters a PDF
  // name may hold.
  const std::string& NombrePostScript() const { return nombre_; }
  int UnidadesEm() const { return unidadesEm_; }
  // The glyph of a Unicode code point of the Basic Multilingual Plane; 0
  // (the missing glyph) when the face has none.
  unsigned Glifo(unsigned codePoint) const;
  // The advance width of a glyph, in font units.
  int Avance(unsigned glifo) const;

  // Measures in font units.
  int xMin() const { return xMin_; }
  int yMin() const { return yMin_; }
  int xMax() const { return xMax_; }
  int yMax() const { return yMax_; }
  int Ascendente() const { return ascendente_; }    // hhea ascender
  int Descendente() const { return descendente_; }  // hhea descender (negative)
  int AlturaMayusculas() const { return alturaMayusculas_; }
  double AnguloItalica() const { return anguloItalica_; }  // degrees, counterclockwise from vertical
  bool AnchoFijo() const { return anchoFijo_; }
  int Peso() const { return peso_; }  // OS/2 weight class (400 regular, 700 bold)

  // The font program with only the glyphs of `caracteres` (Unicode code
  // points), the missing glyph and the parts of composite glyphs; its cmap
  // maps exactly those characters.
  std::string Subconjunto(const std::set<unsigned>& caracteres) const;

 private:
  struct Tabla {
    std::uint32_t offset = 0, length = 0;
  };
  std::string_view TablaDe(const char* tag) const;  // empty when absent
  std::uint32_t Glyf(unsigned glifo, std::uint32_t& fin) const;

  std::string bytes_, fichero_;
  std::map<std::string, Tabla> tablas_;
  std::string nombre_;
  int unidadesEm_ = 0, numGlifos_ = 0, numMetricas_ = 0, formatoLoca_ = 0;
  int xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0;
  int ascendente_ = 0, descendente_ = 0, alturaMayusculas_ = 0, peso_ = 400;
  double anguloItalica_ = 0;
  bool anchoFijo_ = false;
  // The format 4 Unicode subtable: segments by their last code point.
  struct Segmento {
    unsigned inicio, fin;
    int delta;
    std::uint32_t rango;  // offset of idRangeOffset's own word in bytes_, 0 when not used
    unsigned rangoOffset;
  };
  std::vector<Segmento> segmentos_;
};

}  // namespace truetype
