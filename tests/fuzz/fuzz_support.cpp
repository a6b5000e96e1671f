// The fuzz targets' shared board, door and checks.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "door/run_program.h"
#include "support/default_caller.h"

namespace tovran::fuzz {
namespace {

bool replayMode = false;

}  // namespace

void SetReplayMode(bool replay) {
  replayMode = replay;
}

void Broken(const std::string& what) {
  if (replayMode) throw RuleBroken(what);
  std::fprintf(stderr, "rule broken: %s\n", what.c_str());
  std::abort();
}

testing::FixtureSet SmallBoard() {
  using namespace testing;
  FixtureSet set;
  BbsFixture& bbs = set.bbs;
  bbs.dataDirectory = "RG\\DATA\\";
  bbs.users.push_back(JohnSmith());
  FixtureArea general{"General Files", "GENERAL", "S20", ""};
  general.files = std::vector<FixtureFile>{
      {"README.TXT", "Read this first", 5, 12, 3452},
      {"TOOLS.ZIP", "Handy tools", 12, 100, 3453, 0},
      {"OLD.ARJ", "An old one", 1, 80, 3000, -1, 0x02},
  };
  general.scanFlags = std::string("\x01", 1);
  FixtureArea more{"More Files", "MORE", "", ""};
  more.files = std::vector<FixtureFile>{{"GAME.ZIP", "A game", 0, 400, 3400}};
  more.scanFlags = std::string("\x00", 1);
  FixtureArea sysop{"SysOp Only", "SYSOP", "S255", ""};
  sysop.files = std::vector<FixtureFile>{{"SECRET.ZIP", "Keep out", 1, 8, 3452}};
  sysop.scanFlags = std::string("\x01", 1);
  bbs.areas = {general, more, sysop};
  bbs.extended.push_back({{"First extra line", "Second extra line", "", ""}});
  set.config.bbsPath = "RG\\";
  set.drop.portLine = "COM1";
  set.drop.firstName = "john";
  set.drop.lastName = "smith";
  return set;
}

void PutFixture(testing::MemoryFiles& files, const testing::FixtureSet& set) {
  using namespace testing;
  const BbsFixture& bbs = set.bbs;
  const std::string data = bbs.dataDirectory;
  files.Put(set.config.bbsPath + "renegade.dat", EncodeSystemRecord(bbs));
  if (set.sysopConfig && set.sysopConfig->bbsPath != set.config.bbsPath)
    files.Put(set.sysopConfig->bbsPath + "renegade.dat", EncodeSystemRecord(bbs));
  std::string users = EncodeUserRecord(bbs.record0);
  for (const auto& u : bbs.users) users += EncodeUserRecord(u);
  files.Put(data + "users.dat", users);
  std::string bases;
  for (const auto& a : bbs.areas) {
    bases += EncodeFileBaseRecord(a);
    if (a.files) {
      std::string dir;
      for (const auto& f : *a.files) dir += EncodeFileRecord(f);
      files.Put(data + a.fileName + ".DIR", dir);
    }
    if (a.scanFlags) files.Put(data + a.fileName + ".SCN", *a.scanFlags);
  }
  files.Put(data + "FBASES.dat", bases);
  if (bbs.writeExtended) {
    std::string ext;
    for (const auto& e : bbs.extended) ext += EncodeExtendedRecord(e);
    files.Put(data + "extended.dat", ext);
  }
  if (set.writeDoorConfig) files.Put("tovran.cfg", DoorCfgText(set.config));
  if (set.sysopConfig) files.Put("tovranno.cfg", SysOpCfgText(*set.sysopConfig));
  if (set.writeDropFile) {
    const DropFile& d = set.drop;
    files.Put(set.config.dropFilePath, CrLfLines({"1", "BBS NAME", "SYSOP", d.portLine, d.rateLine,
                                                  "0", d.firstName, d.lastName}));
  }
}

MemoryDoor::MemoryDoor(std::vector<std::string> args) {
  fake.Services().files = &files;
  door = std::make_unique<Door>(fake.Services(), std::move(args));
}

bool MemoryDoor::BoardUnchanged() const {
  for (const auto& [key, bytes] : before) {
    auto it = files.files.find(key);
    if (it == files.files.end() || it->second != bytes) return false;
  }
  return true;
}

int MemoryDoor::Run() {
  return RunProgram(*door);
}

bool LinesWithin80(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    std::size_t length = end == std::string_view::npos ? text.size() : end;
    if (length > 80) return false;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  }
  return true;
}

}  // namespace tovran::fuzz
