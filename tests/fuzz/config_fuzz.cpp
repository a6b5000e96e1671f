// tovran.cfg and tovranno.cfg as anybody might write them, then the protocol commands with their
// "%P" and "%F" put in: every field stays within its capacity and nothing runs away.
#include "config/door_config.h"
#include "config/sysop_config.h"
#include "fuzz_support.h"
#include "terminal/output.h"
#include "transfer/send_archive.h"

namespace tovran::fuzz {

int FuzzConfigFiles(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t port = in.Byte() % 10;
  const std::string cfg = in.Piece(1 << 16);
  const std::string sysopCfg = in.Piece(1 << 16);
  const std::string dateParameter = in.Piece(40);
  {
    MemoryDoor md;
    Door& door = *md.door;
    md.files.Put("tovran.cfg", cfg);
    door.state.ComPort = port;
    try {
      LoadConfig(door);
      MapColorSlots(door);
      UpperCaseExtensions(door);
    } catch (const IoStop&) {
      Broken("tovran.cfg is there and readable");
    }
    const DoorConfig& c = door.config;
    const int protocols = std::min<int>(c.ProtocolCount, kMaxProtocols);
    const int archivers = std::min<int>(c.ArchiverCount, kMaxArchivers);
    for (int choice = 0; choice <= archivers; ++choice) {
      door.state.ArchiverChoice = static_cast<std::uint8_t>(choice);
      for (int j = 1; j <= protocols; ++j) {
        CountedString<80> command = c.Protocols[j].Command;
        ExpandPlaceholders(door, command);
        Check(command.size() <= 80, "an expanded command within 80 characters");
      }
    }
    Check(md.files.written.empty() && md.files.created.empty(),
          "reading the configuration writes nothing");
  }
  {
    MemoryDoor md({"/S", dateParameter});
    Door& door = *md.door;
    md.files.Put("tovranno.cfg", sysopCfg);
    door.state.SysOpMode = true;
    door.state.SysOpDateText = dateParameter.substr(0, 20);
    try {
      ParseSysOpDate(door);
      LoadConfig(door);
      LoadSysOpConfig(door);
    } catch (const IoStop&) {
      Broken("tovranno.cfg is there and readable");
    }
    const DoorState& s = door.state;
    if (s.CompressListing) {
      Check(door.config.ArchiverCount == 1 && s.ArchiverChoice == 1,
            "one archiver when compressing");
      Check(!door.config.ArchiveBase.empty(), "an archive named when compressing");
    }
    Check(md.files.written.empty() && md.files.created.empty(),
          "reading the configuration writes nothing");
  }
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzConfigFiles)
