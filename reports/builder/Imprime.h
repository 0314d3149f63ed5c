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

#include "labcore/Antibiograma.h"
#include "labcore/Curva.h"
#include "labcore/Nucleus.h"
#include "labcore/Planilla.h"
#include "languages/Formula.h"
#include "languages/Parser.h"
#include "platform/base/DateTime.h"
#include "platform/db/Odbc.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

// One report line: a printable result with its catalogue definition valid on
// the analysis date, its print mode and its value.
class tItemPrueba {
 public:
  std::string Clave;
  std::string Seccion1, Seccion2, Seccion3;
  std::string Muestra;
  std::string Titulo, Subtitulo;
  std::string Valor;
  std::string Comentario;
  std::string Impreso;
  std::string Unidades;
  int Grupo = 0;
  std::string Acreditada;
  std::string Centro;
  std::string Anterior = "*";
  std::string UI;
  double FactorUI = 1.0;
  double Factor = 1.0;
  int DecimalesUI = 2;
  int Decimales = 2;
  std::string Items;
  std::string Asociada;
  std::string Plantilla;
  char ModoImpresion = 'N';
  bool ConValor = false;
  bool Informado = false;
  int Veces = 0;
  char Tipo = 'X';
  int Indice = 0;
  TDateTime FHVAL = Instante3000, FHINF = Instante3000;
  std::string QVAL, QMOD;
  double Orden = 0;
  int Comentarios = 0;
  char Status = ' ';
  std::string Nota;

  // Copies every field of another line except the accreditation mark, the
  // status letter and the note, which stay empty.
  void Asigna(const tItemPrueba& source);
};

// The section whose templates and parameters are loaded.
class tItemSector {
 public:
  std::string S1, S2, S3;
  bool Existe = false;
  std::string Titulo, Cabecera, Pie, Impresion;
};

// The catalogue row of a test valid on the analysis date (table PRUEBAS).
struct FichaPrueba {
  bool Existe = false;
  std::string SECCION1, SECCION2, SECCION3, DESCRIPCION, TITULO, UNIDADES, UI, ITEMS, ASOCIADA, IMPRESION,
      IMPRESO, ACREDITADA;
  double FACTORUI = 1.0;
  int DECIMALESUI = 2;
  int GRUPO = 0, ORDEN = 0;
  bool ConAcreditada = false;
};

// The row of the same test in the report language (table IPRUEBAS).
struct FichaIdioma {
  bool Existe = false;
  std::string TITULO, UNIDADES, TEXTO, IMPRESO;
  double FACTOR = 1.0;
  int DECIMALES = 2;
};

class TDMImprime {
 public:
  // Creation: the lists, the external laboratories and the signers'
  // hierarchy. Database errors of those two statements propagate.
  explicit TDMImprime(TNucleus& nucleo);
  ~TDMImprime();
  TDMImprime(const TDMImprime&) = delete;
  TDMImprime& operator=(const TDMImprime&) = delete;

  // ---- form components
  TParser PARSER;
  TParser ParserAux;
  // The formula of the formula and conditional-jump tokens; its variables
  // are answered by FLAVariable.
  TFormula FLA;

  // ---- members in their order
  int AnchoTabla = 0;
  int Posicion = 0;
  int Total = 0;
  std::string FilaPlantilla;
  TStringList Lineas;
  TStringList Defectos;
  TStringList Parametros;
  int Saltos = 0;
  char Modo = ' ';
  std::vector<std::unique_ptr<tItemPrueba>> Items;
  std::vector<std::pair<std::string, tItemPrueba*>> Orden;
  tItemSector Sector;
  tItemPrueba* ItemActual = nullptr;
  std::string Idioma;
  TStringList Diccionario;
  std::array<int, 5> FechasHistorial{};
  TStringList Historico;
  // Sorted user codes of USUARIOS with their JERARQUIA (first value of a code kept).
  std::vector<std::pair<std::string, int>> Jerarquias;
  // External laboratories (by user code, or by test code with ExternoFijo)
  // with their names and footnote numbers (0 = none yet).
  struct Externo {
    std::string nombre, valor;
    int nota = 0;
  };
  std::vector<Externo> Externos;
  Externo* BuscaExterno(const std::string& name);
  bool HayProvisionales = false;
  bool MarcaPatologicos = false;
  TStringList ListaImpresos;
  int Impresiones = -1;
  TDateTime PrimeraImpresion = 0;
  TDateTime Ahora = 0;
  std::string Eliminadas;
  std::string CabeceraDestino, PieDestino, ParametrosDestino;
  std::string Email, PDFs;
  int Escritos = 0;
  bool ConCheck = false;
  bool HayAcreditadas = false;
  std::string ResultadoScript;
  std::string ClavesImpresas;
  TStringList NoImprimir;
  bool Ingles = false;
  // Whether validated results count as values (true, as the report producer
  // makes its reports); when false only results already in a reported
  // status do, for item loading, history and formula variables.
  bool ValidaInforme = true;
  std::string SeccionesBloqueadas;
  bool HayPatologicos = false;

