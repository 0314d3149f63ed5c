// Reader of timed-curve results: the values of several tests at several
// times, kept as name=value lines in the result's payload.
//
//   @=GLU,INS,-15,0,30,*     tests, times in minutes (0 is the basal time)
//                            and "*" (the curve is marked)
//   GLU-15=85  GLU=90  GLU+30=140  ...
//
// Tests are kept once in order of appearance; times once, sorted. Indexes
// are 1-based: getValor(i, j) is test j at time i.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/StringList.h"

class tCurva {
 public:
  // Parses a curve text, clearing earlier contents.
  void LeeString(std::string_view texto);
  void Clear();

  int getNumTiempos() const { return static_cast<int>(tiempos_.size()); }
  int getTiempo(int i) const;  // minutes; 0 out of range
  int getNumPruebas() const { return static_cast<int>(pruebas_.size()); }
  std::string getPrueba(int j) const;
  std::string getValor(int i, int j) const;
  bool getMarcada() const { return marcada_; }
  // Name of the value of test j at time i: GLU, GLU+30, GLU-15.
  std::string Localizador(int i, int j) const;
  // Adds a time (once, in order) and answers its position; 0 for a time
  // out of range, which is not added.
  int AddTime(int minutos);

  // Label of a time: Basal, 30m, 6h 30m, 2d 00h.
  static std::string FuncionToStr(int minutos);

  static constexpr int kTiempoMaximo = 100000079;

  // Called after a new time was added.
  std::function<void(tCurva&)> OnCambio;

 private:
  std::vector<int> tiempos_;
  std::vector<std::string> pruebas_;
  std::map<std::string, std::string> valores_;  // by locator
  bool marcada_ = false;
  TStringList lineas_;  // scratch: the input lines
};
