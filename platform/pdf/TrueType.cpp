/*
 * Parses a font file into measures, a character map and a table directory, and builds from them a
 * smaller font program for a set of characters. The constructor checks the tables and fills the
 * members; the const methods then read the kept bytes again, mostly through Lector, which raises
 * on a read past its view. Subconjunto turns characters into glyphs with Glifo, adds the parts of
 * composite glyphs, finds each outline with Glyf and writes new tables, directory and checksums.
 */
#include "platform/pdf/TrueType.h"

#include <algorithm>

#include "platform/base/SysUtils.h"

namespace truetype {
namespace {

// Big-endian reads of a font's bytes, each checked against the end.
class Lector {
 public:
  Lector(std::string_view datos, const std::string& fichero) : d_(datos), fichero_(fichero) {}
  std::uint32_t U8(std::size_t at) const { return Byte(Mira(at, 1)); }
  std::uint32_t U16(std::size_t at) const {
    const char* p = Mira(at, 2);
    return Byte(p) << 8 | Byte(p + 1);
  }
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }
  std::string_view Trozo(std::size_t at, std::size_t n) const { return {Mira(at, n), n}; }
  std::size_t size() const { return d_.size(); }

 private:
  static std::uint32_t Byte(const char* p) { return static_cast<unsigned char>(*p); }
  const char* Mira(std::size_t at, std::size_t n) const {
    // The first test keeps the subtraction in the second from wrapping, and at + n is not formed,
    // so huge offsets from the file cannot overflow.
    if (at > d_.size() || n > d_.size() - at)
      throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType v\341lida");
    return d_.data() + at;
  }
  std::string_view d_;
  const std::string& fichero_;
};

void Pon16(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void Pon32(std::string& out, std::uint32_t v) {
  Pon16(out, v >> 16);
  Pon16(out, v & 0xFFFF);
}
void Cambia16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>((v >> 8) & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}
void Cambia32(std::string& s, std::size_t at, std::uint32_t v) {
  Cambia16(s, at, v >> 16);
  Cambia16(s, at + 2, v & 0xFFFF);
}

// The sum of a table's big-endian words, its last word padded with zeros.
std::uint32_t Suma(std::string_view t) {
  // The sum wraps modulo 2^32, as the format defines it: bytes 01 02 03 04 05 give 0x01020304 +
  // 0x05000000 = 0x06020304.
  std::uint32_t s = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4; ++k)
      w = w << 8 | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u);
    s += w;
  }
  return s;
}

// A format 4 cmap of (3, 1), one segment per run of characters whose glyphs
// follow on from each other.
std::string Cmap(const std::map<unsigned, unsigned>& glifos) {
  struct Seg {
    unsigned inicio, fin, glifo;
  };
  std::vector<Seg> segs;
  for (const auto& [cp, g] : glifos) {
    // A run goes on while the glyph keeps its distance from the character: 65, 66, 67 with glyphs
    // 36, 37, 38 make one segment; glyph 50 for 67 would start another.
    if (!segs.empty() && segs.back().fin + 1 == cp && segs.back().glifo + (cp - segs.back().inicio) == g)
      segs.back().fin = cp;
    else
      segs.push_back({cp, cp, g});
  }
  // Format 4 requires a last segment that ends at 0xFFFF; its delta of 1, written below, takes
  // 0xFFFF to glyph 0.
  segs.push_back({0xFFFF, 0xFFFF, 0});
  const std::uint32_t n = static_cast<std::uint32_t>(segs.size());
  // Fields for a binary search, from the highest power of two not above n: 5 segments give
  // potencia 4 and log2 2, so 10, 8, 2 and 2 are written.
  std::uint32_t potencia = 1, log2 = 0;
  while (potencia * 2 <= n) potencia *= 2, ++log2;
  std::string sub;
  Pon16(sub, 4);
  Pon16(sub, 16 + n * 8);  // length
  Pon16(sub, 0);           // language
  Pon16(sub, n * 2);
  Pon16(sub, potencia * 2);
  Pon16(sub, log2);
  Pon16(sub, n * 2 - potencia * 2);
  for (const Seg& s : segs) Pon16(sub, s.fin);
  Pon16(sub, 0);  // reservedPad
  for (const Seg& s : segs) Pon16(sub, s.inicio);
  // The delta is added modulo 65536: character 65 with glyph 36 stores 36 - 65 = -29 as 0xFFE3.
  for (const Seg& s : segs) Pon16(sub, s.fin == 0xFFFF ? 1 : (s.glifo - s.inicio) & 0xFFFF);
  for (std::uint32_t i = 0; i < n; ++i) Pon16(sub, 0);  // idRangeOffset
  std::string out;
  Pon16(out, 0);  // version
  Pon16(out, 1);  // one subtable
  Pon16(out, 3);
  Pon16(out, 1);
  Pon32(out, 12);
  return out + sub;
}

}  // namespace

