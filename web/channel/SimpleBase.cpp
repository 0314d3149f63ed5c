/*
 * Opens a database session from a settings text or file and answers bounded reads over it. The
 * constructor turns either form of settings into one name=value list, connects and runs the
 * start-up statements. The caller then sets the bounds with Limita and starts the read-only
 * transaction with SoloLectura before it reads, as TrataXCode does. Both reads open lectura_
 * through Abre, while inicio_ runs the statements whose rows nobody reads. A failed read ends in
 * FallaLectura or Excedida, which close lectura_ before they raise.
 */
#include "web/channel/SimpleBase.h"

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cft.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

#include <algorithm>
#include <vector>

TSimple::TSimple(const std::string& ajustes) {
  dir_ = files::ProgramFolder();
  if (ajustes.find('|') == std::string::npos) {
    // Only a bare file name beside the program.
    if (ajustes.empty() || ajustes.find('/') != std::string::npos || ajustes.find("..") != std::string::npos)
      throw Exception("Ajustes de base no válidos"_w);
    try {
      ajustes_.SetText(Leefichero(files::IncludeTrailingSlash(dir_) + ajustes, ClaveFicheroCredenciales()));
    } catch (const std::exception& e) {
      throw Exception(e.what());
    }
  } else {
    // Builds the same CR-separated lines that a settings file holds, so the code below reads USR,
    // PWD and ODBC alike for both forms. There is no inicial line here, so this form runs no
    // start-up statements.
    ajustes_.SetText("USR=" + Tipos::ExtraeCampo(ajustes, 1, '|') + "\rPWD=" + Tipos::ExtraeCampo(ajustes, 2, '|') +
                     "\rODBC=" + Tipos::ExtraeCampo(ajustes, 3, '|') + "\rTIPOBASE=" +
                     Tipos::ExtraeCampo(ajustes, 4, '|'));
  }
  usr_ = ajustes_.Values("USR");
  pwd_ = ajustes_.Values("PWD");
  try {
    // If a later step throws, the destructor does not run. The members are then released in
    // reverse order of declaration, so both queries still go before the connection they were built
    // on.
    conexion_ = std::make_unique<odbc::TConnection>();
    inicio_ = std::make_unique<odbc::TQuery>(*conexion_);
    lectura_ = std::make_unique<odbc::TQuery>(*conexion_);
    conexion_->SetConnectionString(odbc::TraduceCadena(ajustes_.Values("ODBC")));
    conexion_->Open(usr_, pwd_);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
  const std::string inicial = ajustes_.Values("inicial");
  if (inicial.empty()) return;
  const int n = Tipos::NCampos(inicial, '|');
  for (int i = 1; i <= n; ++i) {
    const std::string pieza = Tipos::ExtraeCampo(inicial, i, '|');
    // The first empty piece ends the list: "a||b" runs only a.
    if (pieza.empty()) break;
    RegLOG().Registra("Sql :" + pieza);
    try {
      inicio_->SetSQL(pieza);
      inicio_->ExecSQL();
      inicio_->Close();
    } catch (const std::exception& e) {
      throw Exception(e.what());
    }
  }
}

TSimple::~TSimple() {
  // SoloLecturaFin may raise when the ROLLBACK fails, and an exception leaving a destructor would
  // end the program, so it is only logged.
  try {
    SoloLecturaFin();
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("ROLLBACK: ") + e.what());
  }
  lectura_.reset();
  inicio_.reset();
  conexion_.reset();
}

