// Each BBS's recipe is stated once, in the README's "Recipes for the BBSes": every command
// line of the example folders and the manual pages that starts the door with a BBS's codes
// (%H, {srvPort}, "$1", ...) is one of the README's, and every README recipe asks the
// caller's terminal for its character set.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/file_bytes.h"

namespace tovran {
namespace {

using tovran::testing::ReadFileBytes;

const std::string kSource = TOVRAN_SOURCE_DIR;

// Blanks run together into one, none at the ends.
std::string Squeezed(const std::string& line) {
  std::istringstream words(line);
  std::string out;
  for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The text of a manual page as it reads: the escapes for "-", "\" and the fonts taken off.
std::string Unescaped(std::string text) {
  static const std::regex kFont(R"(\\f[BIRP])");
  text = std::regex_replace(text, kFont, "");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\e", "\\"}}) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The lines of a text, a line ending in "\" joined to the next as a shell reads it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string joined;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\\' &&
        (line.size() < 2 || line[line.size() - 2] != '\\')) {
      joined += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    lines.push_back(joined + line);
    joined.clear();
  }
  if (!joined.empty()) lines.push_back(joined);
  return lines;
}

// A line that starts the door with codes a BBS fills in.
bool IsRecipeLine(const std::string& line) {
  static const std::regex kDoor(R"((^|[\s/"])tovran($|[\s"]))");
  static const std::regex kCode(R"(%[A-Za-z#]|\{[A-Za-z]+\}|"\$[0-9]")");
  return std::regex_search(line, kDoor) && std::regex_search(line, kCode);
}

// The README's section of recipes.
std::string RecipeSection() {
  const std::string readme = ReadFileBytes(kSource + "/README.md");
  std::size_t begin = readme.find("\n## Recipes for the BBSes\n");
  EXPECT_NE(begin, std::string::npos) << "README.md has no \"Recipes for the BBSes\"";
  if (begin == std::string::npos) return "";
  std::size_t end = readme.find("\n## ", begin + 1);
  return readme.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The README recipes' code blocks (lines indented by four or more; a bullet's text is indented
// by two), one string each.
std::vector<std::string> RecipeBlocks() {
  std::vector<std::string> blocks;
  std::string block;
  for (const std::string& line : Lines(RecipeSection())) {
    bool code = line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos;
    if (code) {
      block += line + "\n";
    } else if (!line.empty() && !block.empty()) {
      blocks.push_back(block);
      block.clear();
    }
  }
  if (!block.empty()) blocks.push_back(block);
  return blocks;
}

std::set<std::string> ReadmeRecipes() {
  std::set<std::string> recipes;
  for (const std::string& block : RecipeBlocks()) {
    for (const std::string& line : Lines(block)) {
      if (IsRecipeLine(line)) recipes.insert(Squeezed(line));
    }
  }
  return recipes;
}

// The recipe lines of a text that are not the README's.
std::vector<std::string> Disagreeing(const std::string& text) {
  const std::set<std::string> recipes = ReadmeRecipes();
  std::vector<std::string> wrong;
  for (const std::string& line : Lines(text)) {
    if (IsRecipeLine(line) && recipes.count(Squeezed(line)) == 0) wrong.push_back(Squeezed(line));
  }
  return wrong;
}

TEST(DocsAgreement, ALineIsTakenForTheReadmesRecipeOnlyWhenItIsOne) {
  const struct {
    const char* text;
    bool agrees;
  } kCases[] = {
      // What the telnet example said before: the socket taken for telnet, no character set.
      {"    /usr/bin/env TOVRAN_COM1=fd:%H,telnet TOVRAN_DRIVE_C=/srv/bbs/c "
       "TOVRAN_LOG=/var/log/tovran/calls.log /usr/bin/tovran\n",
       false},
      {"/usr/bin/env TOVRAN_DRIVE_C=/srv/bbs /opt/tovran/tovran -D %f -N %# -H %H\n", false},
      {"  /usr/bin/env   TOVRAN_DRIVE_C=/srv/bbs TOVRAN_CHARSET=auto /opt/tovran/tovran "
       "-D %f -N %# -H %H\n",
       true},
      {"/usr/bin/env TOVRAN_DRIVE_C=/srv/bbs TOVRAN_CHARSET=auto /opt/tovran/tovran \\\n"
       "    -D %f -N %# -H %H\n",
       true},
      {"/usr/bin/env TOVRAN_DRIVE_C=/srv/bbs TOVRAN_CHARSET=auto /opt/tovran/tovran -D %f -N %# -H "
       "%H -T\n",
       false},
      // Lines that hand the door no BBS's codes are no recipe.
      {"cd /srv/bbs/doors/tovran && TOVRAN_DRIVE_C=/srv/bbs/c tovran -N 2 -H 5\n", true},
      {"a door folder holding tovran.cfg, given %f\n", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Disagreeing(c.text).empty(), c.agrees) << c.text;
  }
}

TEST(DocsAgreement, EveryReadmeRecipeAsksForTheCallersCharacterSet) {
  std::vector<std::string> blocks = RecipeBlocks();
  std::size_t recipes = 0;
  for (const std::string& block : blocks) {
    if (block.find("/opt/tovran/tovran") == std::string::npos) continue;
    ++recipes;
    EXPECT_TRUE(block.find("TOVRAN_CHARSET=auto") != std::string::npos ||
                block.find("TOVRAN_CHARSET: \"auto\"") != std::string::npos)
        << block;
  }
  // Synchronet's two, ENiGMA's two, Magicka's script, WWIV's three, and the two pipes behind socat.
  EXPECT_EQ(recipes, 9u);
}

TEST(DocsAgreement, TheExamplesAndTheManualPagesGiveTheReadmesRecipes) {
  std::vector<std::string> files = {"doc/tovran.1", "doc/bbsfixture.1", "doc/README.installed.md"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource + "/examples")) {
    if (entry.path().filename().string().rfind("README", 0) == 0) {
      files.push_back(std::filesystem::relative(entry.path(), kSource).string());
    }
  }
  for (const std::string& file : files) {
    std::string text = ReadFileBytes(kSource + "/" + file);
    if (file.size() > 2 && file.substr(file.size() - 2) == ".1") text = Unescaped(text);
    for (const std::string& line : Disagreeing(text)) {
      ADD_FAILURE() << file
                    << " gives a command line that is none of the README's recipes: " << line;
    }
  }
  // The telnet example does give one.
  std::string telnet = ReadFileBytes(kSource + "/examples/telnet/README");
  std::size_t given = 0;
  for (const std::string& line : Lines(telnet)) given += IsRecipeLine(line) ? 1 : 0;
  EXPECT_EQ(given, 1u);
}

}  // namespace
}  // namespace tovran
