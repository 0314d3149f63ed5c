#include "platform/net/Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/base/BibliotecaDiferida.h"
#include "platform/base/SysUtils.h"

namespace xml {
namespace {

// libxml2, opened when the process reads its first answer.
struct Funciones {
  decltype(&xmlReadMemory) ReadMemory;
  decltype(&xmlDocGetRootElement) DocGetRootElement;
  decltype(&xmlNodeGetContent) NodeGetContent;
  decltype(&xmlFreeDoc) FreeDoc;
  xmlFreeFunc* Free;  // the library's xmlFree, a variable that holds the deallocator
};

Funciones Carga() {
  static BibliotecaDiferida libxml2(YR_SONAME_XML2);
  return Funciones{
      .ReadMemory = DIFERIDA_FUNCION(libxml2, xmlReadMemory),
      .DocGetRootElement = DIFERIDA_FUNCION(libxml2, xmlDocGetRootElement),
      .NodeGetContent = DIFERIDA_FUNCION(libxml2, xmlNodeGetContent),
      .FreeDoc = DIFERIDA_FUNCION(libxml2, xmlFreeDoc),
      .Free = &libxml2.Variable<xmlFreeFunc>("xmlFree"),
  };
}

const Funciones& Xml() {
  static const Funciones funciones = Carga();
  return funciones;
}

struct LiberaDoc {
  void operator()(xmlDoc* d) const { Xml().FreeDoc(d); }
};

bool Coincide(const xmlNode* n, const std::string& nombre, bool prefijo) {
  if (n->type != XML_ELEMENT_NODE || !n->name) return false;
  const std::string local = LowerCase(reinterpret_cast<const char*>(n->name));
  const std::string buscado = LowerCase(nombre);
  return prefijo ? local.rfind(buscado, 0) == 0 : local == buscado;
}

const xmlNode* Busca(const xmlNode* n, const std::string& nombre, bool prefijo) {
  for (; n; n = n->next) {
    if (Coincide(n, nombre, prefijo)) return n;
    if (const xmlNode* h = Busca(n->children, nombre, prefijo)) return h;
  }
  return nullptr;
}

std::string Contenido(const Funciones& f, const xmlNode* n) {
  xmlChar* c = f.NodeGetContent(n);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  (*f.Free)(c);
  return r;
}

// libxml2 checks each attribute of an element against the ones before it,
// so one element with tens of thousands of attributes costs seconds. The
// service's elements carry a few namespace declarations at most. Every
// attribute of one start tag lies between its "<" and the next "<" (a value
// may not hold one), and each has its "=": counting "=" between two "<"
// bounds the attributes of any element, whatever the quoting of a malformed
// document.
constexpr std::size_t kMaxAtributos = 64;

bool AtributosAcotados(const std::string& documento) {
  std::size_t iguales = 0;
  for (char c : documento) {
    if (c == '<') {
      iguales = 0;
    } else if (c == '=' && ++iguales > kMaxAtributos) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TextoDe(const std::string& documento, const std::string& nombre, bool prefijo, std::string& texto,
             const std::string& hijo) {
  texto.clear();
  if (documento.empty() || documento.size() > 0x7fffffff) return false;
  const Funciones& f = Xml();
  // A SOAP message holds no document type declaration: one that does is
  // refused before and after parsing, so that no entity it declares is ever
  // expanded. The parser keeps its own limits on depth and text sizes, loads
  // no DTD and substitutes only the predefined entities.
  if (documento.find("<!DOCTYPE") != std::string::npos) return false;
  if (!AtributosAcotados(documento)) return false;
  std::unique_ptr<xmlDoc, LiberaDoc> doc(
      f.ReadMemory(documento.data(), static_cast<int>(documento.size()), "respuesta.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc || doc->intSubset != nullptr || doc->extSubset != nullptr) return false;
  const xmlNode* e = Busca(f.DocGetRootElement(doc.get()), nombre, prefijo);
  if (!e) return false;
  if (!hijo.empty())
    if (const xmlNode* h = Busca(e->children, hijo, false)) e = h;
  texto = Contenido(f, e);
  return true;
}

}  // namespace xml
