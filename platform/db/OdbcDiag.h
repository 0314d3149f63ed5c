// Driver diagnostics turned into exceptions (inside the ODBC layer only).
#pragma once

#include <sql.h>

#include <string>

#include "platform/db/Odbc.h"

namespace odbc {

// The diagnostic records of a handle as one exception; `call` names the
// failing call when the driver leaves no record.
EDatabaseError Diagnostico(SQLSMALLINT handleType, SQLHANDLE handle, const char* call, bool utf8);

}  // namespace odbc
