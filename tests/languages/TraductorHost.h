// A host for the script interpreter in tests: variables by upper-case name
// (RESULTADO is the only one it lets scripts write), functions that are
// recorded (pdf fails), and messages.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "languages/Traductor.h"
#include "platform/base/SysUtils.h"

struct FakeHost {
  std::map<std::string, std::string> vars;
  std::vector<std::string> calls;
  std::vector<std::string> mensajes;

  void Conecta(xTraductor& t) {
    t.LeeVariable.Data = this;
    t.LeeVariable.Code = [](void* data, const std::string& name, bool escritura) -> std::string* {
      auto& h = *static_cast<FakeHost*>(data);
      const std::string n = UpperCase(name);
      if (n == "FALLA") throw std::runtime_error("base de datos caida");
      if (escritura) return n == "RESULTADO" ? &h.vars[n] : nullptr;
      const auto it = h.vars.find(n);
      return it == h.vars.end() ? nullptr : &it->second;
    };
    t.Funcion.Data = this;
    t.Funcion.Code = [](void* data, const std::string& name, const std::string& arg) {
      static_cast<FakeHost*>(data)->calls.push_back(name + "(" + arg + ")");
      return name != "pdf";
    };
    t.Mensaje.Data = this;
    t.Mensaje.Code = [](void* data, const std::string& texto) {
      static_cast<FakeHost*>(data)->mensajes.push_back(texto);
    };
  }
};
