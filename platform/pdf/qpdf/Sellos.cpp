// The stamps over qpdf's C++ API and libqrencode (built as C++17 in the qpdf
// module; only qpdf, libqrencode, the standard library and plain project
// headers).
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qrencode.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/pdf/qpdf/ModuloQpdf.h"
#include "platform/pdf/qpdf/Partes.h"

namespace modqpdf {

namespace {

// A number for a content stream: fixed point, three decimals, no locale.
std::string Num(double v) {
  if (!std::isfinite(v)) throw Exception("PDF: posici\363n o medida no v\341lida en un sello");
  long long m = std::llround(v * 1000.0);
  std::string out = m < 0 ? "-" : "";
  if (m < 0) m = -m;
  out += std::to_string(m / 1000);
  const long long frac = m % 1000;
  if (frac) {
    std::string f = std::to_string(frac);
    f.insert(0, 3 - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

// A PDF literal string of the bytes: parentheses, the backslash and every
// byte outside 32..126 are escaped, so no text can end the string early.
std::string Literal(const std::string& text) {
  std::string out = "(";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

// A new stream of `data`, Flate-compressed here when that makes it smaller;
// a page's few stamp operators (under 1 KB) stay as they are, where
// compression would save a few dozen bytes for the cost of a compressor. The
// window and the hash table are sized to the data. The file is written with
// every stream copied as it stands (see Sella).
QPDFObjectHandle NuevoFlujo(QPDF& pdf, const std::string& data) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf);
  if (data.size() < 1024) {
    s.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return s;
  }
  int bits = 9;
  while (bits < 15 && (std::size_t{1} << bits) < data.size() + 262) ++bits;
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, std::max(1, bits - 7), Z_DEFAULT_STRATEGY) != Z_OK)
    throw Exception("PDF: no se pudo comprimir un sello");
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw Exception("PDF: no se pudo comprimir un sello");
  if (out.size() < data.size())
    s.replaceStreamData(out, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  else
    s.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  return s;
}

// Counts the q operators that a content stream leaves open.
class CuentaQ : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) return;
    const std::string op = obj.getOperatorValue();
    if (op == "q") ++abiertos;
    else if (op == "Q" && abiertos > 0) --abiertos;
  }
  void handleEOF() override {}
  int abiertos = 0;
};

struct Pagina {
  explicit Pagina(QPDFPageObjectHelper p) : page(std::move(p)) {}
  QPDFPageObjectHelper page;
  int rotacion = 0;          // 0, 90, 180 or 270, clockwise as seen
  double llx = 0, lly = 0, urx = 0, ury = 0;
  std::string ops;           // stamps drawn on it, in seen coordinates
  std::map<int, std::string> fuentes;  // font number -> resource name
  std::map<const void*, std::string> qrs;  // QR form -> resource name
};

// A QR symbol as a form XObject of `modulos` x `modulos` units: the white
// square and the dark modules, made once per text and placed on every page.
struct Qr {
  QPDFObjectHandle forma;
  int modulos = 0;
};


class SellosQpdf : public Sellos {
 public:
  SellosQpdf() { pdf.setSuppressWarnings(true); }

  void Carga(std::string leidos, const std::string& file, const std::string& password, int propias,
             std::string& fallo) noexcept override {
    Protegido(fallo, [&] { Lee(std::move(leidos), file, password, propias); });
  }
  int Paginas() const noexcept override { return static_cast<int>(paginas.size()); }
  void EligePagina(int n, std::string& fallo) noexcept override {
    Protegido(fallo, [&] {
      if (n < 1 || n > Paginas()) throw Exception("PDF: no existe la p\341gina " + std::to_string(n));
      actual = n - 1;
    });
  }
  double Ancho(std::string& fallo) const noexcept override {
    return Protegido(fallo, [&] {
      const Pagina& p = Actual();
      return p.rotacion % 180 ? p.ury - p.lly : p.urx - p.llx;
    });
  }
  double Alto(std::string& fallo) const noexcept override {
    return Protegido(fallo, [&] {
      const Pagina& p = Actual();
      return p.rotacion % 180 ? p.urx - p.llx : p.ury - p.lly;
    });
  }
  bool CodigoQR(double left, double top, double size, const std::string& text, std::string& fallo) noexcept override {
    return Protegido(fallo, [&] { return DibujaQR(left, top, size, text); });
  }
  void EligeFuente(int cara) noexcept override { fuente = cara >= 0 ? cara : 0; }
  void Tamano(double size) noexcept override { tamano = size; }
  void Texto(double left, double baseline, const std::string& text, std::string& fallo) noexcept override {
    Protegido(fallo, [&] { DibujaTexto(left, baseline, text); });
  }
  void Fuente(int cara, const FuenteIncrustada& f, std::string& fallo) noexcept override {
    Protegido(fallo, [&] { Incrusta(cara, f); });
  }
  std::string Escribe(std::string& fallo) noexcept override {
    return Protegido(fallo, [&] { return Sella(); });
  }

