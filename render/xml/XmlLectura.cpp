// Reading rich texts into elements, and the text helpers of the rich text.
#include <array>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "render/xml/XmlDocumento.h"

namespace {

// HTML 4 names of the Latin-1 characters 160 to 255.
constexpr std::array<const char*, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Without the cast, accented letters would be negative where char is signed and would count as
// blanks.
bool Blanco(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text of an element: at most two trailing CR/LF characters removed.
std::string TextoElemento(const std::string& s, bool recorta) {
  // Entities are decoded only after the tags have been split off, so "&lt;" in a text gives a '<'
  // that cannot open a tag.
  std::string t = PasaAnd(s);
  for (int i = 0; i < 2 && !t.empty() && (t.back() == '\r' || t.back() == '\n'); ++i) t.pop_back();
  return recorta ? Trim(t) : t;
}

// An element from the text between "<" and ">".
std::unique_ptr<TXmlElemento> Elemento(const std::string& etiqueta) {
  auto e = std::make_unique<TXmlElemento>();
  std::string t = Trim(etiqueta);
  if (!t.empty() && t.back() == '/') {
    // An element marked this way has no closing tag; the readers take no content for it and go on
    // right after its tag.
    e->Vacio = true;
    t = Trim(t.substr(0, t.size() - 1));
  }
  std::size_t i = 0;
  while (i < t.size() && !Blanco(t[i])) ++i;
  e->Nombre = t.substr(0, i);
  if (!e->Nombre.empty() && e->Nombre[0] == '!') e->Nombre = "!";
  // Attributes split at blanks; a part holding a double quote runs on to
  // the next double quote, so a value may hold blanks.
  std::vector<std::string> partes;
  while (i < t.size()) {
    while (i < t.size() && Blanco(t[i])) ++i;
    if (i >= t.size()) break;
    const std::size_t inicio = i;
    while (i < t.size() && !Blanco(t[i])) ++i;
    // In name="Times New" the part first ends at the blank and is then carried on to the closing
    // quote. This works for the last attribute only: in a="x" b=1 the part would run on to the end
    // and take b with it.
    if (t.find('"', inicio) < i) {
      const std::size_t q = t.find('"', i);
      i = q == std::string::npos ? t.size() : q + 1;
    }
    partes.push_back(t.substr(inicio, i - inicio));
  }
  if (!partes.empty()) {
    std::string& ultima = partes.back();
    // Only the last part loses its quotes, in line with the rule that no earlier value is quoted.
    std::erase(ultima, '"');
  }
  for (const std::string& p : partes) e->Atributos.Add(p);
  return e;
}

}  // namespace

TXmlDocumento::TXmlDocumento(const std::string& texto, bool recorta) : recorta_(recorta) { Traduce(texto); }

void TXmlDocumento::Traduce(const std::string& s) {
  // The runs point into the tree, so both are dropped together before reading. If no element is
  // found, the root stays null and Formatea returns 0.
  raiz_.reset();
  lineas_.clear();
  std::size_t pos = 0;
  while (true) {
    const std::size_t lt = s.find('<', pos);
    if (lt == std::string::npos) return;
    const std::size_t gt = s.find('>', lt);
    // A tag without its ">" takes the whole rest of the text as its content.
    const std::string etiqueta = s.substr(lt + 1, (gt == std::string::npos ? s.size() : gt) - lt - 1);
    pos = gt == std::string::npos ? s.size() : gt + 1;
    const std::string t = Trim(etiqueta);
    // Declarations and comments are skipped only in front of the root. The first real tag becomes
    // the root, and text before it or after its end is ignored.
    if (!t.empty() && (t[0] == '!' || t[0] == '?')) continue;
    raiz_ = Elemento(etiqueta);
    if (!raiz_->Vacio) LeeElemento(*raiz_, s, pos, 1);
    return;
  }
}

int TXmlDocumento::LeeElemento(TXmlElemento& e, const std::string& s, std::size_t& pos, int profundidad) {
  auto texto = [&]() {
    const std::size_t lt = s.find('<', pos);
    const std::size_t fin = lt == std::string::npos ? s.size() : lt;
    std::string t = s.substr(pos, fin - pos);
    pos = fin;
    return t;
  };
  // On entry `pos` is just past the element's opening tag. On return it is past the closing tag,
  // or at the end of the text if that came first.
  e.Texto = TextoElemento(texto(), recorta_);
  const std::string cierre = "/" + UpperCase(e.Nombre);
  while (pos < s.size()) {
    const std::size_t lt = pos;  // texto() stopped at a "<"
    const std::size_t gt = s.find('>', lt);
    const std::string etiqueta = s.substr(lt + 1, (gt == std::string::npos ? s.size() : gt) - lt - 1);
    pos = gt == std::string::npos ? s.size() : gt + 1;
    const std::string t = Trim(etiqueta);
    if (!t.empty() && t[0] == '/') {
      // Case does not matter, so "</B>" closes "<b>". Only the innermost open element can be
      // closed: in "<b><i></b>" the last tag raises, because i is still open.
      if (UpperCase(t) == cierre) return 0;
      throw Exception("¡Error cierre "_w + UpperCase(t) + " sin estar abierta!");
    }
    auto hijo = Elemento(etiqueta);
    hijo->Padre = &e;
    // The reference stays valid after the move, since only the pointer goes into the list and the
    // element itself does not move.
    TXmlElemento& h = *hijo;
    e.Hijos.push_back(std::move(hijo));
    if (!h.Vacio) {
      // The root is read at level 1. The limit also bounds the layout, which recurses over the
      // same tree. An element written as empty needs no further level and is still accepted.
      if (profundidad >= kMaxProfundidad) {
        RegLOG().Registra("XML: más de "_w + std::to_string(kMaxProfundidad) + " niveles de etiquetas");
        throw Exception("XML: demasiados niveles de etiquetas");
      }
      LeeElemento(h, s, pos, profundidad + 1);
    }
    const std::string resto = texto();
    // Text after a child becomes a sibling, which keeps the reading order: "<p>a<b>b</b>c</p>"
    // gives p the text "a" and the children b and "#PCDATA" with "c".
    if (!resto.empty()) {
      auto pc = std::make_unique<TXmlElemento>();
      pc->Nombre = "#PCDATA";
      pc->Texto = TextoElemento(resto, recorta_);
      pc->Padre = &e;
      e.Hijos.push_back(std::move(pc));
    }
  }
  // The end of the text closes whatever is still open, without an error.
  return 0;
}

std::string PasaAnd(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // The text is decoded in one pass and the result is not read again, so "&amp;lt;" gives "&lt;"
    // and not "<".
    if (s[i] != '&') {
      r += s[i++];
      continue;
    }
    std::size_t fin = s.find(';', i + 1);
    const bool conPunto = fin != std::string::npos;
    if (!conPunto) fin = s.size();
    const std::string nombre = s.substr(i + 1, fin - i - 1);
    i = conPunto ? fin + 1 : fin;
    // Zero means not recognised. Names are case-sensitive and a Latin-1 name gives 160 plus its
    // place in the table: "eacute" is at 73, so 233. Numbers have at most three digits, so "&65;"
    // gives "A" while "&300;" stays as written.
    int codigo = 0;
    if (nombre == "quot") codigo = '"';
    else if (nombre == "amp") codigo = '&';
    else if (nombre == "lt") codigo = '<';
    else if (nombre == "gt") codigo = '>';
    else if (!nombre.empty() && nombre.size() <= 3 &&
             nombre.find_first_not_of("0123456789") == std::string::npos)
      codigo = std::stoi(nombre);
    else
      for (std::size_t k = 0; k < kLatin1.size(); ++k)
        if (nombre == kLatin1[k]) codigo = 160 + static_cast<int>(k);
    // Bytes only: a number above 255 has no character of its own.
    if (codigo >= 1 && codigo <= 255)
      r += static_cast<char>(codigo);
    else
      r += "&" + nombre + ";";
  }
  return r;
}

