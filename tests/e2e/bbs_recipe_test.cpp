// The README's recipes, one per BBS, each run by a stand-in that hands the door its line the
// way that BBS does: a pseudo-terminal in cooked mode on the door's standard streams, a
// pass-through socket that carries no telnet, the caller's own telnet socket by its number, a
// TCP port or a UNIX socket the door connects back to. Every node runs at once on one
// tovran.cfg whose paths hold *N, each with the drop file its BBS writes in a folder of its
// own, and every caller takes the archive with the real rz.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/caller_walk.h"
#include "support/telnet_client.h"
#include "support/tools_on_path.h"

namespace tovran::testing {
namespace {

const std::string kArchive = "NEWFILES.RAW";
constexpr long kArchiveSize = 30'000;

// How the BBS hands the caller's line over.
enum class Handover {
  kTerminal,           // its pseudo-terminal, cooked, on the door's standard streams
  kPassThroughSocket,  // a socket of its own by number, telnet already taken off
  kTelnetSocket,       // the caller's socket by number, telnet and all
  kTcpConnectBack,     // a port on 127.0.0.1 the door connects to
  kUnixConnectBack,    // a UNIX socket the door connects to
};

enum class DropKind { kDoor32, kDoorSys };

struct Recipe {
  const char* bbs;
  Handover handover;
  DropKind drop;
  const char* dropName;  // as the BBS spells it
  // The door's command line as the recipe has it, with the BBS's codes filled in: DROP the
  // drop file's path, NODE the node number, FD the line's descriptor.
  std::vector<std::string> args;
};

// DOOR32.SYS, line by line: the line's kind (2 telnet), its handle, the rate, the BBS, the
// user's record number, real name and alias, security level, minutes left, emulation (1
// ANSI), node.
std::string Door32Sys(int handle, int node, const std::string& alias = "John Smith") {
  return "2\r\n" + std::to_string(handle) + "\r\n38400\r\nStand-in BBS\r\n1\r\nJohn Q. Smith\r\n" +
         alias + "\r\n50\r\n60\r\n1\r\n" + std::to_string(node) + "\r\n";
}

// DOOR.SYS's 52 lines: port, rate, data bits, node, DTE rate, four toggles, the user's name
// (line 10), and so on to the user's record number (line 26) and alias (line 36).
std::string DoorSys(int node) {
  std::vector<std::string> lines = {"COM1:",
                                    "38400",
                                    "8",
                                    std::to_string(node),
                                    "38400",
                                    "Y",
                                    "N",
                                    "Y",
                                    "Y",
                                    "John Smith",
                                    "Springfield, IL",
                                    "000-000-0000",
                                    "000-000-0000",
                                    "",
                                    "50",
                                    "57",
                                    "05/30/94",
                                    "3600",
                                    "60",
                                    "GR",
                                    "25",
                                    "N",
                                    "",
                                    "",
                                    "",
                                    "1",
                                    "Z",
                                    "3",
                                    "9",
                                    "0",
                                    "99999",
                                    "03/10/60",
                                    "",
                                    "",
                                    "SYSOP",
                                    "John Smith",
                                    "none",
                                    "Y",
                                    "N",
                                    "Y",
                                    "7",
                                    "0",
                                    "05/30/94",
                                    "00:00",
                                    "00:00",
                                    "32768",
                                    "0",
                                    "0",
                                    "0",
                                    "None.",
                                    "0",
                                    "0"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Filled(const std::string& arg, const std::string& drop, int node, int fd) {
  if (arg == "DROP") return drop;
  if (arg == "NODE") return std::to_string(node);
  if (arg == "FD") return std::to_string(fd);
  return arg;
}

// One node's call: the stand-in BBS's end of the line, the door on it and the caller.
struct NodeCall {
  // alias: the caller DOOR32.SYS names.
  NodeCall(const Recipe& recipe, int node, const std::string& dir,
           std::map<std::string, std::string> settings, const std::string& alias = "John Smith")
      : recipe(recipe), node(node), folder(dir + "/NODE" + std::to_string(node)) {
    std::filesystem::create_directories(folder);
    std::string drop = folder + "/" + recipe.dropName;
    int doorFd = -1;      // the descriptor the door gets its line on
    int standardFd = -1;  // the door's standard streams, when they are the line
    switch (recipe.handover) {
      case Handover::kTerminal:
        pty = std::make_unique<PtyPair>();
        terminal = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::tcgetattr(terminal, &found);
        standardFd = terminal;
        doorFd = 0;
        callerFd = pty->master();
        break;
      case Handover::kPassThroughSocket:
      case Handover::kTelnetSocket:
        tcp = std::make_unique<LoopbackConnection>();
        doorFd = tcp->server;
        callerFd = tcp->client;
        break;
      case Handover::kTcpConnectBack:
      case Handover::kUnixConnectBack:
        listener = std::make_unique<ConnectBackListener>(
            recipe.handover == Handover::kTcpConnectBack ? ConnectBackListener::Tcp()
                                                         : ConnectBackListener::Unix());
        settings["TOVRAN_COM1"] = listener->DoorSetting();
        break;
    }
    WriteFileBytes(
        drop, recipe.drop == DropKind::kDoor32 ? Door32Sys(doorFd, node, alias) : DoorSys(node));
    std::vector<std::string> args;
    for (const std::string& arg : recipe.args) args.push_back(Filled(arg, drop, node, doorFd));
    door = std::make_unique<DoorProcess>(TOVRAN_BINARY, dir, settings, args, standardFd);
    if (tcp) tcp->CloseServerEnd();
    if (listener) {
      connected = listener->Accept(10'000);
      callerFd = connected;
    }
    client = std::make_unique<TelnetClient>(callerFd, telnet());
    // A telnet client negotiates as it connects.
    if (telnet()) client->SendRaw(ClientTelnetRequests());
  }
  ~NodeCall() {
    if (connected >= 0) ::close(connected);
    if (terminal >= 0) ::close(terminal);
  }

  bool telnet() const { return recipe.handover == Handover::kTelnetSocket; }

  // Make, All files, All areas, the only archiver; at the protocol menu the archive is made.
  std::string AnswerUpToProtocolMenu() {
    std::string scan;
    EXPECT_TRUE(WalkToProtocolMenu(*client, scan)) << door->Log();
    return ReadFileBytes(Folder() + "/" + kArchive);
  }

  // Zmodem, rz on the caller's side; returns what rz wrote.
  std::string ReceiveWithRz() {
    client->Send("Z");
    std::string announced = client->ReadUntil("...\r\n\r\n\r\n");
    EXPECT_NE(announced.find("ready to Send "), std::string::npos) << announced;
    EXPECT_EQ(client->RunProgram({"rz", "-q"}, received.path()), 0) << door->Log();
    std::string result = client->ReadUntil("Transfer was Successful...");
    EXPECT_NE(result.find("Zmodem" + kSlot2 + " Transfer was Successful..."), std::string::npos)
        << result << door->Log();
    for (const auto& entry : std::filesystem::directory_iterator(received.path()))
      return ReadFileBytes(entry.path().string());
    return {};
  }

  // Q until the door has gone back to the BBS (a key typed as the door empties the line's
  // input may be lost, as on any line).
  std::optional<int> QuitToBbs() {
    client->ReadUntil("uit to BBS :");
    std::optional<int> code;
    for (int i = 0; i < 20 && !code; ++i) {
      client->Send("Q");
      code = door->WaitForExit(500);
    }
    return code;
  }

  std::string Folder() const { return folder; }

  const Recipe& recipe;
  int node;
  std::string folder;
  std::unique_ptr<PtyPair> pty;
  int terminal = -1;
  termios found{};
  std::unique_ptr<LoopbackConnection> tcp;
  std::unique_ptr<ConnectBackListener> listener;
  int connected = -1;
  int callerFd = -1;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<TelnetClient> client;
  TempDir received;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Each recipe of the README, with the command line it gives, codes filled in.
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes = {
      {"Synchronet, I/O method Socket",
       Handover::kPassThroughSocket,
       DropKind::kDoor32,
       "DOOR32.SYS",
       {"-D", "DROP", "-N", "NODE", "-H", "FD"}},
      {"Synchronet, I/O method Standard",
       Handover::kTerminal,
       DropKind::kDoor32,
       "DOOR32.SYS",
       {"-D", "DROP", "-N", "NODE", "-H", "0"}},
      {"ENiGMA, io stdio",
       Handover::kTerminal,
       DropKind::kDoorSys,
       "DOOR.SYS",
       {"-D", "DROP", "-N", "NODE", "-H", "0"}},
      {"ENiGMA, io socket",
       Handover::kTcpConnectBack,
       DropKind::kDoorSys,
       "DOOR.SYS",
       {"-D", "DROP", "-N", "NODE"}},
      {"Magicka, STDIO",
       Handover::kTerminal,
       DropKind::kDoor32,
       "door32.sys",
       {"-D", "DROP", "-N", "NODE", "-H", "0"}},
      {"Magicka, socket inheritance",
       Handover::kTelnetSocket,
       DropKind::kDoor32,
       "door32.sys",
       {"-D", "DROP", "-N", "NODE", "-H", "FD", "-T"}},
      {"WWIV, DOOR32 (Socket)",
       Handover::kTelnetSocket,
       DropKind::kDoor32,
       "door32.sys",
       {"-D", "DROP", "-N", "NODE", "-T"}},
      {"WWIV, Listen Socket Port",
       Handover::kTcpConnectBack,
       DropKind::kDoor32,
       "door32.sys",
       {"-D", "DROP", "-N", "NODE"}},
      {"WWIV, Listen UNIX Socket",
       Handover::kUnixConnectBack,
       DropKind::kDoor32,
       "door32.sys",
       {"-D", "DROP", "-N", "NODE"}},
  };
  return recipes;
}

struct Board {
  Board() {
    PutToolsOnPath();
    fixture.config.listingPath = "NODE*N\\NEWFILES.TXT";
    fixture.config.dropFilePath = "NODE*N\\DOOR32.SYS";
    fixture.config.archiveBase = "NODE*N\\NEWFILES";
    fixture.config.archivers = {"R,RAW,rawpack -s " + std::to_string(kArchiveSize)};
    fixture.config.protocols = {"Z,Zmodem,sz %F", "X,Xmodem,sx %F"};
    fixture.writeDropFile = false;
    WriteFixtureSet(fixture, dir.path());
    settings = DriveSettings(fixture, dir.path());
  }
  TempDir dir;
  FixtureSet fixture = CallerFixture();
  std::map<std::string, std::string> settings;
};

TEST(BbsRecipes, EveryRecipeAtOnceOnOneConfigurationWithItsArchiveTakenByRz) {
  Board board;
  std::vector<std::unique_ptr<NodeCall>> calls;
  for (std::size_t i = 0; i < Recipes().size(); ++i) {
    calls.push_back(std::make_unique<NodeCall>(Recipes()[i], static_cast<int>(i + 1),
                                               board.dir.path(), board.settings));
  }
  // Every door is up and waiting before any caller answers.
  for (auto& call : calls) ASSERT_GE(call->callerFd, 0) << call->recipe.bbs << call->door->Log();

  // The callers answer at once, each on his own line, as callers of a BBS do.
  std::vector<std::thread> callers;
  for (auto& call : calls) {
    callers.emplace_back([&call] {
      SCOPED_TRACE(call->recipe.bbs);
      std::string archive = call->AnswerUpToProtocolMenu();
      ASSERT_EQ(archive.size(), static_cast<std::size_t>(kArchiveSize));
      std::string got = call->ReceiveWithRz();
      EXPECT_EQ(got.size(), archive.size());
      EXPECT_TRUE(got == archive) << "the received archive differs from the door's";
    });
  }
  for (std::thread& caller : callers) caller.join();
  if (HasFailure()) return;
  for (auto& call : calls) {
    SCOPED_TRACE(call->recipe.bbs);
    std::optional<int> code = call->QuitToBbs();
    ASSERT_TRUE(code.has_value()) << call->door->Log();
    EXPECT_EQ(*code, 0) << call->door->Log();
    EXPECT_FALSE(std::filesystem::exists(call->Folder() + "/" + kArchive));
    call->client->ReadFor(50);
    if (call->telnet()) {
      EXPECT_EQ(call->client->commands(), DoorTelnetRequests() + DoorTelnetRefusals());
    }
    // The BBS's terminal comes back in the modes it was handed over in.
    if (call->terminal >= 0) {
      termios after{};
      ASSERT_EQ(::tcgetattr(call->terminal, &after), 0);
      EXPECT_TRUE(SameModes(after, call->found)) << "the terminal's modes were not given back";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(board.dir / "NEWFILES.TXT"));
}

// A BBS's terminal in cooked mode, used raw while the door runs: the caller's ^C and ^S are
// keys the door reads, not signals or flow control, and CR arrives as CR; then it is given
// back as found however the door ends.
TEST(BbsRecipes, TerminalIsRawForTheCallAndGivenBackOnEveryWayOut) {
  struct Case {
    const char* name;
    int signal;  // 0: the caller quits
    std::optional<int> exitCode;
  };
  for (const Case& c : {Case{"quit", 0, 0}, Case{"SIGTERM", SIGTERM, 0}, Case{"SIGHUP", SIGHUP, 0},
                        Case{"SIGUSR1", SIGUSR1, -1}}) {
    SCOPED_TRACE(c.name);
    Board board;
    NodeCall call(Recipes()[1], 1, board.dir.path(), board.settings);
    // While the door runs, the terminal is raw: no echo, no line editing, no signals, no
    // translation of CR or of the door's LF.
    std::string opening = ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt();
    EXPECT_EQ(call.client->ReadData(opening.size()), opening) << call.door->Log();
    termios during{};
    ASSERT_EQ(::tcgetattr(call.terminal, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // ^C, ^S and ^Z are not keys of the first menu: the door passes them over and answers M.
    call.client->Send("\x03\x13\x1a");
    call.client->Send("M");
    std::string toDate = Echo("Make Filelist\r\n") + AnsiDatePrompt();
    EXPECT_EQ(call.client->ReadData(toDate.size()), toDate) << call.door->Log();

    std::optional<int> code;
    if (c.signal == 0) {
      call.client->Send("Q");
      call.client->ReadUntil(AnsiMainPrompt());
      for (int i = 0; i < 20 && !code; ++i) {
        call.client->Send("Q");
        code = call.door->WaitForExit(500);
      }
    } else {
      call.door->Signal(c.signal);
      code = call.door->WaitForExit(5'000);
    }
    ASSERT_TRUE(code.has_value()) << call.door->Log();
    EXPECT_EQ(*code, *c.exitCode) << call.door->Log();
    termios after{};
    ASSERT_EQ(::tcgetattr(call.terminal, &after), 0);
    EXPECT_TRUE(SameModes(after, call.found)) << "the terminal's modes were not given back";
    EXPECT_NE(call.found.c_lflag & ICANON, 0u) << "the stand-in's terminal was not cooked";
  }
}

// An I/O stop after the line is open (a caller users.dat does not know) gives it back too.
TEST(BbsRecipes, TerminalIsGivenBackOnAnIoStop) {
  Board board;
  NodeCall call(Recipes()[1], 1, board.dir.path(), board.settings, "Nobody Here");
  std::optional<int> code = call.door->WaitForExit(5'000);
  ASSERT_TRUE(code.has_value()) << call.door->Log();
  EXPECT_EQ(*code, 100) << call.door->Log();
  EXPECT_NE(call.door->Log().find("NOBODY HERE is not in users.dat"), std::string::npos)
      << call.door->Log();
  termios after{};
  ASSERT_EQ(::tcgetattr(call.terminal, &after), 0);
  EXPECT_TRUE(SameModes(after, call.found)) << "the terminal's modes were not given back";
}

}  // namespace
}  // namespace tovran::testing
