// The PDF toolkit: the documents live in the qpdf module (platform/pdf/Qpdf.h),
// opened at the first toolkit of the process.
#include "platform/pdf/PdfToolkit.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/pdf/Qpdf.h"
#include "platform/base/SysUtils.h"

struct TPdfToolkit::Impl {
  // Made with the object, so a module that cannot be opened raises from the TPdfToolkit
  // constructor.
  std::unique_ptr<modqpdf::Documentos> docs =
      modqpdf::Llama([](std::string& f) { return modqpdf::Qpdf().NuevosDocumentos(f); });

  // Ids run from 1 to Cuantos(); 0, the value of selected_ before the first load, is refused.
  void Comprueba(int id) const {
    if (id < 1 || id > docs->Cuantos()) throw Exception("PDF: no document " + std::to_string(id));
  }
};

TPdfToolkit::TPdfToolkit() : impl_(std::make_unique<Impl>()) {}
TPdfToolkit::~TPdfToolkit() = default;

// Stores nothing: A4 passes without effect and another name raises.
void TPdfToolkit::SetPageSize(const std::string& size) {
  if (size != "A4") throw Exception("PDF: page size not supported: " + size);
}

int TPdfToolkit::LoadFromFile(const std::string& file, const std::string& password) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception("PDF: cannot open " + file + ": " + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw Exception("PDF: read error " + file);
  // selected_ changes only once Carga has succeeded, since Llama raises before the assignment;
  // after a failed load the former document stays selected.
  selected_ = modqpdf::Llama([&](std::string& f) { return impl_->docs->Carga(ss.str(), file, password, f); });
  return selected_;
}

int TPdfToolkit::LoadFromString(const std::string& bytes, const std::string& password) {
  selected_ = modqpdf::Llama([&](std::string& f) { return impl_->docs->Carga(bytes, "memory", password, f); });
  return selected_;
}

void TPdfToolkit::SelectDocument(int id) {
  // Checked first, so a refused id leaves the selection as it was.
  impl_->Comprueba(id);
  selected_ = id;
}

void TPdfToolkit::MergeDocument(int id) {
  modqpdf::Llama([&](std::string& f) { impl_->docs->Une(selected_, id, f); });
}

int TPdfToolkit::PageCount() const {
  return modqpdf::Llama([&](std::string& f) { return impl_->docs->Paginas(selected_, f); });
}

void TPdfToolkit::SaveToFile(const std::string& file) {
  // compress_ and userPassword_ are read only here, so they may be set before or after the loads.
  modqpdf::Llama([&](std::string& f) { impl_->docs->Guarda(selected_, file, compress_, userPassword_, f); });
}
