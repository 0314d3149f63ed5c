/*
 * Parses an XML text in memory and returns the text of the first element whose name matches,
 * without regard to case. TextoDe owns the parsed tree for the length of one call; Busca walks it,
 * Coincide judges each node and Contenido copies the text out, so the result does not depend on
 * the freed tree.
 */
#include "platform/Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/SysUtils.h"

namespace xml {
namespace {

struct LiberaDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// libxml2 keeps the namespace prefix out of name, so only the local name is compared.
bool Coincide(const xmlNode* n, const std::string& nombre, bool prefijo) {
  if (n->type != XML_ELEMENT_NODE || !n->name) return false;
  const std::string local = LowerCase(reinterpret_cast<const char*>(n->name));
  const std::string buscado = LowerCase(nombre);
  return prefijo ? local.rfind(buscado, 0) == 0 : local == buscado;
}

// Depth first: a node, then its children, then its next sibling.
const xmlNode* Busca(const xmlNode* n, const std::string& nombre, bool prefijo) {
  for (; n; n = n->next) {
    if (Coincide(n, nombre, prefijo)) return n;
    if (const xmlNode* h = Busca(n->children, nombre, prefijo)) return h;
  }
  return nullptr;
}

std::string Contenido(const xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

}  // namespace

bool TextoDe(const std::string& documento, const std::string& nombre, bool prefijo, std::string& texto,
             const std::string& hijo) {
  texto.clear();
  // xmlReadMemory takes the length as an int, hence the upper limit.
  if (documento.empty() || documento.size() > 0x7fffffff) return false;
  std::unique_ptr<xmlDoc, LiberaDoc> doc(
      xmlReadMemory(documento.data(), static_cast<int>(documento.size()), "respuesta.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
  if (!doc) return false;
  const xmlNode* e = Busca(xmlDocGetRootElement(doc.get()), nombre, prefijo);
  if (!e) return false;
  // When no descendant is called hijo, e stays and its whole text is returned.
  if (!hijo.empty())
    if (const xmlNode* h = Busca(e->children, hijo, false)) e = h;
  texto = Contenido(e);
  return true;
}

}  // namespace xml
