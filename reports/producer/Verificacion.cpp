// Verification code and signature: not part of this installation yet. A
// report that asks for either fails with the not-available error rather than
// going out without what it promises.
#include "reports/producer/Verificacion.h"

#include "platform/Cp1252.h"
#include "reports/builder/Imprime.h"

void CalculaCheck(DatosInforme& d) {
  if (!d.ConCheck) return;
  InformeNoDisponible("código de verificación del informe"_w);
}

void AjustaCertificado(DatosInforme& d) {
  if (d.PFX.empty()) return;
  InformeNoDisponible("firma del informe");
}