Cara::Cara(std::string bytes, std::string fichero) : bytes_(std::move(bytes)), fichero_(std::move(fichero)) {
  const Lector f(bytes_, fichero_);
  const std::uint32_t version = f.U32(0);
  if (version != 0x00010000 && version != 0x74727565)  // 1.0 or 'true'
    throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType");
  const std::uint32_t n = f.U16(4);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = 12 + 16 * i;
    Tabla t{f.U32(at + 8), f.U32(at + 12)};
    f.Trozo(t.offset, t.length);  // inside the file
    tablas_[std::string(f.Trozo(at, 4))] = t;
  }
  for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cmap"})
    if (!tablas_.count(tag)) throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType con contornos");

  const Lector head(TablaDe("head"), fichero_);
  unidadesEm_ = static_cast<int>(head.U16(18));
  xMin_ = head.S16(36), yMin_ = head.S16(38), xMax_ = head.S16(40), yMax_ = head.S16(42);
  formatoLoca_ = head.S16(50);
  const Lector hhea(TablaDe("hhea"), fichero_);
  ascendente_ = hhea.S16(4), descendente_ = hhea.S16(6);
  numMetricas_ = static_cast<int>(hhea.U16(34));
  numGlifos_ = static_cast<int>(Lector(TablaDe("maxp"), fichero_).U16(4));
  if (unidadesEm_ < 16 || numGlifos_ < 1 || numMetricas_ < 1 || numMetricas_ > numGlifos_ ||
      (formatoLoca_ != 0 && formatoLoca_ != 1))
    throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType v\341lida");
  Lector(TablaDe("loca"), fichero_).U16((formatoLoca_ ? 4 : 2) * static_cast<std::size_t>(numGlifos_));
  // Reads the last two bytes hmtx must have: 3 full metrics and 5 glyphs need 3 * 4 + 2 * 2 = 16,
  // so offset 14 is read. Subconjunto cuts hmtx without Lector and relies on this.
  Lector(TablaDe("hmtx"), fichero_)
      .U16(4 * static_cast<std::size_t>(numMetricas_) + 2 * static_cast<std::size_t>(numGlifos_ - numMetricas_) - 2);

  alturaMayusculas_ = ascendente_;
  if (std::string_view os2 = TablaDe("OS/2"); !os2.empty()) {
    const Lector o(os2, fichero_);
    peso_ = static_cast<int>(o.U16(4));
    if (o.U16(0) >= 2 && o.size() >= 90) alturaMayusculas_ = o.S16(88);
  }
  if (std::string_view post = TablaDe("post"); post.size() >= 16) {
    const Lector p(post, fichero_);
    // A signed 16.16 fixed-point number: 0xFFF40000 is -786432, which gives -12 degrees.
    anguloItalica_ = static_cast<std::int32_t>(p.U32(4)) / 65536.0;
    anchoFijo_ = p.U32(12) != 0;
  }

  // The PostScript name: id 6, in Windows Unicode or Macintosh Roman.
  if (std::string_view name = TablaDe("name"); !name.empty()) {
    const Lector nm(name, fichero_);
    const std::uint32_t cuenta = nm.U16(2), textos = nm.U16(4);
    for (std::uint32_t i = 0; i < cuenta && nombre_.empty(); ++i) {
      const std::size_t at = 6 + 12 * i;
      const std::uint32_t plataforma = nm.U16(at), id = nm.U16(at + 6);
      if (id != 6 || (plataforma != 3 && plataforma != 1)) continue;
      const std::string_view t = nm.Trozo(textos + nm.U16(at + 10), nm.U16(at + 8));
      // Windows names are UTF-16 big-endian, so the low byte of each pair is taken: 00 41 00 62
      // gives Ab. Macintosh names have one byte per character.
      const std::size_t paso = plataforma == 3 ? 2 : 1;
      for (std::size_t k = paso - 1; k < t.size(); k += paso) {
        const char c = t[k];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
          nombre_ += c;
      }
    }
  }
  if (nombre_.empty()) throw Exception("PDF: la fuente " + fichero_ + " no tiene nombre PostScript");

  // The Unicode character map, format 4 (Windows Unicode BMP or Unicode).
  const Lector cmap(TablaDe("cmap"), fichero_);
  // Glifo reads glyph arrays through the whole file's bytes, so rango has to be counted from the
  // start of bytes_, not of the cmap table.
  const std::size_t base = tablas_["cmap"].offset;
  for (std::uint32_t i = 0, n4 = cmap.U16(2); i < n4 && segmentos_.empty(); ++i) {
    const std::uint32_t plataforma = cmap.U16(4 + 8 * i), codificacion = cmap.U16(6 + 8 * i);
    if (!((plataforma == 3 && codificacion == 1) || plataforma == 0)) continue;
    const std::size_t sub = cmap.U32(8 + 8 * i);
    if (cmap.U16(sub) != 4) continue;
    const std::uint32_t segs = cmap.U16(sub + 6) / 2;
    // Four parallel arrays of 2-byte values, with 2 bytes of padding after the first: 3 segments
    // put them at 14, 22, 28 and 34 from the subtable's start.
    const std::size_t fines = sub + 14, inicios = fines + 2 * segs + 2, deltas = inicios + 2 * segs,
                      rangos = deltas + 2 * segs;
    for (std::uint32_t s = 0; s < segs; ++s)
      segmentos_.push_back({cmap.U16(inicios + 2 * s), cmap.U16(fines + 2 * s), cmap.S16(deltas + 2 * s),
                            static_cast<std::uint32_t>(base + rangos + 2 * s), cmap.U16(rangos + 2 * s)});
  }
  if (segmentos_.empty()) throw Exception("PDF: la fuente " + fichero_ + " no tiene mapa de caracteres Unicode");
}

