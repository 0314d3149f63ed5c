// The stamps: drawn by the qpdf module (platform/pdf/Qpdf.h), opened at the
// first stamped file of the process; the file is written here.
#include "platform/pdf/PdfSellos.h"

#include <sys/stat.h>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/pdf/Qpdf.h"

struct TPdfSellos::Impl {
  std::unique_ptr<modqpdf::Sellos> sellos = modqpdf::Qpdf().NuevosSellos();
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
  impl_->sellos->Carga(std::move(bytes), file, password, ownPages);
}

int TPdfSellos::PageCount() const { return impl_->sellos->Paginas(); }
void TPdfSellos::SelectPage(int n) { impl_->sellos->EligePagina(n); }
double TPdfSellos::PageWidth() const { return impl_->sellos->Ancho(); }
double TPdfSellos::PageHeight() const { return impl_->sellos->Alto(); }

bool TPdfSellos::DrawQRCode(double left, double top, double size, const std::string& text) {
  return impl_->sellos->CodigoQR(left, top, size, text);
}

void TPdfSellos::SelectFont(int number) { impl_->sellos->EligeFuente(number); }
void TPdfSellos::SetTextSize(double size) { impl_->sellos->Tamano(size); }

void TPdfSellos::DrawText(double left, double baseline, const std::string& text) {
  impl_->sellos->Texto(left, baseline, text);
}

void TPdfSellos::SaveToFile(const std::string& file) {
  const std::string out = impl_->sellos->Escribe();
  struct stat st {};
  const mode_t mode = stat(impl_->fichero.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  files::WriteAtomic(file, out, mode);
}
