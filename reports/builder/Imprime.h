// The report builder: one instance turns the analysis loaded in the data core
// into one report document in the report markup. It reads the section
// templates, the test catalogue and the language texts, makes one report line
// per printable result and writes the document through its template expander,
// whose bracket tokens it answers itself.
//
// The builder works on the data core it is given and on its connection; it
// never owns them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Nucleus.h"
#include "platform/db/Odbc.h"
#include "platform/text/StringList.h"
#include "reports/builder/Bloques.h"
#include "reports/builder/state/BloquesInforme.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/builder/FichasInforme.h"
#include "reports/builder/Firmas.h"
#include "reports/builder/state/FirmantesInforme.h"
#include "reports/builder/Genomicas.h"
#include "reports/builder/Germenes.h"
#include "reports/builder/state/HistorialInforme.h"
#include "reports/builder/state/ImagenesInforme.h"
#include "reports/builder/state/ImpresionesInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/SalidaInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/charts/TokensGrafico.h"
#include "reports/output/Anteriores.h"
#include "reports/output/Tablas.h"
#include "reports/tokens/Estado.h"
#include "reports/tokens/Formulas.h"
#include "reports/tokens/Valores.h"

class TDMImprime {
 public:
  // Creation: the lists, the external laboratories and the signers'
  // hierarchy. Database errors of those two statements propagate.
  explicit TDMImprime(TNucleus& nucleo);
  ~TDMImprime();
  TDMImprime(const TDMImprime&) = delete;
  TDMImprime& operator=(const TDMImprime&) = delete;

  // ---- the builder's state, one object for each kind of fact
  // What the producer asks of this report.
  EncargoInforme Encargo;
  // Parameters, defaults and the language dictionary.
  TextosInforme Textos;
  // The document being written: expanders, formula, the head's asks.
  SalidaInforme Salida;
  // Where the writing stands: position, results table, jumps, lines written.
  CursorInforme Cursor;
  // The report lines, their order, the current line and section.
  LineasInforme Lineas;
  // Earlier prints of the analysis and what this print adds.
  ImpresionesInforme Impresas;
  // Earlier values of the lines (history and evolution).
  HistorialInforme Historia;
  // The signers' hierarchy and the external laboratories.
  FirmantesInforme Firmantes;
  // The composite results that report blocks draw.
  BloquesInforme Bloques;

  // ---- the report document
  std::string GetHTML() const { return Salida.PARSER.Documento(); }
  void GeneraHTML(bool soloValidadas, bool evolucion, bool completo, bool parcial, bool marcaPatologicos);

  // ---- sections and item loading
  bool CargaSector(const std::string& s1, const std::string& s2, const std::string& s3);
  bool EstaBloqueado(const std::string& s1, const std::string& s2, const std::string& s3) const;
  void Precarga(bool soloValidadas, bool completo, bool parcial);
  bool CargaUna();
  void Adicionales();
  void RevisaTextual();
  void ParserAuxToken(TParser& sender, std::string& token);
  FichaPrueba LeeFicha(const std::string& code) { return fichas::LeeFicha(Nucleo, *AuxQry, code); }
  FichaIdioma LeeFichaIdioma(const std::string& code) {
    return fichas::LeeFichaIdioma(Nucleo, *AuxQry, code, Textos.Idioma);
  }

  // ---- the driver
  void HazCabG();
  void HazPieG();
  void HazCab(const std::string& s1, const std::string& s2, const std::string& s3);
  void HazPie(const std::string& s1, const std::string& s2, const std::string& s3);
  void HazCabMicro(const std::string& muestra);
  void HazPieMicro(const std::string& muestra);
  void CheckParrafo(int& estado, const std::string& s1, const std::string& s2, const std::string& s3);
  void Repesca(int inicioSeccion, int estado);
  void Descarga();

  // ---- result tables and per-line output
  void Busca(const std::string& key);
  void AbreTabla();
  void CierraTabla() { tablas::CierraTabla(Salida, Textos, Cursor); }
  void HazTextual(int estado, bool tabular);
  void AbreEvolucion(bool informeEvolucion);
  void HazEvolucion(const std::string& valor, bool informeEvolucion);
  void CierraEvolucion();