std::string_view Cara::TablaDe(const char* tag) const {
  auto it = tablas_.find(tag);
  if (it == tablas_.end()) return {};
  return std::string_view(bytes_).substr(it->second.offset, it->second.length);
}

unsigned Cara::Glifo(unsigned cp) const {
  const Lector f(bytes_, fichero_);
  // The format sorts segments by their last character, so the first one that does not end before
  // cp is the only one that can hold it.
  for (const Segmento& s : segmentos_) {
    if (cp > s.fin) continue;
    if (cp < s.inicio) return 0;
    unsigned g = cp;
    if (s.rangoOffset) {
      // The offset counts from its own word in the file, two bytes per character. A zero found
      // there means no glyph, and delta must not be added to it.
      g = f.U16(s.rango + s.rangoOffset + 2 * (cp - s.inicio));
      if (g == 0) return 0;
    }
    g = (g + static_cast<unsigned>(s.delta)) & 0xFFFF;
    return static_cast<int>(g) < numGlifos_ ? g : 0;
  }
  return 0;
}

int Cara::Avance(unsigned glifo) const {
  const Lector h(TablaDe("hmtx"), fichero_);
  // Glyphs past the last full metric share its advance: with 3 metrics, glyph 7 reads entry 2.
  const unsigned g = std::min(glifo, static_cast<unsigned>(numMetricas_ - 1));
  return static_cast<int>(h.U16(4 * g));
}

// The offset of a glyph's outline in the glyf table; its end in `fin`.
std::uint32_t Cara::Glyf(unsigned glifo, std::uint32_t& fin) const {
  const Lector loca(TablaDe("loca"), fichero_);
  std::uint32_t a = 0;
  if (formatoLoca_) {
    a = loca.U32(4 * glifo), fin = loca.U32(4 * glifo + 4);
  } else {
    // Short entries hold half the offset. The next glyph's entry is this one's end, so loca needs
    // entry glifo + 1 as well.
    a = 2 * loca.U16(2 * glifo), fin = 2 * loca.U16(2 * glifo + 2);
  }
  if (fin < a || fin > tablas_.at("glyf").length)
    throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType v\341lida");
  return a;
}

