// Pictures handed to the layout without a file: report production registers
// the bytes and writes the picture's name into the markup as "$", eight
// hexadecimal digits and the extension (".GIF", ".BMP", ".JPG"). The number
// names an entry of this registry, never an address; the entry lives as long
// as its TImagenMemoria.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TImagenMemoria {
 public:
  explicit TImagenMemoria(std::string bytes);
  ~TImagenMemoria();
  TImagenMemoria(const TImagenMemoria&) = delete;
  TImagenMemoria& operator=(const TImagenMemoria&) = delete;

  std::uint32_t Numero() const { return numero_; }
  // "$" + eight hexadecimal digits + extension, as the markup names it.
  std::string Nombre(std::string_view extension) const;

 private:
  std::uint32_t numero_;
};

// The bytes registered under a number, or nullptr.
std::shared_ptr<const std::string> BuscaImagenMemoria(std::uint32_t numero);