 private:
  void Lee(std::string leidos, const std::string& file, const std::string& password, int propias) {
    fichero = file;
    propias_ = propias;
    bytes = std::move(leidos);
    try {
      pdf.processMemoryFile(file.c_str(), bytes.data(), bytes.size(),
                            password.empty() ? nullptr : password.c_str());
      Avisos("lectura");
      QPDFPageDocumentHelper doc(pdf);
      // Inherited /Rotate, crop box and resources become the page's own.
      doc.pushInheritedAttributesToPage();
      for (QPDFPageObjectHelper& page : doc.getAllPages()) {
        Pagina p(page);
        QPDFObjectHandle rot = page.getObjectHandle().getKey("/Rotate");
        long long r = rot.isInteger() ? rot.getIntValue() : 0;
        r = ((r % 360) + 360) % 360;
        p.rotacion = static_cast<int>((r + 45) / 90 % 4 * 90);
        QPDFObjectHandle box = page.getCropBox(false, false);
        if (!box.isRectangle()) throw Exception("PDF sin medidas de p\341gina: " + file);
        const QPDFObjectHandle::Rectangle b = box.getArrayAsRectangle();
        p.llx = std::min(b.llx, b.urx);
        p.urx = std::max(b.llx, b.urx);
        p.lly = std::min(b.lly, b.ury);
        p.ury = std::max(b.lly, b.ury);
        paginas.push_back(std::move(p));
      }
      Avisos("p\341ginas");
    } catch (const Exception&) {
      throw;
    } catch (const std::exception& e) {
      throw Exception("PDF: no pudimos leer " + file + ": " + e.what());
    }
    if (paginas.empty()) throw Exception("PDF sin p\341ginas: " + file);
  }

  bool DibujaQR(double left, double top, double size, const std::string& text) {
    Pagina& p = Actual();
    if (text.empty() || text.find('\0') != std::string::npos || !(size > 0)) return false;
    const Qr* qr = CodigoDe(text);
    if (!qr) return false;
    // The symbol drawn once, in modules, placed here at its size.
    const double escala = size / qr->modulos;
    p.ops += "q " + Num(escala) + " 0 0 " + Num(escala) + " " + Num(left) + " " + Num(top - size) + " cm " +
             RecursoQR(p, *qr) + " Do Q\n";
    return true;
  }

  void DibujaTexto(double left, double baseline, const std::string& text) {
    Pagina& p = Actual();
    const std::string font = Recurso(p, fuente);
    p.ops += "BT 0 g " + font + " " + Num(tamano) + " Tf " + Num(left) + " " + Num(baseline) + " Td " +
             Literal(text) + " Tj ET\n";
  }

