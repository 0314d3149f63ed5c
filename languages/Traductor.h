// The interpreter of the laboratory's database-stored scripts: text variables,
// list variables, conditions, loops, text and numeric expressions, built-in
// functions, list methods and pseudo-variables; what it does not know it asks
// its host through callbacks.
//
//     a = new var; a = 'x' + #65;            a is "xA"
//     r = n * 2:0;                            numeric, 0 decimals
//     if ((a = 'X') ^ (a = 'Y')) b = '1'; else b = '2';
//     while (i<3) { i = (i + 1); }
//     html.add('<b>' + RESULTADO + '</b>');
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/StringList.h"

// A host callback: code and the data pointer it is called with. A callback
// without code is skipped.
template <typename F>
struct xCallback {
  std::function<F> Code;
  void* Data = nullptr;
  explicit operator bool() const { return static_cast<bool>(Code); }
};

// Storage of a host variable's value text for reading or writing, or nullptr
// when the host does not know the name.
using xLeeVariableFn = std::string*(void* data, const std::string& name, bool escritura);
using xMensajeFn = void(void* data, const std::string& texto);
// A host function; false means it failed and the script stops.
using xFuncionFn = bool(void* data, const std::string& nombre, const std::string& argumento);

// A script variable: plain (escalar) or a list of lines.
struct xVarTexto {
  std::string Nombre;  // lower case
  std::string Valor;
  std::unique_ptr<TStringList> Lista;  // list variables only
  bool Escalar = true;
};

class xTraductor {
 public:
  xTraductor();
  ~xTraductor();
  xTraductor(const xTraductor&) = delete;
  xTraductor& operator=(const xTraductor&) = delete;

  // Runs the script from its first character: true when it ran to its end,
  // false on an error (Error and PosError tell which and where); the
  // statement exit answers `resultadoExit`. Variables stay between runs.
  bool Traduce(std::string_view script, bool resultadoExit);

  // The value storage behind a name (script variable, list line or member,
  // pseudo-variable, host variable), or nullptr. Computed values live in a
  // scratch text that the next lookup overwrites.
  std::string* VariableInterna(const std::string& name, bool escritura);

  // A script variable by its (case-ignored) name, or nullptr.
  xVarTexto* Variable(std::string_view name);
  const std::vector<std::unique_ptr<xVarTexto>>& Variables() const { return variables_; }

  xCallback<xLeeVariableFn> LeeVariable;
  xCallback<xMensajeFn> Mensaje;
  xCallback<xFuncionFn> Funcion;

  TStringList Salida;     // the lists html and text
  std::string Error;      // "Exit" after the statement exit
  int PosError = 0;       // 1-based position of the failing word, 0 without error
  char Respuesta = '0';   // answer of the last confirmation ("yes" in scripts)

  // Turns of while loops allowed in one run: a server process must not hang
  // on a loop that never ends. 0 means no limit.
  long LimiteVueltas = 1000000;
  // Longest text an expression may build (bytes).
  std::size_t LimiteTexto = 16u << 20;

 private:
  // A window of text being read. `base` is the position in the whole script
  // of window[0] (texts built from names report the position of their name).
  struct Lector {
    std::string_view t;
    std::size_t pos = 0;
    std::size_t base = 0;
    Lector Sub(std::size_t from, std::size_t to) const {
      Lector r;
      r.t = t.substr(from, to - from);
      r.base = base + from;
      return r;
    }
  };
  enum class Estado { Ok, Fallo, Salir };
  // Nesting depth of blocks, conditions and expressions being read.
  struct Nivel {
    int& n;
    explicit Nivel(int& nivel) : n(++nivel) {}
    ~Nivel() { --n; }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;
  };

  // Words and scanning (TraductorLector.cpp).
  static bool EsSimbolo(char c);
  bool Palabra(Lector& l, std::string& w, std::size_t& inicio);
  static std::size_t Cierre(std::string_view t, std::size_t from, char abre, char cierra);
  static std::size_t FinSentencia(std::string_view t, std::size_t from, bool bloques);
  static std::size_t SaltaTexto(std::string_view t, std::size_t from);
  bool Falla(const std::string& mensaje, const Lector& l, std::size_t inicio);
  bool Profundo(const Lector& l, std::size_t inicio);
  bool Largo(const std::string& texto, const Lector& l, std::size_t inicio);

  // Statements (TraductorSentencias.cpp).
  Estado Ejecuta(Lector l);
  Estado Sentencia(Lector& l, const std::string& w, std::size_t inicio);
  Estado Si(Lector& l);
  Estado Mientras(Lector& l, std::size_t inicio);
  bool Cuerpo(Lector& l, Lector& cuerpo);
  Estado Asignacion(Lector& l, const std::string& name, std::size_t inicio);

  // Conditions (TraductorCondiciones.cpp).
  bool Condicion(Lector l, bool& valor);
  bool Compara(const std::string& a, const std::string& op, const std::string& b);

  // Expressions (TraductorExpresiones.cpp).
  bool Expresion(Lector l, std::string& valor);
  bool ExpresionTexto(Lector l, std::string& valor);
  bool ExpresionNumerica(Lector l, std::string& valor);
  bool Suma(Lector& l, double& v);
  bool Producto(Lector& l, double& v);
  bool Operando(Lector& l, double& v);
  void Ancho(std::string_view spec, std::string& item);
  bool Numero(std::string_view text, double& v);
  std::string Formatea(double v, int decimales) const;
  // Evaluation of a text made from a name: no error escapes, false on failure.
  bool EvaluaTexto(std::string_view text, std::string& valor);
  bool EvaluaNumero(std::string_view text, double& valor);

  // Variables (TraductorVariables.cpp).
  std::string* Seudovariable(const std::string& name);
  std::string* FormaFecha(const std::string& name);
  std::string* Host(const std::string& name, bool escritura);
  xVarTexto& Crea(const std::string& name, bool escalar);

  // Built-in functions and list methods (TraductorFunciones.cpp).
  static bool EsFuncion(const std::string& lname);
  Estado LlamaFuncion(Lector& l, const std::string& lname, const std::string& name, std::size_t inicio);
  Estado MetodoLista(Lector& l, const std::string& word, std::size_t inicio);
  bool Argumento(Lector& l, std::string& arg);
  void DirList(const std::string& mask);
  void Zip(const std::string& archivo);

  std::vector<std::unique_ptr<xVarTexto>> variables_;
  std::unordered_map<std::string, std::size_t> indice_;
  std::size_t ultimo_ = 0;  // position in the script of the last word read
  std::string escrito_;  // scratch for computed values
  long vueltas_ = 0;
  int nivel_ = 0;
};

// The computer's name (up to 15 characters), or the empty text.
std::string GetTerminal();
// The first IPv4 address of the computer's host name, dotted; empty when the
// lookup fails.
std::string ObtenerDatosPC();
// "NIF", "NIE", "Pasaporte" or an "ERROR..." text for an identity document.
std::string TipoDocumentoIdentificacion(std::string_view text);

namespace Traductor {
// The control letter of a NIF number; the text must be an integer.
char LetraNIF(std::string_view number);
}  // namespace Traductor
