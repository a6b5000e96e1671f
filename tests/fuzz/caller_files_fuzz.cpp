// The caller's identification files (the drop file, renegade.dat, users.dat) as a broken or
// hostile board may hold them, through a whole pass up to the first menu: the run ends with
// exit code 0 or through the I/O stop, and no file of the board is written.
#include "fuzz_support.h"

namespace tovran::fuzz {

int FuzzCallerFiles(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::string drop = in.Piece(1024);
  const std::string renegade = in.Bytes(9471 + 64);
  const std::string users = in.Rest();

  MemoryDoor md;
  testing::FixtureSet set = SmallBoard();
  // The drop file under each of the names that choose its layout.
  static const char* const kDropNames[] = {"DORINFO1.DEF", "DOOR32.SYS", "DOOR.SYS", "door32.sys"};
  set.config.dropFilePath = kDropNames[(flags >> 4) & 0x03];
  PutFixture(md.files, set);
  if (flags & 0x01) md.files.Put(set.config.dropFilePath, drop);
  if (flags & 0x02) {
    // The board's record with its first bytes (the data directory) taken from the input.
    std::string record = *md.files.Get("RG\\renegade.dat");
    if (flags & 0x08) {
      record = renegade;
    } else {
      record.replace(0, std::min(renegade.size(), record.size()),
                     renegade.substr(0, record.size()));
    }
    md.files.Put("RG\\renegade.dat", record);
  }
  if (flags & 0x04) {
    std::string file = *md.files.Get("RG\\DATA\\users.dat");
    // Record 0 stays; the input follows it, or stands in for record 1 and on.
    file.resize(1567);
    md.files.Put("RG\\DATA\\users.dat", file + users);
  }
  md.Snapshot();
  md.fake.fossil.CallerTypes("Q", 2000);
  md.fake.keyboard.Type("Q", 2000);
  const int exitCode = md.Run();
  Check(exitCode == 0 || (exitCode >= 2 && exitCode <= 255), "an exit code of its own");
  Check(md.BoardUnchanged(), "a BBS file changed");
  Check(md.files.written.empty() && md.files.created.empty(), "a file written before the menu");
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzCallerFiles)
