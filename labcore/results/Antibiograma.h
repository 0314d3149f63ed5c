// Reader of antibiogram results: the germs isolated and their sensitivity to
// a list of antibiotics, kept as a text in the result's payload: lines of
// fields separated by backslashes.
//
//   line 1      n, then code and description of each germ, then the colony
//               counts, then two further values per germ
//   line 2      m, then code and description of each antibiotic
//   m lines     one sensitivity string per antibiotic: letter i is germ i's
//   m lines     one MIC line per antibiotic: field i is germ i's MIC
//
// A repeated antibiotic code replaces the earlier description in place and a
// code with an empty description is dropped; the sensitivity and MIC lines go
// to the antibiotics kept, by position. Indexes are 1-based; at most 255
// germs and 255 antibiotics are read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/StringList.h"

class tAntibiograma {
 public:
  // Parses an antibiogram text, clearing earlier contents.
  void LeeString(std::string_view texto);
  void Clear();

  int getNG() const { return static_cast<int>(germenes_.size()); }
  int getNA() const { return static_cast<int>(antibioticos_.Count()); }
  std::string getCG(int i) const;   // germ code
  std::string getDG(int i) const;   // germ description
  std::string getCOL(int i) const;  // colony count
  std::string getCA(int j) const;   // antibiotic code
  std::string getDA(int j) const;   // antibiotic description
  // Sensitivity letter of germ i to antibiotic j: 'x' pads a short string,
  // '-' when there is none.
  char getSEN(int i, int j) const;
  // Minimum inhibitory concentration of germ i for antibiotic j.
  std::string getCMI(int i, int j) const;

  static constexpr int kMaximo = 255;

 private:
  struct Germen {
    std::string codigo, descripcion, colonias, extra1, extra2;
  };
  const Germen* germen(int i) const;
  bool antibiotico(int j) const { return j >= 1 && j <= getNA() && j <= kMaximo; }

  std::vector<Germen> germenes_;
  TStringList antibioticos_;            // code=description, in order
  std::vector<std::string> sensible_;   // per kept antibiotic
  std::vector<std::string> cmi_;        // per kept antibiotic, fields joined by '\'
  TStringList lineas_;                  // scratch: the input lines
};
