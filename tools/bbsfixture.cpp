// bbsfixture: writes a small BBS (its data files, the drop file and the door's configuration)
// from a readable description, for a SysOp trying the door out and for the tests.
//
//   bbsfixture DESCRIPTION.txt OUTPUT_DIR
//   bbsfixture --help
//
// Exit codes: 0 written (or the help shown), 1 the description or the output could not be
// handled, 2 usage.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "board/fixture_text.h"

namespace {

namespace fs = std::filesystem;
using tovran::testing::FixtureSet;

constexpr const char* kUsage =
    "usage: bbsfixture DESCRIPTION.txt OUTPUT_DIR\n"
    "Writes the BBS that DESCRIPTION.txt describes below OUTPUT_DIR and names the\n"
    "TOVRAN_DRIVE_<L> settings that map its drive letters there.\n"
    "Exit codes: 0 written, 1 an error (nothing is written when the description has a\n"
    "fault), 2 usage. The description's sections and keys: man bbsfixture.\n";

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The folders the door writes its listing and archive into must be there before it runs.
void MakeOutputFolders(const FixtureSet& set, const std::string& outDir) {
  auto parentOf = [&outDir](const std::string& dosPath) {
    if (dosPath.empty() || dosPath.front() == ' ') return;
    fs::path host = tovran::testing::HostPathUnder(outDir, dosPath);
    if (host.has_parent_path()) fs::create_directories(host.parent_path());
  };
  parentOf(set.config.listingPath);
  parentOf(set.config.archiveBase);
  if (set.sysopConfig) {
    parentOf(set.sysopConfig->listingPath);
    parentOf(set.sysopConfig->archiveBase);
  }
  for (char letter : tovran::testing::DrivesUsed(set)) {
    fs::create_directories(fs::path(outDir) / std::string(1, letter));
  }
}

// A value as a POSIX shell takes it: quoted only when it holds more than plain path characters.
std::string ShellWord(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':';
    if (!ok) plain = false;
  }
  if (plain) return text;
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted.push_back(c);
  }
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3 || std::string_view(argv[1]).empty() || std::string_view(argv[2]).empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string descriptionPath = argv[1];
  std::string text;
  if (!ReadWholeFile(descriptionPath, text)) {
    std::fprintf(stderr, "bbsfixture: cannot read %s\n", descriptionPath.c_str());
    return 1;
  }

  FixtureSet set;
  try {
    set = tovran::testing::ParseFixtureText(text);
  } catch (const tovran::testing::FixtureTextError& e) {
    // e.what() begins with "line N: ", so the message reads like a compiler's.
    std::fprintf(stderr, "bbsfixture: %s: %s\n", descriptionPath.c_str(), e.what());
    return 1;
  }

  std::string outDir;
  try {
    fs::create_directories(argv[2]);
    outDir = fs::canonical(argv[2]).string();
    tovran::testing::WriteFixtureSet(set, outDir);
    MakeOutputFolders(set, outDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bbsfixture: cannot write the BBS below %s: %s\n", argv[2], e.what());
    return 1;
  }

  std::ostringstream report;
  report << "Wrote the BBS below " << outDir << ".\n";
  std::string drives = tovran::testing::DrivesUsed(set);
  if (drives.empty()) {
    report << "Its paths use no drive letters; start the door in " << outDir
           << " without TOVRAN_DRIVE_ settings.\n";
  } else {
    report << "Start the door in " << outDir << " with these settings:\n";
    for (char letter : drives) {
      report << "TOVRAN_DRIVE_" << letter << "="
             << ShellWord((fs::path(outDir) / std::string(1, letter)).string()) << "\n";
    }
  }
  std::fputs(report.str().c_str(), stdout);
  return 0;
}
