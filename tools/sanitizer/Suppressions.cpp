// Linked into every program of the sanitizer builds. The leak checker leaves
// out what the system's own libraries keep until the process ends (font
// caches, database drivers and their connection pools, the directory and TLS
// libraries); leaks in the project's own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libcairo.so\n"
         "leak:libpixman-1.so\n"
         "leak:libfreetype.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:psqlodbca.so\n"
         "leak:psqlodbcw.so\n"
         "leak:libsqlite3odbc.so\n"
         "leak:libsqlite3.so\n"
         "leak:libpq.so\n"
         "leak:libldap\n"
         "leak:liblber\n"
         "leak:libsasl2.so\n"
         "leak:libgnutls.so\n"
         "leak:libcrypto.so\n"
         "leak:libssl.so\n"
         "leak:libgssapi_krb5.so\n"
         "leak:libkrb5.so\n";
}
