// The stamps: drawn by the qpdf module (platform/pdf/Qpdf.h), opened at the
// first stamped file of the process; the file is written here.
#include "platform/pdf/PdfSellos.h"

#include <sys/stat.h>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/pdf/Qpdf.h"

struct TPdfSellos::Impl {
  std::unique_ptr<modqpdf::Sellos> sellos =
      modqpdf::Llama([](std::string& f) { return modqpdf::Qpdf().NuevosSellos(f); });
  std::string fichero;
};

TPdfSellos::TPdfSellos() : impl_(std::make_unique<Impl>()) {}
TPdfSellos::~TPdfSellos() = default;

void TPdfSellos::LoadFromFile(const std::string& file, const std::string& password, int ownPages) {
  impl_->fichero = file;
  // Read whole: qpdf's file reader seeks before nearly every read.
  std::string bytes;
  try {
    bytes = files::ReadWhole(file);
  } catch (const Exception&) {
    throw Exception("PDF: no pudimos leer " + file);
  }
  modqpdf::Llama([&](std::string& f) { impl_->sellos->Carga(std::move(bytes), file, password, ownPages, f); });
}

int TPdfSellos::PageCount() const { return impl_->sellos->Paginas(); }
void TPdfSellos::SelectPage(int n) {
  modqpdf::Llama([&](std::string& f) { impl_->sellos->EligePagina(n, f); });
}
double TPdfSellos::PageWidth() const {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->Ancho(f); });
}
double TPdfSellos::PageHeight() const {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->Alto(f); });
}

bool TPdfSellos::DrawQRCode(double left, double top, double size, const std::string& text) {
  return modqpdf::Llama([&](std::string& f) { return impl_->sellos->CodigoQR(left, top, size, text, f); });
}

void TPdfSellos::SelectFont(int number) { impl_->sellos->EligeFuente(number); }
void TPdfSellos::SetTextSize(double size) { impl_->sellos->Tamano(size); }

void TPdfSellos::DrawText(double left, double baseline, const std::string& text) {
  modqpdf::Llama([&](std::string& f) { impl_->sellos->Texto(left, baseline, text, f); });
}

void TPdfSellos::SaveToFile(const std::string& file) {
  const std::string out = modqpdf::Llama([&](std::string& f) { return impl_->sellos->Escribe(f); });
  struct stat st {};
  const mode_t mode = stat(impl_->fichero.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  files::WriteAtomic(file, out, mode);
}