std::string AjustaTW(const std::string& texto, const std::string& cambio, int menor, std::string& resultado,
                     int mayor) {
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t lt = texto.find('<', i);
    if (lt == std::string::npos) break;
    r.append(texto, i, lt - i);
    const std::size_t gt = texto.find('>', lt);
    if (gt == std::string::npos) {
      // The text before this "<" has already been copied, so the tail appended after the loop must
      // start exactly here.
      i = lt;
      break;
    }
    bool cambia = false;
    if (gt > lt + 2 && (texto[lt + 1] == 'T' || texto[lt + 1] == 't') && texto[lt + 2] == ' ') {
      // Every digit in the tag is gathered, so "<t w=150>" counts as 150, and is replaced when
      // menor is 100 and mayor 200. Nine digits at most keep the number within an int.
      std::string digitos;
      for (std::size_t k = lt + 3; k < gt && digitos.size() < 9; ++k)
        if (texto[k] >= '0' && texto[k] <= '9') digitos += texto[k];
      if (!digitos.empty()) {
        const int n = std::stoi(digitos);
        cambia = n >= menor && n <= mayor;
      }
    }
    if (cambia)
      r += cambio;
    else
      r.append(texto, lt, gt + 1 - lt);
    i = gt + 1;
  }
  r.append(texto, i, std::string::npos);
  // Written only once all reading is done, so the caller may pass the same string as `texto` and
  // `resultado`.
  resultado = r;
  return r;
}

std::string SacaTab(const std::string& texto) {
  const std::string u = UpperCase(texto);
  const std::size_t p = u.find("<DOC TAB=");
  if (p == std::string::npos) return "";
  const std::size_t fin = u.find('>', p);
  std::string r;
  // Counting starts after the nine characters of the search text. Other characters are skipped and
  // the result stops at nine digits, which fit an int; it is empty when there are none.
  for (std::size_t k = p + 9; k < (fin == std::string::npos ? u.size() : fin) && r.size() < 9; ++k)
    if (u[k] >= '0' && u[k] <= '9') r += u[k];
  return r;
}

// 818 gives 2100, a page 210 mm wide, and 409 gives 1050. The product is made in 64 bits because
// it would pass the int range for v above about a million; the division drops the fraction.
int Escala(int v) { return static_cast<int>(static_cast<long long>(v) * 2100 / 818); }

void EstilosBloqueXML(TStringList& e) {
  // Entries already in the table are lost, so styles of one's own must be added after this call.
  e.Clear();
  // Each entry is name=flags|parameters, as TrataEstilo reads them. In the entry for t, W comes
  // from the attribute w and R8 is the gap after it; a first child with a W other than 0 is what
  // turns its siblings into columns.
  for (const char* s : {"b=B", "doc=j|FArial", "i=I", "u=U", "center=C", "right=R", "p=N", "font=|S$size",
                        "t=j|W$w|R8", "br=N", "bullet=*", "name=|F$name"})
    e.Add(s);
}