  std::string Sella() {
    for (const auto& [cara, f] : fuentes)
      if (!incrustadas.count(cara)) throw Exception("PDF: falta la fuente de un sello en " + fichero);
    try {
      QPDFObjectHandle abre;
      for (std::size_t n = 0; n < paginas.size(); ++n) {
        Pagina& p = paginas[n];
        if (p.ops.empty()) continue;
        // The pages this program wrote close every q they open; the content
        // of any other page (a stored document merged in) is counted.
        CuentaQ q;
        if (static_cast<int>(n) >= propias_) {
          p.page.parseContents(&q);
          Avisos("contenido");
        }
        // The seen page's bottom left and axes in the page's own space.
        std::string cm;
        switch (p.rotacion) {
          case 90: cm = "0 1 -1 0 " + Num(p.urx) + " " + Num(p.lly); break;
          case 180: cm = "-1 0 0 -1 " + Num(p.urx) + " " + Num(p.ury); break;
          case 270: cm = "0 -1 1 0 " + Num(p.llx) + " " + Num(p.ury); break;
          default: cm = "1 0 0 1 " + Num(p.llx) + " " + Num(p.lly); break;
        }
        std::string tail = "\n";
        for (int i = 0; i < q.abiertos; ++i) tail += "Q ";
        tail += "Q\nq " + cm + " cm\n" + p.ops + "Q\n";
        // One "q" stream opens every stamped page.
        if (!abre.isInitialized()) abre = NuevoFlujo(pdf, "q\n");
        p.page.addPageContents(abre, true);
        p.page.addPageContents(NuevoFlujo(pdf, tail), false);
        p.ops.clear();
      }
      // Every stream is copied as it stands: the program's pages and any
      // document merged in keep their compressed data, and the stamps' own
      // streams were compressed as they were made.
      QPDFWriter w(pdf);
      w.setCompressStreams(false);
      w.setDecodeLevel(qpdf_dl_none);
      w.setOutputMemory();
      w.write();
      Avisos("escritura");
      std::unique_ptr<Buffer> buf(w.getBuffer());
      return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
    } catch (const Exception&) {
      throw;
    } catch (const std::exception& e) {
      throw Exception("PDF: no pudimos sellar " + fichero + ": " + e.what());
    }
  }

  std::string bytes;  // the file read, which qpdf reads from for the object's life
  QPDF pdf;
  std::string fichero;
  std::vector<Pagina> paginas;
  std::map<int, QPDFObjectHandle> fuentes;  // face -> its font, filled in by Incrusta
  std::set<int> incrustadas;
  std::map<std::string, Qr> qrs;  // text -> its symbol; empty form: no symbol holds it
  int propias_ = 0;
  int actual = -1;
  int fuente = 0;
  double tamano = 12;

