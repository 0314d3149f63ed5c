// The module's parts, gathered into its table of functions by Modulo.cpp.
#pragma once

#include "platform/pdf/qpdf/ModuloQpdf.h"

namespace modqpdf {

std::unique_ptr<Documentos> NuevosDocumentos();
std::unique_ptr<Sellos> NuevosSellos();
std::string Cifra(const std::string& pdf, const std::string& usuario, const std::string& propietario);
std::string ConCampoFirma(const std::string& entrada, const std::string& clave, const CampoFirma& datos);

}  // namespace modqpdf
