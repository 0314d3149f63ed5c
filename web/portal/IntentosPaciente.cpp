// The attempts of the patient-facing logins (patient id and password, access
// code, analysis number, the portal): each is counted before its credential
// is compared, on the patient key and on the client address, so that an
// attempt that cannot be recorded is refused without its credential being
// looked at, and guesses spread over many patients meet a limit too (an
// IPv6 client is counted by its /64).
#include "web/portal/IntentosPaciente.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace {

// Failed logins of one patient key before the logins are refused: the count
// lives in the sessions folder and lapses with housekeeping (720 minutes
// after the last failure).
constexpr long long kMaxFallos = 15;

std::string FicheroFallos(const std::string& dir, const std::string& clave) {
  return dir + "FALLOS_" + MD5Hex(clave) + ".AUTH";
}

// The client a failure is counted on: an IPv4 address (also when written as
// ::ffff:a.b.c.d) by itself, an IPv6 one by its /64, since one host or one
// line commonly holds a whole /64 and would have a count for each address.
std::string ClaveDireccion(const std::string& ip) {
  const std::string a = ip.substr(0, ip.find('%'));  // without a zone
  in6_addr v6{};
  if (inet_pton(AF_INET6, a.c_str(), &v6) != 1) return ip;
  char texto[INET6_ADDRSTRLEN] = {};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    if (!inet_ntop(AF_INET, &v6.s6_addr[12], texto, sizeof texto)) return ip;
    return texto;
  }
  std::memset(&v6.s6_addr[8], 0, 8);
  if (!inet_ntop(AF_INET6, &v6, texto, sizeof texto)) return ip;
  return std::string(texto) + "/64";
}

// The failures of one client: one line per failure, its time in seconds.
std::string FicheroDireccion(const std::string& dir, const std::string& ip) {
  return dir + "FALLOSIP_" + MD5Hex(ClaveDireccion(ip)) + ".AUTH";
}

std::vector<long long> Marcas(const std::string& texto) {
  std::vector<long long> r;
  std::size_t b = 0;
  while (b < texto.size()) {
    std::size_t e = texto.find('\n', b);
    if (e == std::string::npos) e = texto.size();
    std::int64_t t = 0;
    if (TryStrToInt64(Trim(texto.substr(b, e - b)), t)) r.push_back(t);
    b = e + 1;
  }
  return r;
}

std::string Texto(const std::vector<long long>& marcas) {
  std::string r;
  for (long long t : marcas) r += std::to_string(t) + "\n";
  return r;
}

long long Segundos() { return std::llround(Now() * 86400.0); }

}  // namespace

TIntentosPaciente::TIntentosPaciente(const TAjustes& ajustes, std::string ip)
    : dir_(ajustes.DirSesiones),
      fallosPorDireccion_(ajustes.FallosPorDireccion),
      minutosPorDireccion_(ajustes.MinutosPorDireccion),
      ip_(std::move(ip)) {}

TIntentosPaciente::Intento TIntentosPaciente::Cuenta(const std::string& clave) {
  marcaDireccion_ = hechosClave_ = 0;
  try {
    if (fallosPorDireccion_ > 0) {
      const long long ahora = Segundos();
      const long long desde = ahora - 60LL * minutosPorDireccion_;
      bool llena = false;
      files::CambiaBajoCerrojo(FicheroDireccion(dir_, ip_), [&](const std::string& viejo) {
        std::vector<long long> vivas;
        for (long long t : Marcas(viejo))
          if (t > desde) vivas.push_back(t);
        llena = vivas.size() >= static_cast<std::size_t>(fallosPorDireccion_);
        if (!llena) vivas.push_back(ahora);
        return Texto(vivas);
      });
      if (llena) {
        RegLOG().Registra("Demasiados intentos fallidos desde la dirección del cliente"_w);
        return Intento::Bloqueado;
      }
      marcaDireccion_ = ahora;
    }
    // A locked key is not written again, so that its lock lapses with
    // housekeeping after its last failure; the count taken under the lock
    // decides between parallel attempts.
    const std::string fichero = FicheroFallos(dir_, clave);
    if (files::SumaContador(fichero, 0) < kMaxFallos) {
      hechosClave_ = files::SumaContador(fichero, 1);
      if (hechosClave_ - 1 < kMaxFallos) return Intento::Contado;
      hechosClave_ = 0;
    }
    // Refused without a look at the credential: no failure of the address.
    RegLOG().Registra("Más de 15 veces erróneos"_w);
    QuitaMarcaDireccion();
    return Intento::Bloqueado;
  } catch (const std::exception& e) {
    // Nothing about the credential is looked at: the answer is that of a
    // wrong one.
    RegLOG().Registra(std::string("No se pudo contar el intento: ") + e.what());
    return Intento::SinContar;
  }
}

void TIntentosPaciente::Acierto(const std::string& clave) {
  // The failures up to this attempt are cleared; failures counted beside it
  // by parallel requests stay.
  const long long hechos = hechosClave_;
  hechosClave_ = 0;
  try {
    if (hechos > 0)
      files::CambiaBajoCerrojo(FicheroFallos(dir_, clave), [hechos](const std::string& viejo) {
        return std::to_string(std::max(0LL, std::strtoll(viejo.c_str(), nullptr, 10) - hechos));
      });
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("No se pudo borrar la cuenta de fallos: ") + e.what());
  }
  QuitaMarcaDireccion();
}

void TIntentosPaciente::QuitaMarcaDireccion() {
  if (marcaDireccion_ == 0) return;
  const long long marca = marcaDireccion_;
  marcaDireccion_ = 0;
  try {
    files::CambiaBajoCerrojo(FicheroDireccion(dir_, ip_), [marca](const std::string& viejo) {
      std::vector<long long> marcas = Marcas(viejo);
      for (std::size_t i = marcas.size(); i-- > 0;)
        if (marcas[i] == marca) {
          marcas.erase(marcas.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      return Texto(marcas);
    });
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("No se pudo quitar el intento: ") + e.what());
  }
}
