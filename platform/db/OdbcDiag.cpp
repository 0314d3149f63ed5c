/*
 * Folds the diagnostic records of an ODBC handle into one exception, the texts joined by spaces
 * and the SQLSTATE taken from the first record that has one.
 */
#include "platform/db/OdbcDiag.h"

#include <sqlext.h>

#include "platform/text/Cp1252.h"

namespace odbc {

EDatabaseError Diagnostico(SQLSMALLINT handleType, SQLHANDLE handle, const char* call, bool utf8) {
  std::string message, firstState;
  // ODBC numbers the records from 1; the first failed read ends the list, and ten records bound
  // the message.
  for (SQLSMALLINT rec = 1; rec <= 10; ++rec) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {0};
    SQLSMALLINT len = 0;
    const SQLRETURN rc = SQLGetDiagRec(handleType, handle, rec, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    std::string one(reinterpret_cast<const char*>(text));
    while (!one.empty() && (one.back() == '\n' || one.back() == '\r' || one.back() == ' ')) one.pop_back();
    if (firstState.empty()) firstState = reinterpret_cast<const char*>(state);
    if (!message.empty()) message += ' ';
    message += one;
  }
  if (message.empty()) message = std::string(call) + " failed";
  if (utf8) message = cp1252::Utf8To1252(message);
  return EDatabaseError(message, firstState);
}

}  // namespace odbc
