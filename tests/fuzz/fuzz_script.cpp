// Script interpreter under arbitrary scripts: whatever the text, a run ends
// with true, or false with an error text and a position inside the script,
// and never crashes. A host answers a few variables and functions. File
// built-ins are kept out (a fuzzer must not delete or write files).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "languages/Traductor.h"

namespace {

void Expect(bool ok) {
  if (!ok) __builtin_trap();
}

bool TocaFicheros(const std::string& s) {
  for (const char* n : {"deletefile", "bak", "save", "load", "dirlist", "zip", "log"}) {
    std::string low;
    for (char c : s) low += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (low.find(n) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (TocaFicheros(script)) return 0;
  static std::string valores[4] = {"5.2", "<3", "A|B|C", ""};
  xTraductor t;
  t.LimiteVueltas = 2000;
  t.LimiteTexto = 1 << 16;
  t.LeeVariable.Code = [](void*, const std::string& name, bool escritura) -> std::string* {
    if (name == "RAISE") throw std::runtime_error("host failure");
    if (name.empty()) return nullptr;
    const std::size_t k = static_cast<unsigned char>(name[0]) % 6;
    if (escritura) return k == 0 ? &valores[0] : nullptr;
    return k < 4 ? &valores[k] : nullptr;
  };
  t.Funcion.Code = [](void*, const std::string& name, const std::string&) { return name != "pdf"; };
  t.Mensaje.Code = [](void*, const std::string&) {};
  const bool ok = t.Traduce(script, true);
  if (!ok) {
    Expect(!t.Error.empty());
    Expect(t.PosError >= 1 && static_cast<std::size_t>(t.PosError) <= size + 1);
  } else {
    Expect(t.Error.empty() || t.Error == "Exit");
  }
  for (auto& v : valores)
    if (v.size() > (1u << 16)) v.resize(8);
  return 0;
}
