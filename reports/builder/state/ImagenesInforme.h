// The picture files one report writes into the temporary folder (pictures
// of table ANAGRAMAS, signatures, curve and graph pictures).
#pragma once

#include <string>

class ImagenesInforme {
 public:
  // Writes a picture into the temporary folder and answers its path: the
  // name holds this report's own random prefix and the given text reduced
  // to letters, digits and escapes, so parallel reports never share a file
  // and no database text shapes the path. Empty on failure.
  std::string Guarda(const std::string& clase, const std::string& nombre, const std::string& extension,
                     const std::string& bytes);

 private:
  std::string prefijo_;
};
