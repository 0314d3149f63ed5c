// Reader of worksheet results (checklists): named integer counts kept as
// name=value lines in the result's payload. The first of equal names
// (ignoring case) wins; a value that is not an integer reads as 0.
// Indexes are 1-based.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/StringList.h"

class tPlanilla {
 public:
  // Parses a worksheet text, clearing earlier contents.
  void LeeString(std::string_view texto);
  void Clear();

  int getNumItems() const { return static_cast<int>(items_.size()); }
  std::string getItemStr(int i) const;
  int getItemValue(int i) const;

 private:
  std::vector<std::pair<std::string, int>> items_;
  TStringList lineas_;  // scratch: the input lines
};
