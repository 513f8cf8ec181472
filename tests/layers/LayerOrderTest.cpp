// The layer order of src/, as the README's table states it: every `#include "..."` of every
// source and header, header-only ones included, must land in the including file's own folder or
// in a folder its row names (or one those stand on); SDL's headers only in platform/sdl. The
// table is read from the README itself, so the check and the document cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t\r") + 1);
  return s;
}

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ','))
    if (std::string t = Trim(part); !t.empty()) out.push_back(t);
  return out;
}

// Folder -> the folders it may include from (itself and everything below it).
using Layers = std::map<std::string, std::set<std::string>>;
// Folder -> the folders its row of the table names (the layers it is built on directly).
using Rows = std::map<std::string, std::set<std::string>>;

// Reads the table that follows the line "layer (top first)   built on": a row is the folder
// names, two spaces or more, then what they are built on. Names that are no folder of the table
// (the standard library, SDL2) are no part of the order.
Layers ParseLayerTable(const std::string& readme, std::string* error, Rows* rows = nullptr) {
  std::stringstream in(readme);
  std::string line;
  bool inTable = false;
  std::map<std::string, std::vector<std::string>> builtOn;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (!inTable) {
      inTable = t.rfind("layer (top first)", 0) == 0;
      continue;
    }
    if (t.empty() || t.rfind("```", 0) == 0) break;
    static const std::regex row(R"(^(.*?\S)\s{2,}(\S.*)$)");
    std::smatch m;
    if (!std::regex_match(t, m, row)) {
      *error = "a row of the layer table reads '" + t + "'";
      return {};
    }
    for (const std::string& folder : SplitList(m[1])) builtOn[folder] = SplitList(m[2]);
  }
  if (builtOn.empty()) {
    *error = "no layer table (a line 'layer (top first) ...' and its rows) in the README";
    return {};
  }
  if (rows)
    for (const auto& [folder, below] : builtOn)
      for (const std::string& b : below)
        if (builtOn.count(b)) (*rows)[folder].insert(b);
  Layers layers;
  for (const auto& [folder, _] : builtOn) {
    std::set<std::string>& reach = layers[folder];
    std::vector<std::string> todo{folder};
    while (!todo.empty()) {
      std::string f = todo.back();
      todo.pop_back();
      if (!builtOn.count(f) || !reach.insert(f).second) continue;
      for (const std::string& below : builtOn.at(f)) todo.push_back(below);
    }
  }
  return layers;
}

// The folder of the table a path under src/ belongs to: the longest folder that prefixes it.
std::string FolderOf(const Layers& layers, const std::string& path) {
  std::string best;
  for (const auto& [folder, _] : layers)
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

struct SourceFile {
  std::string path;  // relative to src/, with '/'
  std::string text;
};

// Every include that runs against the order, one line each; empty when the order holds.
std::vector<std::string> Violations(const Layers& layers, const std::vector<SourceFile>& files) {
  std::set<std::string> known;
  for (const SourceFile& f : files) known.insert(f.path);
  std::vector<std::string> out;
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  for (const SourceFile& f : files) {
    const std::string from = FolderOf(layers, f.path);
    if (from.empty()) {
      out.push_back(f.path + ": its folder is not in the README's layer table");
      continue;
    }
    std::stringstream in(f.text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string where = f.path + ":" + std::to_string(number) + ": ";
      std::smatch m;
      if (std::regex_search(line, m, angled)) {
        const std::string header = m[1];
        if (header.rfind("SDL", 0) == 0 && from != "platform/sdl")
          out.push_back(where + "<" + header + "> from " + from + ": only platform/sdl includes SDL");
        continue;
      }
      if (!std::regex_search(line, m, quoted)) continue;
      std::string target = m[1];
      if (!known.count(target)) {
        // Relative to the including file, as the compiler looks first.
        const std::string relative =
            fs::path(fs::path(f.path).parent_path() / target).lexically_normal().generic_string();
        if (!known.count(relative)) {
          out.push_back(where + "\"" + target + "\" names no file of src/");
          continue;
        }
        target = relative;
      }
      const std::string to = FolderOf(layers, target);
      if (to.empty()) {
        out.push_back(where + "\"" + m[1].str() + "\" lies in a folder the README's layer table does not name");
      } else if (!layers.at(from).count(to)) {
        std::string allowed;
        for (const std::string& a : layers.at(from)) allowed += (allowed.empty() ? "" : ", ") + a;
        out.push_back(where + "\"" + m[1].str() + "\": " + from + " includes from " + to +
                      ", which is not below it (it may include from: " + allowed + ")");
      }
    }
  }
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const fs::path kRoot = fs::path(TILE_TEST_DIR).parent_path();

TEST(LayerOrderTest, EveryIncludeOfSrcFollowsTheReadmesTable) {
  std::string error;
  const Layers layers = ParseLayerTable(ReadFile(kRoot / "README.md"), &error);
  ASSERT_FALSE(layers.empty()) << error;
  std::vector<SourceFile> files;
  for (const auto& e : fs::recursive_directory_iterator(kRoot / "src")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    files.push_back({fs::relative(e.path(), kRoot / "src").generic_string(), ReadFile(e.path())});
  }
  ASSERT_GT(files.size(), 100u) << "the sources were not found under " << kRoot / "src";
  std::string report;
  for (const std::string& v : Violations(layers, files)) report += "\n  " + v;
  EXPECT_TRUE(report.empty()) << "includes against the README's layer table (src/...):" << report;
}

// The libraries' links in CMakeLists.txt (`tile_library(name folder deps...)`) are the rows of
// the table: each library links exactly the folders its row names, so that what compiles (each
// library sees only its own headers and those of what it links) is what the README says.
TEST(LayerOrderTest, EachLibraryLinksTheLayersItsRowNames) {
  std::string error;
  Rows rows;
  ASSERT_FALSE(ParseLayerTable(ReadFile(kRoot / "README.md"), &error, &rows).empty()) << error;
  const std::string cmake = ReadFile(kRoot / "CMakeLists.txt");
  static const std::regex call(R"(tile_library\((\w+)\s+([\w/]+)([^)]*)\))");
  std::map<std::string, std::string> folderOf;
  std::vector<std::pair<std::string, std::vector<std::string>>> libs;
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), call); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1] == "name") continue;  // the function's own definition
    folderOf[m[1]] = m[2];
    std::vector<std::string> deps;
    std::stringstream in(m[3].str());
    for (std::string d; in >> d;) deps.push_back(d);
    libs.emplace_back(m[1], deps);
  }
  ASSERT_GE(libs.size(), 10u) << "the tile_library calls were not found";
  std::set<std::string> seen;
  for (const auto& [lib, deps] : libs) {
    const std::string folder = folderOf.at(lib);
    seen.insert(folder);
    std::set<std::string> linked;
    for (const std::string& d : deps)
      if (folderOf.count(d)) linked.insert(folderOf.at(d));
    EXPECT_EQ(linked, rows[folder]) << lib << " (src/" << folder << ") links other layers than its row names";
  }
  for (const auto& [folder, _] : rows) EXPECT_TRUE(seen.count(folder)) << folder << " has a row but no library";
}