  // The default column table of the results table (five column lines);
  // the root section's IMPRESION lines replace it for the builder's life.
  TStringList IMP;

  // ---- parameters and dictionary
  std::string BuscaParam(const std::string& name) const;
  std::string MiraIdiomas(const std::string& text) const;
  void CargaIdioma();
  // Built-in defaults of the parameters (set at each document head).
  void PonDefectos();

  // ---- the report document
  std::string GetHTML() const { return PARSER.Documento(); }
  void GeneraHTML(bool soloValidadas, bool evolucion, bool completo, bool parcial, bool marcaPatologicos);

  // ---- sections and item loading
  bool CargaSector(const std::string& s1, const std::string& s2, const std::string& s3);
  bool EstaBloqueado(const std::string& s1, const std::string& s2, const std::string& s3) const;
  void Precarga(bool soloValidadas, bool completo, bool parcial);
  bool CargaUna();
  void Adicionales();
  void RevisaTextual();
  void ParserAuxToken(TParser& sender, std::string& token);
  FichaPrueba LeeFicha(const std::string& code);
  FichaIdioma LeeFichaIdioma(const std::string& code);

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
  void CierraTabla();
  void HazTextual(int estado, bool tabular);
  void AbreEvolucion(bool informeEvolucion);
  void HazEvolucion(const std::string& valor, bool informeEvolucion);
  void CierraEvolucion();

  // ---- tokens and the texts of a result line
  void HazToken(TParser& sender, std::string& token);
  std::string HazResultado(bool ui, bool completo);
  std::string HazUnidades(bool ui);
  std::string HazPatologico();
  std::string HazValRef(bool ui);
  std::string HazTitulo(const std::string& titulo);
  std::string TrataAlfa(const std::string& text) const;
  void MarcaImpresa(const std::string& key);
  std::string HazFactor(const std::string& valor, bool ui) const;
  std::string HazExterno();
  std::string HazGermen();
  // The formula's variable handler: report values, analysis and patient
  // fields and the results of the analysis; Tag counts pending results.
  std::string FLAVariable(TFormula& sender, const std::string& name, bool& existe);
  // The report line whose key is code "@" sample (code alone when either is
  // empty; the line at the current position when code is empty), made the
  // current line when there is one; a formula in a sample's context reads
  // only that sample's line.
  tItemPrueba* BuscaMod(const std::string& code, const std::string& muestra);
  // The host variable of per-test scripts: ResultadoScript for every name,
  // writable only as RESULTADO.
  std::string* Datos(const std::string& name, bool escritura);
  // Registration, validation and report time of the current section as
  // yyyymmdd (comoFecha) or hhmmss; -1 when unknown.
  int FechaInicial(bool comoFecha);
  int FechaFinal(bool comoFecha);
  int FechaInforme(bool comoFecha);
  // The number of distinct report instants of the analysis.
  int Version();
  // The tubes table of the analysis, or empty.
  std::string HazMCT();
  // The report state text ("Incompleto ..."), setting Modo.
  std::string HazIncompleto();
  // The reception time of the analysis's first tube, or 0 without tubes.
  TDateTime RecibidoTubo();
  // The answers of the formula token "=..." and of the conditional jump
  // token "?cond:L1:L2:L3" (upper-cased token text).
  std::string Formula(const std::string& t);
  std::string SaltoCondicional(const std::string& t);
  std::string HazGenomicas();
  void HazMail();
  void HazPDF();
  // The earlier values of the report's lines (all tests, or the codes
  // given) in up to five earlier analyses of the patient that gave values:
  // FechasHistorial and Historico; answers how many gave values.
  int Historial(const std::vector<std::string>& pruebas);
  // The evolution report: the printed lines with their earlier values.
  void GeneraEvol();
  // The heading of an evolution table for the current line (markup).
  std::string TituloEvol();
  void HazHistorial();
  void HazCalendario();
  // The previous value of every line still waiting for one (Anterior "*").
  void CargaAnteriores();

