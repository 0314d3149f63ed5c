// The handlers of the entries of a request (web/dispatch/Entradas.h), each a
// function of the folder of its theme.
#pragma once

#include "web/dispatch/Contestacion.h"
#include "web/dispatch/Entradas.h"

struct TContexto;

namespace manejo {

using entradas::TEntrada;

// web/direct: the verification code, the field lookup, the stored request,
// the report links and the patient logins.
TContestacion CodigoVerificacion(TContexto& c, const TEntrada& fila);
TContestacion BusquedaCampos(TContexto& c, const TEntrada& fila);
TContestacion PeticionGuardada(TContexto& c, const TEntrada& fila);
TContestacion InformeKepla(TContexto& c, const TEntrada& fila);
TContestacion InformeWeb1(TContexto& c, const TEntrada& fila);
TContestacion InformeWeb(TContexto& c, const TEntrada& fila);
TContestacion LoginPaciente(TContexto& c, const TEntrada& fila);
// UNO, and INGLES in the English layout.
TContestacion InformeUno(TContexto& c, const TEntrada& fila);
TContestacion InformeIngles(TContexto& c, const TEntrada& fila);

// web/portal: the patient portal's registration, new password, login and
// confirmation of the identity number.
TContestacion RegistroWeb(TContexto& c, const TEntrada& fila);
TContestacion NuevaClaveWeb(TContexto& c, const TEntrada& fila);
TContestacion EntradaWeb(TContexto& c, const TEntrada& fila);
TContestacion ConfirmaDNI(TContexto& c, const TEntrada& fila);

// web/lists: the analysis list (LISTA, LISTANOMBRE) and the monitor.
TContestacion Lista(TContexto& c, const TEntrada& fila);
TContestacion Monitor(TContexto& c, const TEntrada& fila);

// web/documents: the report, the stored document and the evolution page.
TContestacion Informe(TContexto& c, const TEntrada& fila);
TContestacion Documento(TContexto& c, const TEntrada& fila);
TContestacion Evolucion(TContexto& c, const TEntrada& fila);

// web/batches: the day batch and the dispatch table.
TContestacion Lote(TContexto& c, const TEntrada& fila);
TContestacion Envios(TContexto& c, const TEntrada& fila);

// web/requests: the mailbox filters, the patient lookup, a request into its
// form (PETICION by XFCITA, PETICIONN by FECHA), the save of the sheet and
// the removal of a mailbox request.
TContestacion FiltrosBuzon(TContexto& c, const TEntrada& fila);
TContestacion Historia(TContexto& c, const TEntrada& fila);
TContestacion Peticion(TContexto& c, const TEntrada& fila);
TContestacion PeticionPorFecha(TContexto& c, const TEntrada& fila);
TContestacion HojaCita(TContexto& c, const TEntrada& fila);
TContestacion BorraBuzon(TContexto& c, const TEntrada& fila);

// web/catalogue: a test's catalogue entry (CATALOGO, AYUDAPRUEBAS).
TContestacion Catalogo(TContexto& c, const TEntrada& fila);

// web/admin: a web user's or group's row, and their saves.
TContestacion Usuario(TContexto& c, const TEntrada& fila);
TContestacion Grupo(TContexto& c, const TEntrada& fila);
TContestacion GuardaUsuario(TContexto& c, const TEntrada& fila);
TContestacion GuardaGrupo(TContexto& c, const TEntrada& fila);

// web/session: SALIR, the session ends.
TContestacion Salir(TContexto& c, const TEntrada& fila);

}  // namespace manejo
