// The entry point of the qpdf module: the one symbol it exports.
#include "platform/pdf/qpdf/ModuloQpdf.h"
#include "platform/pdf/qpdf/Partes.h"

extern "C" __attribute__((visibility("default"))) const modqpdf::Funciones* yr_qpdf_funciones() {
  static const modqpdf::Funciones tabla = {
      modqpdf::kVersion, modqpdf::NuevosDocumentos, modqpdf::NuevosSellos, modqpdf::Cifra,
      modqpdf::ConCampoFirma,
  };
  return &tabla;
}