  void Avisos(const char* paso) {
    if (pdf.anyWarnings())
      throw Exception(std::string("PDF da\361ado (") + paso + "): " + fichero);
  }
  Pagina& Actual() { return const_cast<Pagina&>(std::as_const(*this).Actual()); }
  const Pagina& Actual() const {
    if (actual < 0) throw Exception("PDF: no hay p\341gina seleccionada");
    return paginas[static_cast<size_t>(actual)];
  }
  // The font of face n: a dictionary that Incrusta fills in.
  QPDFObjectHandle Fuente(int n) {
    auto it = fuentes.find(n);
    if (it != fuentes.end()) return it->second;
    return fuentes[n] = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  }
  static QPDFObjectHandle NombrePdf(const std::string& n) { return QPDFObjectHandle::newName("/" + n); }
  static QPDFObjectHandle Entero(long long v) { return QPDFObjectHandle::newInteger(v); }
  void Incrusta(int cara, const FuenteIncrustada& f) {
    auto it = fuentes.find(cara);
    if (it == fuentes.end()) return;  // no text used it
    if (f.anchos.empty() || f.primero < 0 || static_cast<std::size_t>(f.primero) + f.anchos.size() > 256 || f.programa.empty())
      throw Exception("PDF: fuente no v\341lida para un sello en " + fichero);
    QPDFObjectHandle programa = NuevoFlujo(pdf, f.programa);
    programa.getDict().replaceKey("/Length1", Entero(static_cast<long long>(f.programa.size())));
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", NombrePdf("FontDescriptor"));
    d.replaceKey("/FontName", NombrePdf(f.nombre));
    d.replaceKey("/Flags", Entero(f.flags));
    d.replaceKey("/FontBBox", QPDFObjectHandle::newFromRectangle(
                                  QPDFObjectHandle::Rectangle(f.caja[0], f.caja[1], f.caja[2], f.caja[3])));
    d.replaceKey("/ItalicAngle", QPDFObjectHandle::newReal(f.anguloItalica, 2));
    d.replaceKey("/Ascent", Entero(f.ascendente));
    d.replaceKey("/Descent", Entero(f.descendente));
    d.replaceKey("/CapHeight", Entero(f.alturaMayusculas));
    d.replaceKey("/StemV", Entero(f.trazoVertical));
    d.replaceKey("/FontFile2", programa);
    QPDFObjectHandle anchos = QPDFObjectHandle::newArray();
    for (int w : f.anchos) anchos.appendItem(Entero(w));
    QPDFObjectHandle font = it->second;
    font.replaceKey("/Type", NombrePdf("Font"));
    font.replaceKey("/Subtype", NombrePdf("TrueType"));
    font.replaceKey("/BaseFont", NombrePdf(f.nombre));
    font.replaceKey("/FirstChar", Entero(f.primero));
    font.replaceKey("/LastChar", Entero(f.primero + static_cast<long long>(f.anchos.size()) - 1));
    font.replaceKey("/Widths", pdf.makeIndirectObject(anchos));
    font.replaceKey("/Encoding", NombrePdf("WinAnsiEncoding"));
    font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(d));
    incrustadas.insert(cara);
  }
  // The symbol of `text`, encoded at its first use; null when no QR symbol holds it.
  const Qr* CodigoDe(const std::string& text) {
    auto it = qrs.find(text);
    if (it == qrs.end()) {
      Qr nuevo;
      QRcode* qr = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
      if (qr) {
        const int w = qr->width;
        std::string ops = "1 g 0 0 " + std::to_string(w) + " " + std::to_string(w) + " re f 0 g\n";
        for (int i = 0; i < w; ++i) {
          for (int j = 0; j < w;) {
            if (!(qr->data[i * w + j] & 1)) {
              ++j;
              continue;
            }
            int k = j;
            while (k < w && (qr->data[i * w + k] & 1)) ++k;
            ops += std::to_string(j) + " " + std::to_string(w - i - 1) + " " + std::to_string(k - j) + " 1 re\n";
            j = k;
          }
        }
        QRcode_free(qr);
        ops += "f\n";
        QPDFObjectHandle forma = NuevoFlujo(pdf, ops);
        QPDFObjectHandle dict = forma.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        dict.replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(0, 0, w, w)));
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        nuevo.forma = forma;
        nuevo.modulos = w;
      }
      it = qrs.emplace(text, std::move(nuevo)).first;
    }
    return it->second.modulos > 0 ? &it->second : nullptr;
  }
  // The page's resources dictionary, made when it has none.
  QPDFObjectHandle Recursos(Pagina& p, const char* clase) {
    QPDFObjectHandle res = p.page.getObjectHandle().getKey("/Resources");
    if (!res.isDictionary()) {
      res = QPDFObjectHandle::newDictionary();
      p.page.getObjectHandle().replaceKey("/Resources", res);
    }
    QPDFObjectHandle sub = res.getKey(clase);
    if (!sub.isDictionary()) {
      sub = QPDFObjectHandle::newDictionary();
      res.replaceKey(clase, sub);
    }
    return sub;
  }
  // A resource name under `base` in `dict` that is free or already holds `obj`.
  static std::string Nombre(QPDFObjectHandle dict, const std::string& base, QPDFObjectHandle obj) {
    std::string name;
    for (int k = 0;; ++k) {
      name = base + (k ? "_" + std::to_string(k) : "");
      if (!dict.hasKey(name)) break;
      QPDFObjectHandle there = dict.getKey(name);
      if (there.isIndirect() && there.getObjGen() == obj.getObjGen()) break;
    }
    dict.replaceKey(name, obj);
    return name;
  }
  // The page's resource name of the QR form, added to its resources on first use.
  std::string RecursoQR(Pagina& p, const Qr& qr) {
    const void* key = &qr;
    auto it = p.qrs.find(key);
    if (it != p.qrs.end()) return it->second;
    return p.qrs[key] = Nombre(Recursos(p, "/XObject"), "/YrQR" + std::to_string(p.qrs.size()), qr.forma);
  }
  // The page's resource name of font n, added to its resources on first use.
  std::string Recurso(Pagina& p, int n) {
    auto it = p.fuentes.find(n);
    if (it != p.fuentes.end()) return it->second;
    return p.fuentes[n] = Nombre(Recursos(p, "/Font"), "/YrSello" + std::to_string(n), Fuente(n));
  }
};

}  // namespace

std::unique_ptr<Sellos> NuevosSellos(std::string& fallo) noexcept {
  return Protegido(fallo, [] { return std::unique_ptr<Sellos>(std::make_unique<SellosQpdf>()); });
}

}  // namespace modqpdf
