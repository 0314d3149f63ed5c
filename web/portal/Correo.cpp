// The portal's mail: a mail description (name=value lines, then "texto:"
// and the HTML body) sent through the mail layer.
#include "web/portal/Correo.h"

#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/net/Mail.h"
#include "platform/base/SysUtils.h"
#include "web/portal/Portal.h"

namespace portal {
namespace {

void Reemplaza(std::string& texto, const std::string& marca, const std::string& valor) {
  std::size_t p = 0;
  while ((p = texto.find(marca, p)) != std::string::npos) {
    texto.replace(p, marca.size(), valor);
    p += valor.size();
  }
}

// A path of the description: as written when absolute, else beside the program.
std::string Ruta(const std::string& dir, const std::string& nombre) {
  if (nombre.empty() || nombre[0] == '/') return nombre;
  return dir + nombre;
}

}  // namespace

bool EnvioEmail(const TAjustes& ajustes, const std::string& descripcion) {
  const TStringList lineas(descripcion);
  TStringList claves;
  std::string cuerpo;
  bool enTexto = false;
  for (std::size_t i = 0; i < lineas.Count(); ++i) {
    if (enTexto) cuerpo += lineas[i] + "\r\n";
    else if (lineas[i] == "texto:") enTexto = true;
    else claves.Add(lineas[i]);
  }
  const std::string a = Trim(claves.Values("a"));
  if (a.empty()) return true;
  mail::Mensaje m;
  m.remitente = Trim(claves.Values("correo"));
  m.destinatario = a;
  m.nombreDestino = "Automático"_w;
  m.asunto = Trim(claves.Values("asunto"));
  m.cuerpoHtml = cuerpo;
  m.adjunto = Ruta(ajustes.DirPrograma, Trim(claves.Values("insertar")));
  mail::Servidor s;
  s.host = Trim(claves.Values("SMTPSRV"));
  s.usuario = claves.Values("SMTPUSR");
  s.clave = claves.Values("SMTPPWD");
  s.certificados = Ruta(ajustes.DirPrograma, Trim(claves.Values("CERTIFICADOS")));
  s.puerto = StrToIntDef(Trim(claves.Values("PORT")), 25);
  const std::string dado = Trim(claves.Values("SSL"));
  std::string ssl = UpperCase(dado);
  if (s.puerto == 587) ssl = "TLSV1";
  if (ssl == "SSL" || ssl == "SSL23" || ssl == "SSL3") {
    // SSL 2 and 3 are gone from the TLS library: the connection is
    // encrypted from its start with TLS.
    s.seguridad = mail::Seguridad::TlsDirecto;
  } else if (ssl == "TLSV1") {
    s.seguridad = s.puerto == 587 ? mail::Seguridad::StartTls : mail::Seguridad::Ninguna;
  } else {
    RegLOG().Registra("Metodo SSL \"" + dado + "\" no encontrado");
  }
  RegLOG().Registra("Puerto: " + IntToStr(s.puerto));
  RegLOG().Registra("a: " + a + " " + m.asunto);
  try {
    mail::Envia(s, m);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error enviando correo: ") + e.what());
    return false;
  }
  RegLOG().Registra("envio ok");
  return true;
}

namespace {

// A mail description's name=value lines and its body (from the "texto:"
// line on, that line included; empty when it has none).
struct Descripcion {
  TStringList claves;
  std::string cuerpo;
};

Descripcion Parte(const std::string& texto) {
  Descripcion d;
  const TStringList lineas(texto);
  bool enTexto = false;
  for (std::size_t i = 0; i < lineas.Count(); ++i) {
    if (!enTexto && lineas[i] == "texto:") enTexto = true;
    if (enTexto) d.cuerpo += lineas[i] + "\r\n";
    else d.claves.Add(lineas[i]);
  }
  return d;
}

}  // namespace

std::string DescripcionCorreo(const TAjustes& ajustes, TNucleus& nucleus, const std::string& fichero,
                              const std::string& items) {
  std::string descripcion;
  try {
    descripcion = Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPrograma, fichero));
  } catch (const std::exception&) {
    descripcion.clear();
  }
  if (descripcion.empty()) {
    try {
      descripcion = nucleus.LeeDato("SELECT LIBRE FROM LOCAL WHERE BLOQUE='SISTEMA' AND ITEMS=:ITEMS",
                                    {Param("ITEMS", items)});
    } catch (const std::exception& e) {
      RegLOG().Registra(e.what());
    }
  }
  return descripcion;
}

std::string CorreoDelPortal(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni,
                            const std::string& email, const std::string& confirma, bool nuevaClave) {
  Descripcion d = Parte(DescripcionCorreo(ajustes, nucleus, "WEBMAIL.txt", "WEBMAIL"));
  if (nuevaClave) {
    // The new password's own words: its lines (asunto) replace those of
    // the registration's description, its body the body; the server and
    // sender stay those of WEBMAIL.txt.
    const std::string propia = DescripcionCorreo(ajustes, nucleus, "WEBMAILCLAVE.txt", "WEBMAILCLAVE");
    if (propia.empty()) {
      RegLOG().Registra("Sin WEBMAILCLAVE.txt: la nueva clave va con el correo del registro");
    } else {
      const Descripcion c = Parte(propia);
      for (std::size_t i = 0; i < c.claves.Count(); ++i) {
        const std::string nombre = c.claves.Names(i);
        if (!nombre.empty()) d.claves.SetValue(nombre, c.claves.Values(nombre));
      }
      if (!c.cuerpo.empty()) d.cuerpo = c.cuerpo;
    }
  }
  // The request's values stay on their line: in the name=value part as they
  // are, in the body (HTML) escaped.
  const std::string dni1 = SinSaltos(dni), e = SinSaltos(email), c = SinSaltos(confirma);
  std::string cabeza = d.claves.Text(), cuerpo = d.cuerpo;
  Reemplaza(cabeza, "[DNI]", dni1);
  Reemplaza(cabeza, "[EMAIL]", e);
  Reemplaza(cabeza, "[CONF]", c);
  Reemplaza(cuerpo, "[DNI]", escapa::HTML(dni1));
  Reemplaza(cuerpo, "[EMAIL]", escapa::HTML(e));
  Reemplaza(cuerpo, "[CONF]", escapa::HTML(c));
  // A description that names no recipient sends nothing: no mail went.
  if (Trim(TStringList(cabeza).Values("a")).empty()) {
    RegLOG().Registra("Correo del portal sin destinatario: no se envía"_w);
    return {};
  }
  return cabeza + cuerpo;
}

bool CorreoPortal(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni, const std::string& email,
                  const std::string& confirma, bool nuevaClave) {
  const std::string correo = CorreoDelPortal(ajustes, nucleus, dni, email, confirma, nuevaClave);
  return !correo.empty() && EnvioEmail(ajustes, correo);
}

}  // namespace portal
