/*
 * Renders the request's fields for the log, asking EsCampoSecreto about each name before its value
 * is copied, and sets new fields into a list.
 */
#include "web/Peticion.h"

#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

namespace {

constexpr std::size_t kMaxValorLog = 200;
constexpr std::size_t kMaxCamposLog = 16 * 1024;

}  // namespace

bool EsCampoSecreto(const std::string& name) {
  // Passwords under any name a form gives them (PWD2, PASSWORD, CLAVENUEVA).
  for (const char* prefijo : {"PWD", "PASS", "CLAVE"})
    if (StartsText(prefijo, name)) return true;
  // Compared whole: K or CODE as a prefix would also hide unrelated fields.
  static const char* const kSecretos[] = {"XCLAVE1", "XCLAVE2", "SESIONID", "SESSION", "K", "KODE", "CONFIRMA", "CODE"};
  for (const char* s : kSecretos)
    if (SameText(name, s)) return true;
  return false;
}

std::string CamposParaLog(const TStringList& campos) {
  std::string r;
  for (std::size_t i = 0; i < campos.Count(); ++i) {
    // Tested before each field is added, so the text can pass the limit by the last one.
    if (r.size() > kMaxCamposLog) {
      r += Format("(%d campos más)"_w, static_cast<long long>(campos.Count() - i));
      break;
    }
    // The cut counts the name, the noted length does not: NOTA= with 300 bytes logs the first 200
    // of 305, then "... (300 bytes)".
    const std::string& linea = campos[i];
    const std::string name = campos.Names(i);
    if (EsCampoSecreto(name)) r += name + "=";
    else if (linea.size() <= kMaxValorLog) r += linea;
    else
      r += linea.substr(0, kMaxValorLog) +
           Format("... (%d bytes)", static_cast<long long>(linea.size() - name.size() - 1));
    r += "\r\n";
  }
  return r;
}

void AplicaCampos(TStringList& campos, const TCamposNuevos& nuevos) {
  for (const auto& [nombre, valor] : nuevos) campos.SetValue(nombre, valor);
}
