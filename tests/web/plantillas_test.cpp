// The site's page templates: inside a tag, every placeholder that yields a
// value stands inside a double-quoted attribute value, so that no value can
// add attributes to the tag. Outside quotes only the tags that yield a fixed
// word are allowed. Every page holds its content in one main landmark and no
// header cell without text.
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

// Every page template of the site (.htm and .html, any letter case) and its text.
std::vector<std::pair<std::filesystem::path, std::string>> PaginasDelSitio() {
  std::vector<std::pair<std::filesystem::path, std::string>> paginas;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(YR_SOURCE_DIR) + "/site")) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!e.is_regular_file() || (ext != ".htm" && ext != ".html")) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    paginas.emplace_back(e.path(), s.str());
  }
  return paginas;
}

TEST(Plantillas, EveryPlaceholderInsideATagIsQuoted) {
  const auto paginas = PaginasDelSitio();
  for (const auto& [ruta, texto] : paginas)
    for (const std::string& m : FueraDeComillas(texto)) ADD_FAILURE() << ruta << ": " << m;
  EXPECT_GT(paginas.size(), 40u);
}

// What the accessibility checkers ask of every page of the site: its content
// in one main landmark, and no header cell without text (a column without a
// head has a plain cell in the header row).
std::vector<std::string> FaltasDePagina(const std::string& html) {
  std::vector<std::string> faltas;
  std::string minusculas = html;
  for (char& c : minusculas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (minusculas.find("<body") == std::string::npos) return faltas;  // a piece of a page
  const std::regex main("<main[\\s>]");
  const auto mains = std::distance(std::sregex_iterator(minusculas.begin(), minusculas.end(), main), std::sregex_iterator());
  if (mains != 1) faltas.push_back(std::to_string(mains) + " main elements");
  const std::size_t abre = minusculas.find("<main"), cierra = minusculas.find("</main>"),
                    cuerpo = minusculas.find("</body>");
  if (mains == 1 && (cierra == std::string::npos || cierra < abre)) faltas.push_back("main not closed");
  // Nothing but the page header outside main.
  if (mains == 1 && cierra != std::string::npos && cuerpo != std::string::npos) {
    const std::size_t dentro = minusculas.find('>', minusculas.find("<body")) + 1;
    const std::string fuera = minusculas.substr(dentro, abre - dentro) + minusculas.substr(cierra + 7, cuerpo - cierra - 7);
    const std::regex resto(R"(<#cabecera>|<script[\s\S]*?</script>|\s)");
    if (!std::regex_replace(fuera, resto, "").empty()) faltas.push_back("content outside main: " + fuera.substr(0, 60));
  }
  const std::regex vacia(R"(<th(\s[^>]*)?>(\s|&nbsp;|<br>)*</th>)");
  for (auto i = std::sregex_iterator(minusculas.begin(), minusculas.end(), vacia); i != std::sregex_iterator(); ++i)
    faltas.push_back("empty header cell " + i->str());
  return faltas;
}

TEST(Plantillas, PageCheckFindsWhatTheCheckersFlag) {
  const struct {
    std::string html;
    std::size_t faltas;
  } casos[] = {
      {"<body><main><p>x</p></main></body>", 0},
      {"<body>\n<#CABECERA>\n<main>x</main>\n<script>y</script>\n</body>", 0},
      {"<body><div class=\"caja\">x</div></body>", 1},
      {"<body><p>x</p><main>y</main></body>", 1},
      {"<body><main>x</main><main>y</main></body>", 1},
      {"<body><main><table><tr><th></th><th>A</th></tr></table></main></body>", 1},
      {"<body><main><table><tr><TH class=\"x\"> &nbsp; </TH><td></td></tr></table></main></body>", 1},
      {"<tr><td>a piece of a page</td></tr>", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(FaltasDePagina(c.html).size(), c.faltas) << c.html;
}

TEST(Plantillas, EveryPageHasOneMainAndNoEmptyHeaderCell) {
  const auto paginas = PaginasDelSitio();
  for (const auto& [ruta, texto] : paginas)
    for (const std::string& f : FaltasDePagina(texto)) ADD_FAILURE() << ruta << ": " << f;
  EXPECT_GT(paginas.size(), 40u);
}

}  // namespace