  // ---- signatures, footnotes, pictures, comments and anticoagulation
  std::string HazAnagrama(const std::string& code, int escala);
  std::string HazComentario(const std::string& text, bool preformateado);
  std::string HazFirma(char clase);
  std::string HazSintrom(char campo);
  // ---- microbiology, curve, checklist and graph blocks
  tAntibiograma Antibiograma;
  tCurva Curva;
  tPlanilla Planilla;
  std::string ComentarioGermen;
  std::string PonGermen(int i);
  std::string PonAnti1(int i);
  std::string PonAnti2(const std::vector<bool>& marcas);
  void HazMicro0(bool listaGermenes, bool columnasCMI);
  void HazMicro1(bool dosPorFila);
  void HazMicro2();
  void HazCurva();
  void HazPlana();
  void HazGrafo();
  void HazGrafoJPG();
  // The chart tokens: a line chart of points (GRAFICO), result bars against
  // their reference ranges (GRAFICO2, GRAFICO3) and a pie (GRAFICO4); each
  // answers the markup of its picture, or nothing when it does not apply.
  std::string HazGraficoEspecial(const std::string& token);
  std::string HazGraficoEspecial2(const std::string& token);
  std::string HazGraficoEspecial3(const std::string& token);
  std::string HazGraficoEspecial4(const std::string& token);
  // The bar rows ("caption|value%|low%-high%[|colour|group]") and pie rows
  // ("caption|value|colour") those tokens draw.
  TStringList FilasGrafico2(const std::string& token);
  TStringList FilasGrafico3(const std::string& token);
  TStringList FilasGrafico4(const std::string& token);
  // Writes a picture of the report into the temporary folder and answers
  // its path: the name holds this builder's own random prefix and the given
  // text reduced to letters, digits and escapes, so parallel reports never
  // share a file and no database text shapes the path. Empty on failure.
  std::string GuardaImagen(const std::string& clase, const std::string& nombre, const std::string& extension,
                           const std::string& bytes);

  // The data core this builder works on.
  TNucleus& Nucleo;

 private:
  std::unique_ptr<odbc::TQuery> AQry, AuxQry;
  // The analysis date as a date-time (its day at 00:00).
  TDateTime FechaAnalisis() const;
  // The patient's sex and age for the reference ranges.
  std::string SexoPaciente() const;
  std::string EdadPaciente() const;
  // The sample code as the report sees it: empty for none ("-" or SQLNULO).
  std::string MuestraDe(const std::string& stored) const;
  // SID and date of the patient's live analyses before the loaded one's
  // date (up to it with mismoDia), newest first.
  std::vector<std::pair<std::int64_t, int>> AnalisisAnteriores(const std::string& pid, bool mismoDia);
  // The status letter gives a value the report prints (ValidaInforme decides which).
  bool EsValorInforme(char status) const;
  // The codes as bound parameters P0, P1 ... added to params: ":P0,:P1...".
  static std::string ListaDeCodigos(const std::vector<std::string>& codigos, ::Parametros& params);
  void Expande(std::initializer_list<std::string> lines);
  std::string ExpandeParametro(const std::string& param);
  tItemPrueba* LineaTemporal(const std::string& code);
  std::unique_ptr<tItemPrueba> temporal_;
  // Blocks: the current line's result made current with its payload read.
  const tResultado* ResultadoDeLinea();
  bool LeeAntibiograma();
  std::string TextoGermen(int i) const;
  void HazGrafico(const std::string& extension, bool anchoDeGif);
  std::string prefijoImagenes_;
};

// Units with "^" and "_" turned into superscript and subscript.
std::string TrataUnidades(const std::string& text);

// True when every non-empty filter key ti equals the line's section key si.
bool pertenece(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& t1,
               const std::string& t2, const std::string& t3);

// A barcode picture of a value and its image element.
std::string HazCBID(const std::string& value);
// The built-in accreditation mark and footer ("mark|footer") of reports
// whose ACREDITADA parameter gives none.
std::string AcreditacionDefecto();
// The bare file name of a value's barcode picture: letters, digits and '-'
// as they are, any other byte as "_" and its two hex digits; ".bmp" appended.
std::string NombreCBID(const std::string& value);
// A data text as a bare file name: letters, digits and '-' as they are, any
// other byte as "_" and its two hex digits.
std::string NombreSeguro(const std::string& value);
// A data text placed into a template that the expander reads: its brackets
// as entities, so that no data text is taken for a token.
std::string SinTokens(const std::string& text);

// The pages of a text: lines beginning with ":" end a page; pages of 6
// characters or fewer are dropped.
void deglosapaginas(TStringList& list, const std::string& text);

// Status letter sets of report production.
namespace estados {
bool Valor(char s, bool sinProvisional);
bool Informado(char s);
bool Validado(char s);
bool Pendiente(char s);
bool Provisional(char s);
bool Acreditable(char s);
}  // namespace estados