std::string Cara::Subconjunto(const std::set<unsigned>& caracteres) const {
  const Lector glyf(TablaDe("glyf"), fichero_);
  std::map<unsigned, unsigned> mapa;
  std::set<unsigned> glifos{0};
  for (unsigned cp : caracteres)
    if (const unsigned g = Glifo(cp)) mapa[cp] = g, glifos.insert(g);
  // The parts of composite glyphs, and theirs.
  std::vector<unsigned> pendientes(glifos.begin(), glifos.end());
  while (!pendientes.empty()) {
    const unsigned g = pendientes.back();
    pendientes.pop_back();
    std::uint32_t fin = 0;
    std::size_t at = Glyf(g, fin);
    // An empty outline has no 10-byte header to read; a contour count of zero or more marks a
    // simple glyph, which has no parts.
    if (fin - at < 10 || glyf.S16(at) >= 0) continue;
    at += 10;
    for (std::uint32_t flags = 0x20; flags & 0x20;) {  // MORE_COMPONENTS
      flags = glyf.U16(at);
      const unsigned parte = glyf.U16(at + 2);
      if (static_cast<int>(parte) >= numGlifos_)
        throw Exception("PDF: la fuente " + fichero_ + " no es una fuente TrueType v\341lida");
      // Queued only when new, so shared parts are walked once and parts that refer to each other
      // still let the loop end.
      if (glifos.insert(parte).second) pendientes.push_back(parte);
      // 4 bytes of flags and glyph number, then 4 or 2 of arguments, then the scale: flags 0x29
      // advance 4 + 4 + 2 = 10 bytes.
      at += 4 + ((flags & 0x1) ? 4 : 2) + ((flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
    }
  }
  const unsigned numero = *glifos.rbegin() + 1;  // glyphs kept: 0 .. the highest used

  std::string nuevoGlyf;
  std::vector<std::uint32_t> offsets;
  for (unsigned g = 0; g < numero; ++g) {
    // A glyph left out gets the same offset as the next one, which means an empty outline: with 0
    // and 3 kept and 40 bytes for glyph 0, the offsets begin 0, 40, 40, 40.
    offsets.push_back(static_cast<std::uint32_t>(nuevoGlyf.size()));
    if (!glifos.count(g)) continue;
    std::uint32_t fin = 0;
    const std::uint32_t a = Glyf(g, fin);
    nuevoGlyf += glyf.Trozo(a, fin - a);
    nuevoGlyf.append((4 - nuevoGlyf.size() % 4) % 4, '\0');
  }
  offsets.push_back(static_cast<std::uint32_t>(nuevoGlyf.size()));
  // Short offsets (halved; every outline starts on an even byte) while they reach.
  const bool corta = nuevoGlyf.size() < 0x20000;
  std::string nuevaLoca;
  for (std::uint32_t o : offsets) corta ? Pon16(nuevaLoca, o / 2) : Pon32(nuevaLoca, o);

  // 10 glyphs kept of a face with 4 full metrics take 4 entries of 4 bytes, then 6 bearings from
  // offset 16 on.
  const unsigned metricas = std::min(numero, static_cast<unsigned>(numMetricas_));
  const std::string_view hmtx = TablaDe("hmtx");
  std::string nuevoHmtx(hmtx.substr(0, 4 * metricas));
  // Past the face's last full metric, glyphs have only their left side bearing.
  for (unsigned g = metricas; g < numero; ++g) nuevoHmtx += hmtx.substr(4 * metricas + 2 * (g - metricas), 2);

  std::string head(TablaDe("head")), hhea(TablaDe("hhea")), maxp(TablaDe("maxp"));
  // Has to be zero while head's own sum and the whole file's are taken.
  Cambia32(head, 8, 0);   // checkSumAdjustment, set below
  Cambia16(head, 50, corta ? 0 : 1);  // indexToLocFormat
  Cambia16(hhea, 34, metricas);
  Cambia16(maxp, 4, numero);
  std::string post(TablaDe("post").substr(0, 32));
  if (post.size() == 32) Cambia32(post, 0, 0x00030000);  // no glyph names

  std::map<std::string, std::string> tablas = {
      {"head", head}, {"hhea", hhea}, {"maxp", maxp}, {"loca", nuevaLoca}, {"glyf", nuevoGlyf},
      {"hmtx", nuevoHmtx}, {"cmap", Cmap(mapa)},
  };
  if (post.size() == 32) tablas["post"] = post;
  for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2", "name"})
    if (std::string_view t = TablaDe(tag); !t.empty()) tablas[tag] = std::string(t);

  // The table directory, the tables in the order of their tags, each on a
  // four-byte boundary.
  const std::uint32_t n = static_cast<std::uint32_t>(tablas.size());
  std::uint32_t potencia = 1, log2 = 0;
  while (potencia * 2 <= n) potencia *= 2, ++log2;
  std::string out;
  Pon32(out, 0x00010000);
  Pon16(out, n);
  Pon16(out, potencia * 16);
  Pon16(out, log2);
  Pon16(out, n * 16 - potencia * 16);
  std::uint32_t offset = 12 + 16 * n;
  std::size_t cabeza = 0;
  for (const auto& [tag, datos] : tablas) {
    out += tag;
    Pon32(out, Suma(datos));
    Pon32(out, offset);
    Pon32(out, static_cast<std::uint32_t>(datos.size()));
    if (tag == "head") cabeza = offset;
    // Rounded up just as the padding below is, or the directory would point beside the tables: 45
    // bytes take 48.
    offset += static_cast<std::uint32_t>((datos.size() + 3) / 4 * 4);
  }
  for (const auto& [tag, datos] : tablas) {
    out += datos;
    out.append((4 - datos.size() % 4) % 4, '\0');
  }
  // With the field still zero the file sums to S; storing the constant less S makes the whole sum
  // 0xB1B0AFBA modulo 2^32. head starts on a four-byte boundary, so the field is one word of the
  // sum.
  Cambia32(out, cabeza + 8, 0xB1B0AFBA - Suma(out));
  return out;
}

}  // namespace truetype
