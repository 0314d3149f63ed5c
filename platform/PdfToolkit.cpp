// The PDF toolkit over qpdf. This file includes only qpdf, the standard
// library and plain project headers: it is compiled as C++17.
#include "platform/PdfToolkit.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "platform/SysUtils.h"

namespace {

// Parses page contents only to find damage; the callbacks ignore what they see.
class SoloLectura : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};

std::string Aleatorio(std::size_t digits) {
  std::random_device rd;
  static const char* const hex = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < digits; ++i) r += hex[rd() % 16];
  return r;
}

}  // namespace

// Holds the loaded documents. An id is the position in docs plus one, and stays valid because
// documents are only ever appended.
struct TPdfToolkit::Impl {
  // pdf is declared last so that it is destroyed first, while the bytes it reads from still exist.
  struct Documento {
    std::string bytes;  // the buffer qpdf reads from: kept for the object's life
    std::string nombre;
    QPDF pdf;
  };
  std::vector<std::unique_ptr<Documento>> docs;

  Documento& Doc(int id) {
    if (id < 1 || static_cast<std::size_t>(id) > docs.size())
      throw Exception("PDF: no document " + std::to_string(id));
    return *docs[static_cast<std::size_t>(id) - 1];
  }

  // Loads and checks a document, and stores it only when everything passed; a failure leaves docs
  // and the existing ids as they were.
  int Carga(std::string bytes, const std::string& nombre, const std::string& password) {
    auto d = std::make_unique<Documento>();
    // Moved in before qpdf sees them: it keeps a pointer to this buffer, and the heap object does
    // not move when docs grows.
    d->bytes = std::move(bytes);
    d->nombre = nombre;
    try {
      // Only stops qpdf from printing warnings; they are still collected for the check below.
      d->pdf.setSuppressWarnings(true);
      d->pdf.processMemoryFile(d->nombre.c_str(), d->bytes.data(), d->bytes.size(),
                               password.empty() ? nullptr : password.c_str());
      // Damaged content streams are copied silently unless parsed.
      SoloLectura callbacks;
      int pages = 0;
      for (auto& page : QPDFPageDocumentHelper(d->pdf).getAllPages()) {
        page.parseContents(&callbacks);
        ++pages;
      }
      if (pages == 0) throw Exception("PDF: no pages: " + d->nombre);
      // qpdf repairs what it can and warns, so any warning means damage and the document is
      // refused.
      if (d->pdf.anyWarnings()) {
        const auto warnings = d->pdf.getWarnings();
        throw Exception("PDF: damaged: " + (warnings.empty() ? d->nombre : warnings.front().what()));
      }
    } catch (const Exception&) {
      // Passed on unchanged, so that the handler below does not put a second "PDF: " before the
      // message.
      throw;
    } catch (const std::exception& e) {
      throw Exception(std::string("PDF: ") + e.what());
    }
    docs.push_back(std::move(d));
    return static_cast<int>(docs.size());
  }
};

TPdfToolkit::TPdfToolkit() : impl_(std::make_unique<Impl>()) {}
TPdfToolkit::~TPdfToolkit() = default;

// Only checks the size; nothing is stored.
void TPdfToolkit::SetPageSize(const std::string& size) {
  if (size != "A4") throw Exception("PDF: page size not supported: " + size);
}

int TPdfToolkit::LoadFromFile(const std::string& file, const std::string& password) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception("PDF: cannot open " + file + ": " + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw Exception("PDF: read error " + file);
  // When loading throws, the assignment does not happen and the earlier selection stays.
  selected_ = impl_->Carga(ss.str(), file, password);
  return selected_;
}

int TPdfToolkit::LoadFromString(const std::string& bytes, const std::string& password) {
  selected_ = impl_->Carga(bytes, "memory", password);
  return selected_;
}

void TPdfToolkit::SelectDocument(int id) {
  // Called for its range check, which throws before the selection changes.
  impl_->Doc(id);
  selected_ = id;
}

// Appends the pages of document id to the end of the selected one. The source stays in docs, so
// stream data that qpdf fetches from it only when saving is still there.
void TPdfToolkit::MergeDocument(int id) {
  auto& destino = impl_->Doc(selected_);
  auto& origen = impl_->Doc(id);
  if (&destino == &origen) throw Exception("PDF: a document cannot be merged into itself");
  try {
    QPDFPageDocumentHelper dest(destino.pdf);
    for (auto& page : QPDFPageDocumentHelper(origen.pdf).getAllPages()) dest.addPage(page, false);
  } catch (const std::exception& e) {
    throw Exception(std::string("PDF: ") + e.what());
  }
}

int TPdfToolkit::PageCount() const {
  return static_cast<int>(QPDFPageDocumentHelper(impl_->Doc(selected_).pdf).getAllPages().size());
}

void TPdfToolkit::SaveToFile(const std::string& file) {
  auto& d = impl_->Doc(selected_);
  // Written beside the target, so that the rename stays within one file system and replaces the
  // old file in one step. The process id and random digits keep simultaneous saves apart.
  const std::string temporal = file + "." + std::to_string(getpid()) + Aleatorio(8) + ".tmp";
  try {
    QPDFWriter w(d.pdf, temporal.c_str());
    w.setStreamDataMode(compress_ ? qpdf_s_compress : qpdf_s_preserve);
    if (compress_) w.setObjectStreamMode(qpdf_o_generate);
    // Encryption of the source is not carried over: the output is encrypted only when
    // userPassword_ is set.
    w.setPreserveEncryption(false);
    // The owner password is random and not kept, so the user password is the one that opens the
    // file. Extraction and full printing are allowed; assembling, annotating, form filling and
    // other changes are not.
    if (!userPassword_.empty())
      w.setR6EncryptionParameters(userPassword_.c_str(), Aleatorio(32).c_str(), true, true, false, false,
                                  false, false, qpdf_r3p_full, true);
    w.write();
  } catch (const std::exception& e) {
    std::remove(temporal.c_str());
    throw Exception(std::string("PDF: cannot write ") + file + ": " + e.what());
  }
  if (std::rename(temporal.c_str(), file.c_str()) != 0) {
    // Read before the remove, which may change errno.
    const std::string error = std::strerror(errno);
    std::remove(temporal.c_str());
    throw Exception("PDF: cannot write " + file + ": " + error);
  }
}
