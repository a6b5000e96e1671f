// A whole caller run in memory with keys from either side at any time, the carrier dropped at
// any time and any protocol result: the run ends with exit code 0, the board is as it was,
// the listing the archiver gets has no line over 80 characters, and nothing the run made is
// left behind.
#include "fuzz_support.h"
#include "support/fake_exec.h"

namespace tovran::fuzz {

int FuzzCallerRun(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const std::uint8_t transferResult = in.Byte();
  const std::uint16_t dropAt = in.Word();

  MemoryDoor md;
  testing::FixtureSet set = SmallBoard();
  if (flags & 0x01) set.config.autoQuit = "AUTOQUIT";
  if (flags & 0x02) set.config.archivers = {"Z,ZIP,zip -q", "A,ARJ,arj a"};
  if (flags & 0x04) set.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
  if (flags & 0x08) set.config.excluded = {"MORE"};
  // The caller's terminal: UTF-8 keys and screens, or asked (the fuzzed keys answer, or not).
  if (flags & 0x10)
    md.fake.Services().callerCharset = {(flags & 0x20) ? CallerCharset::kAuto
                                                       : CallerCharset::kUtf8};
  PutFixture(md.files, set);
  md.Snapshot();

  testing::FakeDosExec& exec = md.fake.exec;
  exec.exitCodeOf["sz"] = transferResult;
  exec.exitCodeOf["sx"] = transferResult == 0 ? 0 : 1;
  bool listingOk = true;
  exec.whileRunning = [&](const testing::ExecCall& call) {
    if (call.args.size() < 2) return;
    if (call.program.rfind("zip", 0) == 0 || call.program.rfind("arj", 0) == 0) {
      const std::string* listing = md.files.Get(call.args.back());
      if (!listing || !LinesWithin80(*listing)) listingOk = false;
      if (listing) md.files.Put(call.args[call.args.size() - 2], "ARC:" + *listing);
    }
  };
  if (dropAt != 0) md.fake.fossil.dropCarrierAtMs = md.fake.clock.nowMs + dropAt * 100LL;
  // Each key: a byte for who types it (top bit: the SysOp) and how long after the one before
  // (quarter seconds), then the key.
  std::int64_t delay = 0;
  while (!in.Empty()) {
    const std::uint8_t when = in.Byte();
    const char key = static_cast<char>(in.Byte());
    delay += (when & 0x7F) * 250;
    if (when & 0x80) {
      md.fake.keyboard.Type(std::string(1, key), delay);
    } else {
      md.fake.fossil.CallerTypes(std::string(1, key), delay);
    }
  }
  const int exitCode = md.Run();
  Check(exitCode == 0, "a caller run that did not end with exit code 0");
  Check(listingOk, "a listing line over 80 characters");
  Check(md.BoardUnchanged(), "a BBS file changed");
  for (const char* left : {"NEWFILES.TXT", "NEWFILES.ZIP", "NEWFILES.ARJ", "SWAP.$$$"}) {
    if (md.files.Get(left)) Broken(std::string("left behind: ") + left);
  }
  Check(md.files.OpenCount() == 0, "a file left open");
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzCallerRun)
