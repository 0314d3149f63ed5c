// yrcft: the installation's writer of the database credentials file
// (nucleus.cft), which the program only reads. The settings are read from
// standard input as name=value lines (USR, PWD, ...), so that the password
// never appears on a command line.
//   yrcft OUTPUT-FILE < settings
#include <iostream>
#include <iterator>
#include <string>

#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "labcore/Nucleus.h"
#include "platform/base/Files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: yrcft OUTPUT-FILE < settings\n";
    return 2;
  }
  std::string settings((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string fileKey = ClaveFicheroCredenciales();
  Cifra(fileKey, settings);
  std::string whole = "Ctf" + fileKey + "\r" + settings;
  Cifra(Claves().cft, whole);
  try {
    files::WriteAtomic(argv[1], whole, files::kPrivado);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
