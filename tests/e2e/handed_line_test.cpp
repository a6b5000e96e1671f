// The built door started as a BBS that uses a door kit's command line starts it: two nodes at
// once on one tovran.cfg whose paths hold *N, each node with its DOOR32.SYS in a folder of its
// own, the caller's socket handed over by -H or by the drop file's handle, raw or (with -T)
// telnet whatever the drop file says of its line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/caller_walk.h"
#include "support/telnet_client.h"
#include "support/tools_on_path.h"

namespace tovran::testing {
namespace {

// DOOR32.SYS for JOHN SMITH: a telnet line (kind 2) on handle, and the node.
std::string Door32(int handle, int node) {
  return "2\r\n" + std::to_string(handle) +
         "\r\n38400\r\nStand-in BBS 1.0\r\n1\r\nJohn Smith\r\n\r\n" + "100\r\n60\r\n1\r\n" +
         std::to_string(node) + "\r\n";
}

struct NodeCall {
  // writeDropFile is given the descriptor of the door's end of the line before the door
  // starts; "FD" in args stands for it too.
  NodeCall(const std::string& dir, const std::map<std::string, std::string>& settings,
           const std::vector<std::string>& args, bool telnet,
           const std::function<void(int fd)>& writeDropFile)
      : client(tcp.client), telnet(telnet) {
    writeDropFile(tcp.server);
    if (telnet) client.SendRaw(ClientTelnetRequests());
    std::vector<std::string> withLine;
    for (const std::string& arg : args) withLine.push_back(arg == "FD" ? Fd() : arg);
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir, settings, withLine);
    tcp.CloseServerEnd();
  }
  std::string Fd() const { return std::to_string(tcp.server); }

  // Make, All files, All areas, the only archiver: the protocol menu then waits.
  void AnswerUpToProtocolMenu() {
    std::string scan;
    EXPECT_TRUE(WalkToProtocolMenu(client, scan)) << door->Log();
  }

  // Zmodem at the protocol menu; the real rz takes the archive into dir, straight on the
  // socket for a raw line, through the caller's telnet layer for a telnet one. Returns rz's
  // exit code once the door has said how the transfer went.
  int ReceiveWithRz(const std::string& dir) {
    client.Send("Z");
    std::string announced = client.ReadUntil("...\r\n\r\n\r\n");
    EXPECT_NE(announced.find("ready to Send "), std::string::npos) << announced;
    int code = telnet ? client.RunProgram({"rz", "-q"}, dir) : RunOnSocket({"rz", "-q"}, dir);
    std::string result = client.ReadUntil("Transfer was Successful...");
    EXPECT_NE(result.find("Transfer was Successful..."), std::string::npos) << door->Log();
    return code;
  }

  // Q after the transfer: back to the BBS. The door empties the line's input right after the
  // prompt, so a key typed at once may be lost: the caller types it again.
  std::optional<int> QuitToBbs() {
    client.ReadUntil("uit to BBS :");
    std::optional<int> code;
    for (int i = 0; i < 20 && !code; ++i) {
      client.Send("Q");
      code = door->WaitForExit(500);
    }
    return code;
  }

  // argv in dir with the caller's end of the socket as its standard input and output.
  int RunOnSocket(const std::vector<std::string>& argv, const std::string& dir) {
    std::vector<std::string> copy(argv);
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(tcp.client, 0);
      ::dup2(tcp.client, 1);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  LoopbackConnection tcp;
  TelnetClient client;
  bool telnet;
  std::unique_ptr<DoorProcess> door;
};

TEST(HandedLine, TwoNodesAtOnceOnOneConfigurationEachInItsOwnFolder) {
  PutToolsOnPath();
  TempDir dir;
  FixtureSet fixture = CallerFixture();
  fixture.config.listingPath = "NODE*N\\NEWFILES.TXT";
  fixture.config.dropFilePath = "NODE*N\\DOOR32.SYS";
  fixture.config.archiveBase = "NODE*N\\NEWFILES";
  fixture.config.archivers = {"R,RAW,rawpack -s 5000"};
  fixture.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
  fixture.writeDropFile = false;
  WriteFixtureSet(fixture, dir.path());
  std::filesystem::create_directories(dir / "NODE1");
  std::filesystem::create_directories(dir / "NODE2");
  const std::map<std::string, std::string> settings = DriveSettings(fixture, dir.path());

  // Node 1: -D names its drop file and -H its raw socket; the handle the drop file gives is
  // no descriptor of the door's, so only -H can have made the line.
  NodeCall node1(dir.path(), settings, {"-D" + dir / "NODE1/DOOR32.SYS", "-N", "1", "-H", "FD"},
                 false, [&dir](int) { WriteFileBytes(dir / "NODE1/DOOR32.SYS", Door32(900, 1)); });
  // Node 2: line 5 of tovran.cfg with -N finds its drop file, whose handle is the line; -T
  // says the socket carries telnet.
  auto node2 = std::make_unique<NodeCall>(
      dir.path(), settings, std::vector<std::string>{"-N", "2", "-T"}, true,
      [&dir](int fd) { WriteFileBytes(dir / "NODE2/DOOR32.SYS", Door32(fd, 2)); });

  node1.AnswerUpToProtocolMenu();
  node2->AnswerUpToProtocolMenu();
  if (HasFailure()) return;
  // Both doors wait at their protocol menus, each with its listing and archive in its folder.
  for (const char* node : {"NODE1", "NODE2"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(node) + "/NEWFILES.TXT"))) << node;
    EXPECT_EQ(ReadFileBytes(dir / (std::string(node) + "/NEWFILES.RAW")).size(), 5000u) << node;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "NEWFILES.TXT"));

  // Each caller takes his archive with the real rz: sz gets the handed-over line as its
  // standard streams, or a line relayed through the telnet layer.
  for (NodeCall* call : {&node1, node2.get()}) {
    const std::string node = call == &node1 ? "NODE1" : "NODE2";
    SCOPED_TRACE(node);
    TempDir received;
    const std::string archive = ReadFileBytes(dir / (node + "/NEWFILES.RAW"));
    // Bytes of 255 cross a raw line as they are and a telnet line doubled.
    EXPECT_GT(std::count(archive.begin(), archive.end(), '\xff'), 10);
    EXPECT_EQ(call->ReceiveWithRz(received.path()), 0) << call->door->Log();
    EXPECT_TRUE(ReadFileBytes(received / "NEWFILES.RAW") == archive)
        << "the received archive differs from the door's";
    std::optional<int> code = call->QuitToBbs();
    ASSERT_TRUE(code.has_value()) << call->door->Log();
    EXPECT_EQ(*code, 0) << call->door->Log();
    call->client.ReadFor(100);
  }
  for (const char* node : {"NODE1", "NODE2"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(node) + "/NEWFILES.TXT"))) << node;
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(node) + "/NEWFILES.RAW"))) << node;
  }
  // Raw without -T, though the drop file calls its line telnet; telnet with -T.
  EXPECT_EQ(node1.client.commands(), "");
  EXPECT_EQ(node2->client.commands(), DoorTelnetRequests() + DoorTelnetRefusals());
}

}  // namespace
}  // namespace tovran::testing
