// Built-in functions of the script language and the methods of list
// variables and of the output list (html, text).
#include <algorithm>
#include <exception>

#include "foundation/Log.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "languages/TraductorRutas.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

// The comparison is exact, so the name must come in lower case.
bool xTraductor::EsFuncion(const std::string& lname) {
  static const char* const kNombres[] = {"alert", "message", "seek", "test", "traductor", "itemfact",
                                         "sql", "select", "request", "pdf", "npdf", "action", "log",
                                         "dirlist", "zip", "deletefile", "bak", "messagedlg"};
  return std::any_of(std::begin(kNombres), std::end(kNombres), [&](const char* n) { return lname == n; });
}

// "(" argument ")": the argument is evaluated as an expression.
bool xTraductor::Argumento(Lector& l, std::string& arg) {
  std::string w;
  std::size_t inicio;
  Palabra(l, w, inicio);
  if (w != "(") return Falla("Esperamos ( para función"_w, l, inicio);
  // Cierre skips quoted texts, so the first ")" in message("a)") does not end the argument.
  // Without a closing ")" the argument runs to the end of the text, and "()" gives an empty one.
  const std::size_t c = Cierre(l.t, l.pos, '(', ')');
  const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
  const Lector dentro = l.Sub(l.pos, fin);
  l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
  return Expresion(dentro, arg);
}

xTraductor::Estado xTraductor::LlamaFuncion(Lector& l, const std::string& lname, const std::string& name,
                                            std::size_t inicio) {
  // The argument is evaluated before the function is chosen, so even alert, which does nothing
  // here, fails on a wrong expression.
  std::string arg;
  if (!Argumento(l, arg)) return Estado::Fallo;
  // Files named by a script: "\\" separates folders, ".." is refused.
  std::string ruta;
  const bool conRuta = lname == "dirlist" || lname == "zip" || lname == "deletefile" || lname == "bak";
  if (conRuta && !RutaScript(arg, ruta)) {
    Falla("Ruta no permitida  " + arg, l, inicio);
    return Estado::Fallo;
  }
  try {
    if (lname == "alert") {
      // A message box nobody could close in a server process: answered as closed.
    } else if (lname == "message") {
      if (Mensaje) Mensaje.Code(Mensaje.Data, arg);
    } else if (lname == "log") {
      RegLOG().Registra(arg);
    } else if (lname == "messagedlg") {
      Respuesta = '0';  // nobody answers yes in a server process
    } else if (lname == "dirlist") {
      DirList(ruta);
    } else if (lname == "zip") {
      Zip(ruta);
    } else if (lname == "deletefile") {
      files::DeleteFile(ruta);
    } else if (lname == "bak") {
      RegLOG().Registra("bak: " + ruta);
      // The earlier copy is deleted first to free the name for the rename, so one ".bak" is kept
      // for each file.
      files::DeleteFile(ruta + ".bak");
      files::RenameFile(ruta, ruta + ".bak");
    } else if (Funcion) {
      // seek, test, traductor, itemfact, sql, select, request, pdf, npdf, action
      if (!Funcion.Code(Funcion.Data, lname, arg)) {
        Falla("No podemos ejecutar función  "_w + name, l, inicio);
        return Estado::Fallo;
      }
    }
  } catch (const std::exception& e) {
    // An exception caught here is placed at the function's name; one that reaches Traduce is
    // placed at the last word read.
    Falla(e.what(), l, inicio);
    return Estado::Fallo;
  }
  return Estado::Ok;
}

void xTraductor::DirList(const std::string& mascara) {
  // The result goes into the script variable "list", which is created when absent and turned into
  // a list when it was scalar. Clearing it means that repeated calls do not pile up names.
  xVarTexto* lista = Variable("list");
  if (!lista) lista = &Crea("list", false);
  if (lista->Escalar) {
    lista->Escalar = false;
    lista->Lista = std::make_unique<TStringList>();
  }
  lista->Lista->Clear();
  const std::string carpeta = files::ExtractFilePath(mascara);
  std::vector<std::string> nombres;
  for (const files::DirEntry& e : files::ListFolder(carpeta, files::ExtractFileName(mascara))) nombres.push_back(e.name);
  // Sorting gives scripts the same order whatever order the folder listing has.
  std::sort(nombres.begin(), nombres.end());
  for (std::string& n : nombres) lista->Lista->Add(std::move(n));
  // The names were moved out, but the vector keeps its count, so this still tells whether anything
  // matched. With no match Valor keeps its earlier content.
  if (!nombres.empty()) lista->Valor = carpeta;
}

xTraductor::Estado xTraductor::MetodoLista(Lector& l, const std::string& word, std::size_t inicio) {
  // The word must hold a point, which Asignacion checks before calling. The first one splits it:
  // "lista.add" gives "lista" and "add".
  const std::size_t punto = word.find('.');
  const std::string nombre = AnsiLowerCase(word.substr(0, punto));
  const std::string metodo = AnsiLowerCase(word.substr(punto + 1));
  TStringList* lista = nullptr;
  // Both names stand for the same output list and are tested before the variables, so a list
  // variable called "html" or "text" is not reached here.
  if (nombre == "html" || nombre == "text") {
    lista = &Salida;
  } else if (xVarTexto* v = Variable(nombre); v && !v->Escalar) {
    lista = v->Lista.get();
  } else {
    Falla(Format("Variable %s no encontrada", nombre), l, inicio);
    return Estado::Fallo;
  }
  // clear is handled before Argumento because it takes no parentheses.
  if (metodo == "clear") {
    lista->Clear();
    return Estado::Ok;
  }
  if (metodo != "add" && metodo != "load" && metodo != "save" && metodo != "savefn") {
    Falla("No existe función  "_w + word, l, inicio);
    return Estado::Fallo;
  }
  std::string arg;
  if (!Argumento(l, arg)) return Estado::Fallo;
  if (metodo == "add") {
    lista->Add(std::move(arg));
    return Estado::Ok;
  }
  if (metodo == "savefn") return Estado::Ok;  // a save dialog nobody can confirm: no file
  std::string ruta;
  if (!RutaScript(arg, ruta)) {
    Falla("Ruta no permitida  " + arg, l, inicio);
    return Estado::Fallo;
  }
  try {
    if (metodo == "load") {
      lista->LoadFromFile(ruta);
    } else {
      // Logged before the write, so the attempt is on record even when the write fails.
      RegLOG().Registra("graba " + ruta);
      // Other programs pick these files up: they never see half a file.
      files::WriteAtomic(ruta, lista->Text());
    }
  } catch (const std::exception& e) {
    Falla(e.what(), l, inicio);
    return Estado::Fallo;
  }
  return Estado::Ok;
}
