// Request fields for the web tests, one "NAME=value" line each.
#pragma once

#include <initializer_list>

#include "platform/text/StringList.h"

inline TStringList Campos(std::initializer_list<const char*> lineas) {
  TStringList c;
  for (const char* l : lineas) c.Add(l);
  return c;
}