void TSimple::SoloLectura() {
  // The session's later transactions are read-only too, and the statement's
  // own is rolled back: a read-only transaction still lets some functions
  // write (PostgreSQL's lo_create).
  std::vector<std::string> orden;
  const std::string dbms = conexion_->Dbms();
  if (dbms == "POSTGRESQL") {
    orden = {"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY", "BEGIN READ ONLY"};
  } else if (dbms == "SQLITE") {
    orden = {"PRAGMA query_only = 1", "BEGIN"};
  } else {
    throw Exception("Base de datos sin modo de solo lectura: " + dbms);
  }
  try {
    for (const std::string& sql : orden) {
      inicio_->SetSQL(sql);
      inicio_->ExecSQL();
      inicio_->Close();
    }
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
  // Set only once every statement has run: after a failed BEGIN there is no transaction for
  // SoloLecturaFin to roll back.
  soloLectura_ = true;
}

void TSimple::SoloLecturaFin() {
  if (!soloLectura_) return;
  // Cleared before the ROLLBACK, so that if it fails the destructor does not send it a second
  // time.
  soloLectura_ = false;
  lectura_->Close();
  inicio_->SetSQL("ROLLBACK");
  inicio_->ExecSQL();
  inicio_->Close();
}

void TSimple::Limita(std::size_t bytes, int segundos) {
  // The size takes effect at the next Abre, the time is handed to the connection at once.
  maxBytes_ = bytes;
  try {
    conexion_->LimitaTiempo(segundos);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

void TSimple::Excedida() {
  lectura_->Close();
  throw ERespuestaExcedida("texto de más de "_w + std::to_string(maxBytes_) + " bytes");
}

// The database's message only: the statement may carry patient data and the
// message reaches the log.
void TSimple::FallaLectura(const std::exception& e) {
  lectura_->Close();
  // The type of the driver's error picks the class raised, because TrataXCode words its refusal by
  // that class. Anything else becomes a plain Exception.
  if (dynamic_cast<const odbc::EFilaExcedida*>(&e) != nullptr) Excedida();
  if (dynamic_cast<const odbc::ETiempoAgotado*>(&e) != nullptr) throw ESentenciaAgotada(e.what());
  throw Exception(e.what());
}

void TSimple::Abre(odbc::TQuery& q, const std::string& sql) {
  try {
    q.Close();
    q.SetSQL(sql);
    // Set again at every opening, because LeeTabla shrinks this bound as it reads and would leave
    // the next read a smaller one.
    q.LimitaFila(maxBytes_);
    q.Open();
  } catch (const std::exception& e) {
    FallaLectura(e);
  }
}

TStringList TSimple::LeeTabla(const std::string& sql, char sep) {
  Abre(*lectura_, sql);
  TStringList r;
  std::size_t total = 0;  // the answer's text so far, CR LF included
  try {
    for (; !lectura_->Eof(); lectura_->Next()) {
      std::string linea;
      for (std::size_t i = 0; i < lectura_->FieldCount(); ++i) {
        if (i) linea += sep;
        linea += lectura_->Field(i).AsString();
      }
      // Only a row without any separator can be empty here: three empty columns joined by "|" give
      // "||", which is kept.
      if (linea.empty()) continue;
      // With maxBytes_ 10, the rows "abc" and "de" bring the total to 5 and then 9, leaving a row
      // bound of 1. A third row "f" would make it 12, so the read is refused before that line is
      // added.
      total += linea.size() + 2;
      if (maxBytes_ > 0 && total > maxBytes_) Excedida();
      r.Add(linea);
      // The next row may hold no more than what is left (0 would be no bound).
      if (maxBytes_ > 0) lectura_->LimitaFila(std::max<std::size_t>(maxBytes_ - total, 1));
    }
  } catch (const ERespuestaExcedida&) {
    // Must keep its class for the caller; FallaLectura would raise it again as a plain Exception.
    throw;
  } catch (const std::exception& e) {
    FallaLectura(e);
  }
  lectura_->Close();
  return r;
}

TStringList TSimple::LeeRegistro(const std::string& sql, bool binarios, bool alta) {
  Abre(*lectura_, sql);
  TStringList r;
  try {
    if (!lectura_->Eof()) {
      for (std::size_t i = 0; i < lectura_->FieldCount(); ++i) {
        const odbc::TField& f = lectura_->Field(i);
        const bool blob = f.DataType() == odbc::FieldType::Blob;
        if (blob && !binarios) continue;
        const std::string texto = f.AsString();
        if (texto.empty()) continue;
        // A value has to fit on one name=value line, so a text with a CR is encoded: a, CR, b
        // becomes B64_YQ1i. ALTA is tested first, and an empty one was already skipped above.
        std::string valor;
        if (alta && SameText(f.FieldName(), "ALTA")) valor = FloatToStr(f.AsDateTime());
        else if (blob || texto.find('\r') != std::string::npos) valor = "B64_" + Base64(f.Raw());
        else valor = texto;
        r.SetValue(f.FieldName(), valor);
      }
    }
  } catch (const std::exception& e) {
    FallaLectura(e);
  }
  lectura_->Close();
  // The row bound of Abre does not cover the names and the Base64 growth: under a bound of 300, a
  // blob of 240 bytes becomes 320 characters and is refused here.
  if (maxBytes_ > 0 && r.Text().size() > maxBytes_) Excedida();
  return r;
}
