// Upkeep around each request: the database connection, and the generated
// files and session files whose time is over.
#pragma once

#include <exception>

#include "web/Ajustes.h"

class TNucleus;

// A connection that went away since the last statement is opened again;
// EServicioNoDisponible when it cannot be.
void PruebaConexion(TNucleus& n);
// Whether the database connection went away while the request ran (`n`
// null: no data core yet).
bool BasePerdida(const TNucleus* n, const std::exception& e);
// Generated PDFs and lists older than 3 minutes, temporary files older
// than 6 and session files older than 12 hours go.
void Limpieza(const TAjustes& ajustes);
