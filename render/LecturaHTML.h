// Reading a document of the report markup into laid-out lines: the state of
// one TVelorHTML::Procesa and its text, wrapping, tag and attribute steps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "render/MarkupLector.h"
#include "render/MarkupTablas.h"
#include "render/VelorHTML.h"

namespace lectura {

// Codes of the line byte code.
enum Codigo : char {
  kCodColor = 1, kCodFuente = 2, kCodEstilo = 3, kCodEnlace = 4, kCodFinEnlace = 5, kCodAncla = 6,
  kCodMarca = 7, kCodMarcaValor = 8, kCodCampo = 10, kCodFila = 16
};

constexpr int kMaxPila = 1000;
constexpr int kMaxNiveles = 30;
constexpr std::size_t kMaxLinea = 30000;
constexpr std::size_t kMaxCodigo = 254;
constexpr int kRolSalta = -50;  // inside HEAD or SCRIPT

// An open element, and the font record of the text being read.
struct TRegistro {
  markup::Tag tag = markup::Tag::Ninguna;
  int tamano = 0;        // 0 inherit
  int alineacion = markup::kHereda;
  int fuente = 0;        // 0 inherit
  int estilo = 0;
  int lista = 0;         // 1 numbered, 2 bulleted, 3 definition, 4 final footer
  int caso = 0;          // 1 upper, 2 lower, 3 capitalize
  bool enlace = false;
  int color = 0;
  int fondo = -1;
  int sangria = 0;       // markup units
  int rol = 0;
};

// What the line's codes have set so far.
struct TEscrito {
  int tamano = 2;
  int fuente = 0;
  int estilo = 0;
  int color = 0;
  int fondo = 0xFFFFFF;
  bool enlace = false;
  bool operator==(const TEscrito&) const = default;
};

class TLecturaHTML {
 public:
  TLecturaHTML(TVelorHTML& html, TCanvas& canvas);
  void Lee();

 private:
  // Text (LecturaTexto.cpp)
  void LeeTexto();
  void Guarda(char c);
  void GuardaCampo(const markup::TCampo& campo);
  void EmpiezaLinea();
  void AplicaFuente();
  void PonFuenteLienzo();
  int AltoTexto();
  void MidePieza();
  void FinPalabra();
  void Envuelve();
  void GuardaParrafo(int extra = 0);
  bool EnEncabezado() const;  // the line being read belongs to a heading
  void NuevaLinea();
  std::string CodigosDesde(const TEscrito& desde, const TEscrito& hasta) const;
  void Escribe(std::string codigo);

  // Tags (LecturaEtiquetas.cpp)
  void LeeEtiqueta();
  TRegistro* Abre(const markup::TEtiqueta& e, bool& aplicada);
  void Cierra(const markup::TEtiqueta& e);
  void CierraTabla();
  void AplicaAtributo(const markup::TEtiqueta& e, TRegistro* top, markup::Atributo a,
                const std::string& valor, bool conValor);
  void FinEtiqueta(const markup::TEtiqueta& e, TRegistro* top);
  void Recalcula();
  void RecalculaEstado();
  void SaltoPagina(int rol, const std::string& xml);
  void Imagen();
  int Indice(const std::string& name) { return html_.IndiceNombre(name); }
  TRegistro* Innermost(markup::Tag tag);

  TVelorHTML& html_;
  TCanvas& canvas_;
  markup::TLector lec_;
  bool terminado_ = false;

  // Open elements and the font record.
  std::vector<TRegistro> pila_;
  TRegistro fr_;
  int rol_ = kRolCuerpo;
  bool titulo_ = false;
  int sangria_ = 0;  // canvas units
  int nivel_ = 0;
  std::array<int, kMaxNiveles + 1> contadores_{};
  int disponible_ = 0;

  // The line being read.
  std::string buf_ = " ";
  double anchoLinea_ = 0, anchoPal_ = 0, anchoBlanco_ = 0, anchoBlancoCorte_ = 0;
  int altoLinea_ = 0, altoPal_ = 0;
  struct AltoMedido {  // the last answer of AltoTexto and the font it was for
    bool valido = false;
    std::string nombre;
    int size = 0, height = 0;
    unsigned style = 0;
    int margen = 0;
    int alto = 0;
  } altoMedido_;
  // Whether the canvas font and altoMedido_ are still those of the text being
  // read: set by AltoTexto, cleared by anything that may change either (a
  // font change, a tag, a field), so that a run of characters of one font
  // asks for neither again.
  bool fuenteVigente_ = false;
  std::string pieza_;
  std::size_t puntoCorte_ = 0;
  TEscrito escrito_, escritoCorte_;
  bool primero_ = true, contenido_ = false, soloPrefijo_ = false, palabra_ = false;
  char ultimo_ = ' ';
  int xInicio_ = 0;
  int alineacionLinea_ = markup::kIzquierdaA;
  std::string prefijo_;  // list marker to put first
  int marcas_ = 0;
  bool primeroGrupo_ = false;
  tHTMLParrafo* ultimaLinea_ = nullptr;

  // Table attributes for the next line.
  int borde_ = 255, colorBorde_ = -1, cajaX_ = 0, cajaY_ = 0, colSpan_ = 1, rowSpan_ = 1;
  int anchoFijo_ = 0, altoFijo_ = 0, valign_ = 3, valignFila_ = 3, valignCuerpo_ = 3;
  int alineacionTabla_ = markup::kHereda;
  int cabecera_ = 1, minimoTabla_ = 10;
  bool posX_ = false;
  int posXValor_ = 0;
  std::string suma_;
  std::vector<tHTMLParrafo*> tablas_;

  // The tag being read.
  std::string imgSrc_;
  int imgAncho_ = -1, imgAlto_ = -1;
  bool imagen_ = false;
  int enlacePendiente_ = 0;  // 4 link, 6 anchor
  int indiceEnlace_ = 0;
  int reglaAncho_ = 0, reglaAlto_ = 0, reglaColor_ = 0;
  bool regla_ = false;
  int rolSalto_ = 0;
  bool valorLi_ = false;
};

}  // namespace lectura
