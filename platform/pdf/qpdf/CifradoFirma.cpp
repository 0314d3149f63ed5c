// The encryption of a written report and the empty signature field of the
// signer, over qpdf's C interface (in the qpdf module).
#include <qpdf/qpdf-c.h>

#include <memory>

#include "platform/base/SysUtils.h"
#include "platform/pdf/qpdf/ModuloQpdf.h"
#include "platform/pdf/qpdf/Partes.h"

namespace modqpdf {

namespace {

// Frees the handle on every way out, throws included; the object handles made from it go with it.
struct QpdfDeleter {
  void operator()(qpdf_data q) const { qpdf_cleanup(&q); }
};
using Qpdf = std::unique_ptr<_qpdf_data, QpdfDeleter>;

[[noreturn]] void RaiseQpdf(qpdf_data q) {
  std::string msg = "PDF: no pudimos cifrar el documento";
  if (qpdf_has_error(q)) msg += std::string(": ") + qpdf_get_error_full_text(q, qpdf_get_error(q));
  throw Exception(msg);
}

void Reemplaza(qpdf_data q, qpdf_oh dict, const char* key, qpdf_oh value) {
  qpdf_oh_replace_key(q, dict, key, value);
}

qpdf_oh Texto(qpdf_data q, const std::string& utf8) { return qpdf_oh_new_unicode_string(q, utf8.c_str()); }

std::string Encripta(const std::string& pdf, const std::string& user, const std::string& owner) {
  Qpdf q(qpdf_init());
  qpdf_set_suppress_warnings(q.get(), QPDF_TRUE);
  // Warnings alone do not stop this one. qpdf reads from pdf's own bytes without copying them, so
  // they must last until the write below.
  if (qpdf_read_memory(q.get(), "informe", pdf.data(), pdf.size(), nullptr) & QPDF_ERRORS)
    RaiseQpdf(q.get());
  if (qpdf_init_write_memory(q.get()) & QPDF_ERRORS) RaiseQpdf(q.get());
  // Has to come between the start of the write and qpdf_write. The flags allow accessibility and
  // extraction, refuse assembly, annotation, form filling and other changes, allow full printing
  // and encrypt the metadata.
  qpdf_set_r6_encryption_parameters2(q.get(), user.c_str(), owner.c_str(), QPDF_TRUE, QPDF_TRUE,
                                     QPDF_FALSE, QPDF_FALSE, QPDF_FALSE, QPDF_FALSE,
                                     qpdf_r3p_full, QPDF_TRUE);
  if (qpdf_write(q.get()) & QPDF_ERRORS) RaiseQpdf(q.get());
  // The buffer belongs to q, so the bytes are copied before q goes.
  return std::string(reinterpret_cast<const char*>(qpdf_get_buffer(q.get())),
                     qpdf_get_buffer_length(q.get()));
}

// /ByteRange and /Contents are placeholders that the signer fills in.
std::string AnadeCampoFirma(const std::string& entrada, const std::string& clave, const CampoFirma& datos) {
  Qpdf pq(qpdf_init());
  qpdf_data q = pq.get();
  // Keeps warnings off the error stream; they are still collected, and qpdf_more_warnings below
  // sees them.
  qpdf_set_suppress_warnings(q, QPDF_TRUE);
  auto falla = [&](const std::string& paso) {
    std::string msg = "PDF: no pudimos " + paso + " " + entrada;
    if (qpdf_has_error(q)) msg += std::string(": ") + qpdf_get_error_full_text(q, qpdf_get_error(q));
    else if (qpdf_more_warnings(q)) msg += ": fichero con errores";
    throw Exception(msg);
  };
  // Stricter than Encripta: a file that qpdf reads only with warnings is refused too, so a
  // repaired one gets no signature field.
  if ((qpdf_read(q, entrada.c_str(), clave.empty() ? nullptr : clave.c_str()) & QPDF_ERRORS) ||
      qpdf_more_warnings(q))
    falla("leer");
  if (qpdf_get_num_pages(q) < 1) falla("leer las p\341ginas de");

  qpdf_oh sig = qpdf_oh_new_dictionary(q);
  Reemplaza(q, sig, "/Type", qpdf_oh_new_name(q, "/Sig"));
  Reemplaza(q, sig, "/Filter", qpdf_oh_new_name(q, "/Adobe.PPKLite"));
  Reemplaza(q, sig, "/SubFilter", qpdf_oh_new_name(q, "/adbe.pkcs7.detached"));
  qpdf_oh rango = qpdf_oh_new_array(q);
  qpdf_oh_append_item(q, rango, qpdf_oh_new_integer(q, 0));
  for (int i = 0; i < 3; ++i)
    qpdf_oh_append_item(q, rango, qpdf_oh_new_integer(q, datos.rangoProvisional));
  Reemplaza(q, sig, "/ByteRange", rango);
  const std::string ceros(datos.hueco, '\0');
  Reemplaza(q, sig, "/Contents", qpdf_oh_new_binary_string(q, ceros.data(), ceros.size()));
  Reemplaza(q, sig, "/M", qpdf_oh_new_string(q, datos.fecha.c_str()));
  if (!datos.razon.empty()) Reemplaza(q, sig, "/Reason", Texto(q, datos.razon));
  if (!datos.sitio.empty()) Reemplaza(q, sig, "/Location", Texto(q, datos.sitio));
  if (!datos.contacto.empty()) Reemplaza(q, sig, "/ContactInfo", Texto(q, datos.contacto));
  // From here sig is a reference, so /V points to an object of its own instead of carrying the
  // dictionary inside the field.
  sig = qpdf_make_indirect_object(q, sig);

  const qpdf_oh page = qpdf_get_page_n(q, 0);
  // One dictionary is both the form field and its widget on the first page, so the same object
  // goes into /Annots and /Fields.
  qpdf_oh campo = qpdf_oh_new_dictionary(q);
  Reemplaza(q, campo, "/Type", qpdf_oh_new_name(q, "/Annot"));
  Reemplaza(q, campo, "/Subtype", qpdf_oh_new_name(q, "/Widget"));
  Reemplaza(q, campo, "/FT", qpdf_oh_new_name(q, "/Sig"));
  Reemplaza(q, campo, "/T", Texto(q, datos.campo));
  Reemplaza(q, campo, "/V", sig);
  qpdf_oh rect = qpdf_oh_new_array(q);
  // A rectangle without width or height leaves nothing to see on the page; /F below is 128
  // (locked) plus 4 (print).
  for (int i = 0; i < 4; ++i) qpdf_oh_append_item(q, rect, qpdf_oh_new_integer(q, 0));
  Reemplaza(q, campo, "/Rect", rect);
  Reemplaza(q, campo, "/F", qpdf_oh_new_integer(q, 132));  // hidden and locked: an invisible signature
  Reemplaza(q, campo, "/P", page);
  campo = qpdf_make_indirect_object(q, campo);

  qpdf_oh annots = qpdf_oh_get_key(q, page, "/Annots");
  // A missing key comes back as null, so the test covers an absent entry and one of another type;
  // an existing array is appended to in place and keeps its annotations.
  if (!qpdf_oh_is_array(q, annots)) {
    annots = qpdf_oh_new_array(q);
    Reemplaza(q, page, "/Annots", annots);
  }
  qpdf_oh_append_item(q, annots, campo);

  const qpdf_oh root = qpdf_get_root(q);
  qpdf_oh form = qpdf_oh_get_key(q, root, "/AcroForm");
  if (!qpdf_oh_is_dictionary(q, form)) {
    form = qpdf_make_indirect_object(q, qpdf_oh_new_dictionary(q));
    Reemplaza(q, root, "/AcroForm", form);
  }
  qpdf_oh fields = qpdf_oh_get_key(q, form, "/Fields");
  if (!qpdf_oh_is_array(q, fields)) {
    fields = qpdf_oh_new_array(q);
    Reemplaza(q, form, "/Fields", fields);
  }
  qpdf_oh_append_item(q, fields, campo);
  // 1 (signatures exist) plus 2 (append only): later changes are to be saved incrementally, since
  // a rewrite would break the signature.
  Reemplaza(q, form, "/SigFlags", qpdf_oh_new_integer(q, 3));

  // The order matters: nothing is written unless the start succeeded. An encrypted input stays
  // encrypted, as qpdf does by default.
  if ((qpdf_init_write_memory(q) & QPDF_ERRORS) || (qpdf_write(q) & QPDF_ERRORS) ||
      qpdf_more_warnings(q))
    falla("reescribir");
  return std::string(reinterpret_cast<const char*>(qpdf_get_buffer(q)), qpdf_get_buffer_length(q));
}

}  // namespace

std::string Cifra(const std::string& pdf, const std::string& usuario, const std::string& propietario,
                  std::string& fallo) noexcept {
  // This function is noexcept, so Encripta's exceptions have to end here; the caller learns of
  // them through fallo.
  return Protegido(fallo, [&] { return Encripta(pdf, usuario, propietario); });
}

std::string ConCampoFirma(const std::string& entrada, const std::string& clave, const CampoFirma& datos,
                          std::string& fallo) noexcept {
  return Protegido(fallo, [&] { return AnadeCampoFirma(entrada, clave, datos); });
}

}  // namespace modqpdf
