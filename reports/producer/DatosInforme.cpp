/*
 * Builds and frees the record here, where its unique_ptr types are complete.
 */
#include "reports/producer/DatosInforme.h"

#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"
#include "reports/builder/Imprime.h"

DatosInforme::DatosInforme(TNucleus& nucleo) : Nucleo(nucleo) {}
DatosInforme::~DatosInforme() = default;
