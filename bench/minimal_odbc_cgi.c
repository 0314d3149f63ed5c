/* The smallest CGI program that does what every page of yrweb does first:
   open the site's database over ODBC (the connection string of nucleus.ini's
   "base=" line, beside the program) and run one SELECT; then a fixed page of
   the size of the start page. */
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <string.h>

static int connection(char* out, size_t size) {
  FILE* f = fopen("nucleus.ini", "r");
  if (!f) return 0;
  char line[1024];
  int found = 0;
  while (!found && fgets(line, sizeof line, f)) {
    if (strncmp(line, "base=", 5) != 0) continue;
    line[strcspn(line, "\r\n")] = 0;
    snprintf(out, size, "%s", line + 5);
    found = 1;
  }
  fclose(f);
  return found;
}

int main(void) {
  static char page[600];
  char conn[1024], value[64] = "";
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT st;
  SQLLEN len = 0;
  if (!connection(conn, sizeof conn)) return 1;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)conn, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    return 1;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  if (SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)"SELECT COUNT(*) FROM CONSTS", SQL_NTS)) &&
      SQL_SUCCEEDED(SQLFetch(st)))
    SQLGetData(st, 1, SQL_C_CHAR, value, sizeof value, &len);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  if (!value[0]) return 1;
  memset(page, 'x', sizeof page - 1);
  printf("Status: 200 OK\r\nContent-Type: text/html\r\nContent-Length: %zu\r\n\r\n%s", strlen(page), page);
  return 0;
}