  // ---- tokens and the texts of a result line
  void HazToken(TParser& sender, std::string& token);
  // The texts of the current line (reports/tokens/Valores.h).
  std::string HazResultado(bool ui, bool completo) {
    return valores::HazResultado(Nucleo, Textos, Encargo, Cursor, Lineas, Impresas, Firmantes, ui, completo,
                                 [this] { return HazGermen(); });
  }
  std::string HazUnidades(bool ui) { return valores::HazUnidades(Nucleo, Textos, Lineas, ui); }
  std::string HazPatologico() { return valores::HazPatologico(Nucleo, Textos, Lineas); }
  std::string HazValRef(bool ui) { return valores::HazValRef(Nucleo, Textos, Lineas, ui); }
  std::string HazTitulo(const std::string& titulo) { return valores::HazTitulo(Textos, Lineas, Firmantes, titulo); }
  std::string TrataAlfa(const std::string& text) const { return valores::TrataAlfa(text); }
  void MarcaImpresa(const std::string& key) { valores::MarcaImpresa(Nucleo, Impresas, Lineas, key); }
  std::string HazFactor(const std::string& valor, bool ui) const {
    return valores::HazFactor(Nucleo, Lineas, valor, ui);
  }
  std::string HazExterno() { return ::HazExterno(Firmantes, Textos); }
  std::string HazGermen() { return bloques::HazGermen(Nucleo, Textos, Lineas, Bloques); }
  // The formula's variables, the line lookup of formulas and the scripts'
  // host variable (reports/tokens/Formulas.h); the signature fields are this
  // builder's.
  std::string FLAVariable(TFormula& sender, const std::string& name, bool& existe) {
    return formulas::FLAVariable(Nucleo, Encargo, Cursor, Lineas, Impresas, sender, name, existe,
                                 [this](char clase) { return HazFirma(clase); });
  }
  tItemPrueba* BuscaMod(const std::string& code, const std::string& muestra) {
    return formulas::BuscaMod(Cursor, Lineas, code, muestra);
  }
  std::string* Datos(const std::string& name, bool escritura) { return formulas::Datos(Lineas, name, escritura); }
  // Registration, validation and report time of the current section
  // (reports/tokens/Estado.h).
  int FechaInicial(bool comoFecha) { return estado_informe::FechaInicial(Nucleo, comoFecha); }
  int FechaFinal(bool comoFecha) { return estado_informe::FechaFinal(Lineas, comoFecha); }
  int FechaInforme(bool comoFecha) { return estado_informe::FechaInforme(Lineas, comoFecha); }
  // The report state text ("Incompleto ..."), setting Modo.
  std::string HazIncompleto();
  std::string HazGenomicas() { return genomicas::HazGenomicas(Nucleo, Encargo, Cursor); }
  // Email and PDFs: the parameters EMAIL and PDF0 to PDF9 expanded with the
  // document's token handler (HazToken).
  void HazMail() { valores::HazMail(Textos, Salida); }
  void HazPDF() { valores::HazPDF(Textos, Salida); }
  // The earlier values of the report's lines (reports/output/Anteriores.h).
  int Historial(const std::vector<std::string>& pruebas) {
    return anteriores::Historial(Nucleo, *AuxQry, Encargo, Cursor, Lineas, Historia, pruebas);
  }
  // The evolution report: the printed lines with their earlier values.
  void GeneraEvol();
  // The heading of an evolution table for the current line (markup).
  std::string TituloEvol();
  void HazHistorial();
  void HazCalendario();
  // The previous value of every line still waiting for one (Anterior "*").
  void CargaAnteriores() { anteriores::CargaAnteriores(Nucleo, *AuxQry, Encargo, Cursor, Lineas); }

