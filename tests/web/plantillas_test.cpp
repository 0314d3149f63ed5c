// The site's page templates: inside a tag, every placeholder that yields a
// value stands inside a double-quoted attribute value, so that no value can
// add attributes to the tag. Outside quotes only the tags that yield a fixed
// word are allowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Tags whose value is a fixed attribute word or nothing.
bool EsPalabraFija(const std::string& tag) {
  static const std::regex fija(R"(<#(LCODIGO|_[A-Za-z0-9]+ [A-Za-z0-9]+ :[Cc])>)");
  return std::regex_match(tag, fija);
}

// The placeholders of `texto` that stand outside a double-quoted attribute value inside a tag.
std::vector<std::string> FueraDeComillas(const std::string& texto) {
  std::vector<std::string> malos;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '<' || i + 1 >= texto.size() || !std::isalpha(static_cast<unsigned char>(texto[i + 1]))) continue;
    char comilla = 0;
    std::size_t j = i + 1;
    for (; j < texto.size(); ++j) {
      const char c = texto[j];
      if (comilla) {
        if (c == comilla) comilla = 0;
        else if (comilla == '\'' && (texto.compare(j, 2, "<#") == 0 || c == '['))
          malos.push_back(texto.substr(j, 30));  // single quotes are not escaped
        continue;
      }
      if (c == '"' || c == '\'') {
        comilla = c;
      } else if (texto.compare(j, 2, "<#") == 0) {
        const std::size_t fin = texto.find('>', j);
        const std::string tag = texto.substr(j, fin == std::string::npos ? std::string::npos : fin - j + 1);
        if (!EsPalabraFija(tag)) malos.push_back(tag);
        if (fin == std::string::npos) break;
        j = fin;
      } else if (c == '[' && std::regex_search(texto.substr(j, 40), std::regex(R"(^\[[A-Z_0-9]+\])"))) {
        malos.push_back(texto.substr(j, 30));  // a portal page's placeholder
      } else if (c == '>') {
        break;
      }
    }
    i = j;
  }
  return malos;
}

TEST(Plantillas, ScannerFindsEveryUnquotedPlaceholder) {
  const struct {
    std::string texto;
    std::size_t malos;
  } casos[] = {
      {R"(<input value="<#_CODIGO>" <#LCODIGO>>)", 0},
      {R"(<input type="checkbox" <#_PARAMETROS CONSULTA :C>>)", 0},
      {R"(<input type="checkbox" <#_PARAMETROS CONSULTA>>)", 1},
      {R"(<input value=<#_CODIGO>>)", 1},
      {R"(<input value='<#_CODIGO>'>)", 1},
      {R"(<a href=[ENLACE]>x</a> <td>[DNI]</td>)", 1},
      {R"(<p><#AVISO></p><textarea><#_COMENTARIO></textarea>)", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(FueraDeComillas(c.texto).size(), c.malos) << c.texto;
}

TEST(Plantillas, EveryPlaceholderInsideATagIsQuoted) {
  std::size_t vistas = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(YR_SOURCE_DIR) + "/site")) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!e.is_regular_file() || (ext != ".htm" && ext != ".html")) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    ++vistas;
    for (const std::string& m : FueraDeComillas(s.str())) ADD_FAILURE() << e.path() << ": " << m;
  }
  EXPECT_GT(vistas, 40u);
}

}  // namespace
