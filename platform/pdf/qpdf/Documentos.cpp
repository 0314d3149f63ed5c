// The documents of a merge job over qpdf's C++ API (built as C++17 in the
// qpdf module; only qpdf, the standard library and plain project headers).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/pdf/qpdf/ModuloQpdf.h"
#include "platform/pdf/qpdf/Partes.h"

namespace modqpdf {

namespace {

// Parses page contents only to find damage; the callbacks ignore what they see.
class SoloLectura : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle) override {}
  void handleEOF() override {}
};

// Each digit carries 4 random bits, so the 8 in a temporary file name hold 32 bits and the 32 of
// an owner password hold 128.
std::string Aleatorio(std::size_t digits) {
  std::random_device rd;
  static const char* const hex = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < digits; ++i) r += hex[rd() % 16];
  return r;
}

class DocumentosQpdf : public Documentos {
 public:
  int Carga(std::string bytes, const std::string& nombre, const std::string& clave,
            std::string& fallo) noexcept override {
    // An id is at least 1, so the 0 that Protegido returns after an exception cannot be taken for
    // a document.
    return Protegido(fallo, [&] { return Lee(std::move(bytes), nombre, clave); });
  }
  int Cuantos() const noexcept override { return static_cast<int>(docs_.size()); }
  void Une(int destino, int origen, std::string& fallo) noexcept override {
    Protegido(fallo, [&] { Junta(destino, origen); });
  }
  int Paginas(int id, std::string& fallo) noexcept override {
    return Protegido(fallo,
                     [&] { return static_cast<int>(QPDFPageDocumentHelper(Doc(id).pdf).getAllPages().size()); });
  }
  void Guarda(int id, const std::string& file, bool comprime, const std::string& claveUsuario,
              std::string& fallo) noexcept override {
    Protegido(fallo, [&] { Escribe(id, file, comprime, claveUsuario); });
  }

 private:
  int Lee(std::string bytes, const std::string& nombre, const std::string& clave) {
    // Built outside docs_ and added only once every check has passed, so a failed load uses up no
    // id.
    auto d = std::make_unique<Documento>();
    d->bytes = std::move(bytes);
    d->nombre = nombre;
    try {
      // Keeps qpdf from printing its warnings; they are still collected, and the check after the
      // page loop turns them into a failure.
      d->pdf.setSuppressWarnings(true);
      d->pdf.processMemoryFile(d->nombre.c_str(), d->bytes.data(), d->bytes.size(),
                               clave.empty() ? nullptr : clave.c_str());
      // Damaged content streams are copied silently unless parsed.
      SoloLectura callbacks;
      int pages = 0;
      for (auto& page : QPDFPageDocumentHelper(d->pdf).getAllPages()) {
        page.parseContents(&callbacks);
        ++pages;
      }
      if (pages == 0) throw Exception("PDF: no pages: " + d->nombre);
      if (d->pdf.anyWarnings()) {
        // getWarnings also empties qpdf's list, so it is called once and its result kept.
        const auto warnings = d->pdf.getWarnings();
        throw Exception("PDF: damaged: " + (warnings.empty() ? d->nombre : warnings.front().what()));
      }
    } catch (const Exception&) {
      // These messages already carry their "PDF: " prefix and go on unchanged.
      throw;
    } catch (const std::exception& e) {
      throw Exception(std::string("PDF: ") + e.what());
    }
    docs_.push_back(std::move(d));
    return static_cast<int>(docs_.size());
  }

  void Junta(int destino, int origen) {
    // Both ids are resolved before a page is added, so a wrong one leaves `destino` untouched.
    auto& dest = Doc(destino);
    auto& orig = Doc(origen);
    if (&dest == &orig) throw Exception("PDF: a document cannot be merged into itself");
    try {
      QPDFPageDocumentHelper helper(dest.pdf);
      // `false` appends, which keeps the order of `origen`. A failure midway leaves the pages
      // already added in `destino`.
      for (auto& page : QPDFPageDocumentHelper(orig.pdf).getAllPages()) helper.addPage(page, false);
    } catch (const std::exception& e) {
      throw Exception(std::string("PDF: ") + e.what());
    }
  }

  void Escribe(int id, const std::string& file, bool comprime, const std::string& claveUsuario) {
    auto& d = Doc(id);
    // For out.pdf and process 4321 this gives something like out.pdf.43219f3c01ab.tmp. Being in
    // the same directory, it can be renamed over the target in one step, and readers never see a
    // half-written file.
    const std::string temporal = file + "." + std::to_string(getpid()) + Aleatorio(8) + ".tmp";
    try {
      QPDFWriter w(d.pdf, temporal.c_str());
      w.setStreamDataMode(comprime ? qpdf_s_compress : qpdf_s_preserve);
      if (comprime) w.setObjectStreamMode(qpdf_o_generate);
      // Without this, a source opened with a password would pass its own encryption on to the
      // output.
      w.setPreserveEncryption(false);
      // The owner password is random and kept nowhere, so only the user password is known
      // afterwards. The flags allow accessibility, extraction and full printing, refuse
      // assembling, annotating, form filling and other changes, and encrypt the metadata too.
      if (!claveUsuario.empty())
        w.setR6EncryptionParameters(claveUsuario.c_str(), Aleatorio(32).c_str(), true, true, false, false,
                                    false, false, qpdf_r3p_full, true);
      w.write();
    } catch (const std::exception& e) {
      std::remove(temporal.c_str());
      throw Exception(std::string("PDF: cannot write ") + file + ": " + e.what());
    }
    if (std::rename(temporal.c_str(), file.c_str()) != 0) {
      // Copied before std::remove, which may overwrite errno.
      const std::string error = std::strerror(errno);
      std::remove(temporal.c_str());
      throw Exception("PDF: cannot write " + file + ": " + error);
    }
  }

  // Members are destroyed in reverse order, so `pdf` goes before the buffer it reads; keep it
  // declared after `bytes`.
  struct Documento {
    std::string bytes;  // the buffer qpdf reads from: kept for the object's life
    std::string nombre;
    QPDF pdf;
  };

  // With two documents loaded, id 2 gives docs_[1], while 0 and 3 throw.
  Documento& Doc(int id) {
    if (id < 1 || static_cast<std::size_t>(id) > docs_.size())
      throw Exception("PDF: no document " + std::to_string(id));
    return *docs_[static_cast<std::size_t>(id) - 1];
  }

  // Nothing is ever erased, so ids stay valid, and growth moves the pointers, not the QPDF
  // objects.
  std::vector<std::unique_ptr<Documento>> docs_;
};

}  // namespace

std::unique_ptr<Documentos> NuevosDocumentos(std::string& fallo) noexcept {
  return Protegido(fallo, [] { return std::unique_ptr<Documentos>(std::make_unique<DocumentosQpdf>()); });
}

}  // namespace modqpdf