// The checker on a table and files of its own: it must see what runs up, sideways, out of the
// table and through a relative path, and let the rest pass.
TEST(LayerOrderTest, CheckerFindsUpwardSidewaysAndRelativeIncludes) {
  const std::string readme =
      "text\n```\nlayer (top first)   built on\ncore                board, battle\n"
      "board, battle       platform\nplatform/sdl        platform, SDL2\nplatform            the standard library\n```\n";
  std::string error;
  const Layers layers = ParseLayerTable(readme, &error);
  ASSERT_EQ(layers.size(), 5u) << error;
  EXPECT_EQ(layers.at("core"), (std::set<std::string>{"core", "board", "battle", "platform"}));

  const std::vector<SourceFile> files = {
      {"core/Manager.cpp", "#include \"board/Deal.h\"\n#include \"platform/Node.h\"\n#include <vector>\n"},
      {"board/Deal.h", "#pragma once\n#include \"platform/Node.h\"\n  #  include \"core/Manager.h\"\n"},
      {"board/Deal.cpp", "#include \"Deal.h\"\n#include \"../battle/Unit.h\"\n"},
      {"battle/Unit.h", "#include <SDL.h>\n"},
      {"core/Manager.h", ""},
      {"platform/Node.h", "#include \"platform/sdl/Window.h\"\n"},
      {"platform/sdl/Window.h", "#include <SDL.h>\n#include \"platform/Node.h\"\n"},
      {"tools/Extra.h", ""},
      {"core/Gone.cpp", "#include \"core/Missing.h\"\n"},
  };
  const std::vector<std::string> found = Violations(layers, files);
  auto has = [&](const std::string& part) {
    return std::any_of(found.begin(), found.end(), [&](const std::string& v) { return v.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("board/Deal.h:3: \"core/Manager.h\": board includes from core")) << "upward, header-only";
  EXPECT_TRUE(has("board/Deal.cpp:2: \"../battle/Unit.h\": board includes from battle")) << "sideways, relative";
  EXPECT_TRUE(has("battle/Unit.h:1: <SDL.h> from battle")) << "SDL outside platform/sdl";
  EXPECT_TRUE(has("platform/Node.h:1: \"platform/sdl/Window.h\": platform includes from platform/sdl"));
  EXPECT_TRUE(has("tools/Extra.h: its folder is not in the README's layer table"));
  EXPECT_TRUE(has("core/Gone.cpp:1: \"core/Missing.h\" names no file"));
  EXPECT_EQ(found.size(), 6u) << "nothing else: same-folder, downward and standard includes pass";
}

}  // namespace