  // ---- signatures, footnotes, pictures, comments and anticoagulation
  std::string HazAnagrama(const std::string& code, int escala) {
    return firmas::HazAnagrama(Nucleo, imagenes_, code, escala);
  }
  std::string HazComentario(const std::string& text, bool preformateado) {
    return firmas::HazComentario(text, preformateado);
  }
  std::string HazFirma(char clase) {
    return firmas::HazFirma(Nucleo, Encargo, Cursor, Textos, Lineas, Firmantes, imagenes_, clase);
  }
  std::string HazSintrom(char campo) { return firmas::HazSintrom(Nucleo, Textos, Lineas, Cursor, campo); }
  // ---- microbiology, curve, checklist and graph blocks
  std::string PonGermen(int i) { return germenes::PonGermen(Nucleo, Textos, Bloques, i); }
  std::string PonAnti1(int i) { return germenes::PonAnti1(Nucleo, Textos, Bloques.Antibiograma, i); }
  std::string PonAnti2(const std::vector<bool>& marcas) {
    return germenes::PonAnti2(Nucleo, Textos, Bloques.Antibiograma, marcas);
  }
  // The blocks after a report line (reports/builder/Bloques.h).
  void HazMicro0(bool listaGermenes, bool columnasCMI) {
    bloques::HazMicro0(Nucleo, Textos, Lineas, Bloques, Salida, Cursor, listaGermenes, columnasCMI);
  }
  void HazMicro1(bool dosPorFila) { bloques::HazMicro1(Nucleo, Textos, Lineas, Bloques, Salida, Cursor, dosPorFila); }
  void HazMicro2() { bloques::HazMicro2(Nucleo, Textos, Lineas, Bloques, Salida, Cursor); }
  void HazCurva() { bloques::HazCurva(Nucleo, *AuxQry, Textos, Lineas, Bloques, Salida, Cursor); }
  void HazPlana() { bloques::HazPlana(Nucleo, Textos, Lineas, Bloques, imagenes_, Salida, Cursor); }
  void HazGrafo() { bloques::HazGrafo(Nucleo, Textos, Lineas, imagenes_, Salida, Cursor); }
  void HazGrafoJPG() { bloques::HazGrafoJPG(Nucleo, Textos, Lineas, imagenes_, Salida, Cursor); }
  // The chart tokens (reports/charts/TokensGrafico.h).
  std::string HazGraficoEspecial(const std::string& token) {
    return graficos_informe::HazGraficoEspecial(Nucleo, token);
  }
  std::string HazGraficoEspecial2(const std::string& token) {
    return graficos_informe::HazGraficoEspecial2(Nucleo, Textos, *AuxQry, token);
  }
  std::string HazGraficoEspecial3(const std::string& token) {
    return graficos_informe::HazGraficoEspecial3(Nucleo, Textos, *AuxQry, token);
  }
  std::string HazGraficoEspecial4(const std::string& token) {
    return graficos_informe::HazGraficoEspecial4(Nucleo, token);
  }
  TStringList FilasGrafico2(const std::string& token) {
    return graficos_informe::FilasGrafico2(Nucleo, Textos, *AuxQry, token);
  }
  TStringList FilasGrafico3(const std::string& token) {
    return graficos_informe::FilasGrafico3(Nucleo, Textos, *AuxQry, token);
  }
  TStringList FilasGrafico4(const std::string& token) { return graficos_informe::FilasGrafico4(Nucleo, token); }

  // The data core this builder works on.
  TNucleus& Nucleo;

 private:
  std::unique_ptr<odbc::TQuery> AQry, AuxQry;
  std::string MuestraDe(const std::string& stored) const { return fichas::MuestraDe(Nucleo, stored); }
  bool EsValorInforme(char status) const { return anteriores::EsValorInforme(Nucleo, Encargo, status); }
  tItemPrueba* LineaTemporal(const std::string& code);
  std::unique_ptr<tItemPrueba> temporal_;
  // The picture files of this report, under one random prefix.
  ImagenesInforme imagenes_;
};

// The built-in accreditation mark and footer ("mark|footer") of reports
// whose ACREDITADA parameter gives none.
std::string AcreditacionDefecto();
