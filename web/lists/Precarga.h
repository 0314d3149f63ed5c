// The status letters of the results, the stored documents and (for a
// patient's page) the incident results of the analyses of one list page, read
// in a few statements (one per date and block of analyses, or one each for all
// of a patient's analyses) instead of per row. The table's cells take them
// from here when the page's rows were read, and ask the database themselves
// otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TNucleus;
namespace odbc {
class TQuery;
}

namespace listas {

class Precarga {
 public:
  using Analisis = std::pair<std::int64_t, int>;  // SID, date

  // Reads the states of the analyses given and, when the table shows them,
  // their stored documents; `condicion` is the site's extra condition on the
  // documents (empty for none).
  void Lee(TNucleus& n, const std::vector<Analisis>& analisis, bool documentos, const std::string& condicion);
  // The same for analyses of the patient `pid`, in a statement each whatever
  // their dates; with a condition on the documents, those stay unread. With
  // the code of the incident test (`incidencia`), also each analysis's live
  // result of that test.
  void LeeDelPaciente(TNucleus& n, const std::string& pid, const std::vector<Analisis>& analisis, bool documentos,
                      const std::string& condicion, const std::string& incidencia);
  void Olvida();

  // Each STATUS value of the analysis's live results with how many results
  // carry it, or null when the analysis was not among those read.
  using Estados = std::vector<std::pair<std::string, long>>;
  const Estados* EstadosDe(std::int64_t sid, int fecha) const;
  // The tests of its live stored documents in test order, or null likewise.
  const std::vector<std::string>* Documentos(std::int64_t sid, int fecha) const;
  // Its result of the incident test, or null when those were not read.
  struct Incidencia {
    bool hay = false;        // the analysis has a live result of that test
    std::string comentario;  // the comment of its first sample's result
  };
  const Incidencia* IncidenciaDe(std::int64_t sid, int fecha) const;

 private:
  struct Datos {
    Estados estados;
    std::vector<std::string> documentos;
    Incidencia incidencia;
  };
  Datos* Lugar(const odbc::TQuery& q, int fecha);
  void AnotaEstados(odbc::TQuery& q, int fecha);
  void AnotaDocumentos(odbc::TQuery& q, int fecha);
  std::map<Analisis, Datos> datos_;
  bool documentosLeidos_ = false;
  bool incidenciasLeidas_ = false;
};

// Forgets what was read when the page's table is done, however it ends.
class PrecargaDeTabla {
 public:
  explicit PrecargaDeTabla(Precarga& p) : p_(p) {}
  ~PrecargaDeTabla() { p_.Olvida(); }
  PrecargaDeTabla(const PrecargaDeTabla&) = delete;
  PrecargaDeTabla& operator=(const PrecargaDeTabla&) = delete;

 private:
  Precarga& p_;
};

}  // namespace listas
