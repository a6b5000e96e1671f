// A readable description of a demo BBS: sections of "key = value" lines parsed into the
// fixture writer's records, and written out as the BBS files and the door's configuration.
//
//   # a comment; blank lines are ignored
//   [system]              renegade.dat (dataDirectory, acsVSl, acsVDsl, writeExtended)
//   [user]                one users.dat record per section, numbered from 1
//   [area]                one FBASES.dat record per section, with its .DIR and .SCN files
//   [file]                one .DIR record of the area above it
//   [extended]            one extended.dat record (line1 to line4)
//   [drop]                the drop file (portLine, rateLine, firstName, lastName)
//   [config]              tovran.cfg; archiver, protocol and excluded repeat
//   [sysop]               tovranno.cfg (written only when the section is present)
//
// A value is the text after "=" with blanks around it removed; put it in double quotes to
// keep blanks. Paths are where the door, started in the output directory, will look: a path
// without a drive is relative to the output directory unless it begins with "/" or "\" (then
// it is a host path from the root, as the door takes it); a path on drive C: is written below
// OUTPUT_DIR/C, which TOVRAN_DRIVE_C then maps.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "board/bbs_fixture.h"
#include "board/filesbbs_fixture.h"
#include "board/synchronet_fixture.h"

namespace tovran::testing {

// The BBS a description writes at the configured BBS path.
enum class FixtureBoard { kRenegade, kSynchronet, kFilesBbs };

struct FixtureSet {
  FixtureBoard board = FixtureBoard::kRenegade;
  BbsFixture bbs;
  SyncBoard sync;               // for kSynchronet
  std::vector<ListArea> lists;  // for kFilesBbs
  DropFile drop;
  DoorCfg config;
  std::optional<SysOpCfg> sysopConfig;
  bool writeDoorConfig = true;
  bool writeDropFile = true;
};

class FixtureTextError : public std::runtime_error {
 public:
  FixtureTextError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Parses a description; a key, section or value it does not know is a FixtureTextError.
FixtureSet ParseFixtureText(std::string_view text);

// Writes everything below outDir: tovran.cfg (and tovranno.cfg), the drop file, and at the
// configured BBS path renegade.dat with the data files in its data directory, or Synchronet's
// ctrl/ and data/ folders, or the FILES.BBS area folders.
void WriteFixtureSet(const FixtureSet& set, const std::string& outDir);

// The host path for a DOS path as the door, started in root with drive letters mapped to
// root/<letter>, resolves it; a rooted path without a drive stays the host path it names. A
// path with a ".." component is refused.
std::string HostPathUnder(const std::string& root, std::string_view dosPath);

// The drive letters a set's paths use (upper case, each once).
std::string DrivesUsed(const FixtureSet& set);

}  // namespace tovran::testing
