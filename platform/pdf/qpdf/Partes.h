// The module's parts, gathered into its table of functions by Modulo.cpp.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "platform/pdf/qpdf/ModuloQpdf.h"

namespace modqpdf {

std::unique_ptr<Documentos> NuevosDocumentos(std::string& fallo) noexcept;
std::unique_ptr<Sellos> NuevosSellos(std::string& fallo) noexcept;
std::string Cifra(const std::string& pdf, const std::string& usuario, const std::string& propietario,
                  std::string& fallo) noexcept;
std::string ConCampoFirma(const std::string& entrada, const std::string& clave, const CampoFirma& datos,
                          std::string& fallo) noexcept;

// Runs `f` at the module's edge: what it raises stays here and comes back as
// the message in `fallo`, with the empty value of what `f` returns.
template <class F>
auto Protegido(std::string& fallo, F&& f) noexcept -> decltype(f()) {
  using R = decltype(f());
  fallo.clear();
  try {
    return f();
  } catch (const std::exception& e) {
    fallo = e.what();
  } catch (...) {
    fallo = "PDF: error no previsto";
  }
  if (fallo.empty()) fallo = "PDF: error sin mensaje";
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace modqpdf
