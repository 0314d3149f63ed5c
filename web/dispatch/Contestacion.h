// What a handler of a request answers: a page from a template, a page of its
// own HTML, a page or text ready as it stands, a file to send, or an error.
// The module turns it into the request's TRespuesta in one place.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace contesta {

// A template of the templates folder, its tags filled.
struct Plantilla {
  std::string nombre;
};
// The handler's own HTML, its tags filled as a template's are.
struct Propia {
  std::string html;
};
// A page (or, with `tipo`, a text of that content type) sent as it stands.
struct Hecha {
  std::string texto;
  std::string tipo;
};
// A file sent in place of a page, downloaded as `descarga` (its own name when
// empty).
struct Fichero {
  std::string ruta;
  std::string descarga;
};
// An error page: error.htm with the request's details, or error1.htm
// without them (a refusal that tells nothing of what was asked).
enum class Detalle { Con, Sin };
struct Error {
  Detalle detalle;
  std::string texto;
};

}  // namespace contesta

using TContestacion =
    std::variant<contesta::Plantilla, contesta::Propia, contesta::Hecha, contesta::Fichero, contesta::Error>;

