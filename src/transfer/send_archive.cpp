// The transfer step: the protocol menu, the protocol program run on the caller's line, and
// the prompts after a successful or a failed transfer.
#include "transfer/send_archive.h"

#include <algorithm>
#include <string>

#include "config/door_config.h"
#include "platform/dos_exec.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/caller_line.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/status_bar.h"
#include "transfer/child_runner.h"
#include "transfer/menu_choice.h"
#include "util/ascii.h"
#include "util/text.h"

namespace tovran {
namespace {

int ProtocolCount(const Door& door) {
  return std::min<int>(door.config.ProtocolCount, kMaxProtocols);
}

const ProtocolEntry& ChosenProtocol(const Door& door) {
  int choice = door.state.ProtocolChoice;
  // Entry 0 is never filled, so a transfer without a protocol has an empty name.
  return door.config.Protocols[choice >= 1 && choice <= kMaxProtocols ? choice : 0];
}

void Pause(Door& door, int milliseconds) {
  door.platform.clock->Pause(milliseconds);
}

void ClearLineIfCarrier(Door& door) {
  if (ComCarrier(door.serial)) ClearLine(door);
}

// The protocol menu's wait: true with ProtocolChoice set, or false when the caller quit.
bool ChooseProtocol(Door& door) {
  DoorState& s = door.state;
  const int count = ProtocolCount(door);
  int chosen = 0;
  do {
    chosen = ReadMenuChoice(door, door.config.Protocols, count);
    // With no protocol configured Enter has nothing to take and is ignored.
  } while (chosen == 0 && count == 0 && s.LastKey == kEnter);
  s.ProtocolChoice = static_cast<std::uint8_t>(chosen != 0 ? chosen : count);
  return s.LastKey != 'Q' && s.LastKey != kEsc;
}

// An empty line, the protocol's name and how its transfer went, and an empty line again.
void WriteTransferOutcome(Door& door, std::string_view outcome) {
  WriteLine(door, "");
  SelectColor(door, ColorRole::kValue);
  WriteText(door, ChosenProtocol(door).Name);
  SelectColor(door, ColorRole::kMessage);
  WriteLine(door, outcome);
  WriteLine(door, "");
}

[[noreturn]] void ShowSuccess(Door& door) {
  ClearLineIfCarrier(door);
  Pause(door, 500);
  ClearLineIfCarrier(door);
  WriteLine(door, "");
  WriteTransferOutcome(door, " Transfer was Successful...");
  WriteLine(door, "");
  if (door.state.AutoQuit) {
    Pause(door, 1500);
    DeleteListingAndArchive(door);
    ReturnToBbs(door);
  }
  WriteHotKeyPrompt(door, "({R})erun TOVRAN, [{Q}]uit to BBS :");
  ClearLineIfCarrier(door);
  WaitForKey(door, "RQ\x1b\r");
  RerunOrQuit(door, door.state.LastKey == 'R', PassMade::kListingAndArchive);
}

// Returns when the caller asked to try again.
void ShowFailure(Door& door) {
  ClearLineIfCarrier(door);
  Pause(door, 500);
  WriteTransferOutcome(door, " Transfer Failed...");
  WriteHotKeyPrompt(door, "({R})erun TOVRAN, Re[{T}]ry Transfer of ");
  SelectColor(door, ColorRole::kValue);
  WriteText(door, ArchiveDisplayName(door));
  WriteHotKeyPrompt(door, ", ({Q})uit to BBS :");
  WaitForKey(door, "\rRQT\x1b");
  const char key = door.state.LastKey;
  // Enter and T retry.
  if (key == 'R' || key == 'Q' || key == kEsc)
    RerunOrQuit(door, key == 'R', PassMade::kListingAndArchive);
}

// One attempt: returns when the caller asked for a retry.
void SendAttempt(Door& door) {
  DoorState& s = door.state;
  ClearLineIfCarrier(door);
  WriteLine(door, "");
  const int count = ProtocolCount(door);
  for (int j = 1; j <= count; ++j) {
    CountedString<80> command = door.config.Protocols[j].Command;
    ExpandPlaceholders(door, command);
    door.config.Protocols[j].Command = command.View();
  }

  if (count == 1) {
    s.ProtocolChoice = 1;
  } else {
    // With no protocol configured the caller gets the menu's prompt over an empty list, and
    // only Q or Esc lead on, as at the archiver menu: nothing could send the archive.
    ShowProtocolMenu(door);
    ShowProtocolPrompt(door);
    RestartKeyTimer(door);
    if (!ChooseProtocol(door)) {
      EchoChoice(door, ColorRole::kHotKey, "Quit", true);
      Pause(door, 300);
      DeleteListingAndArchive(door);
      throw NewPass{};
    }
    SelectColor(door, ColorRole::kValue);
    WriteLine(door, ChosenProtocol(door).Name);
    Pause(door, 300);
  }

  // A caller who hung up meanwhile is not sent anything: the run ends as at a prompt.
  if (s.Remote && !ComCarrier(door.serial)) CloseDown(door, "carrier lost");
  SplitProtocolCommand(door);
  door.platform.screen->ClearWindow();
  RunChild(door, s.ProgramText, s.ArgumentText, ChildStdio::kCallerLine, {ArchivePath(door)});
  s.TransferResult = static_cast<std::uint8_t>(
      door.platform.exec ? door.platform.exec->LastExitCode() : kNotStartedExitCode);
  LogEvent(door, "protocol " + ChosenProtocol(door).Name.Str() + ": " + ChildOutcome(door));

  ClearLineIfCarrier(door);
  ShowStatusBar(door);
  WriteLine(door, "");
  if (s.TransferResult == 0) ShowSuccess(door);
  ShowFailure(door);
}

}  // namespace

void ExpandPlaceholders(Door& door, CountedString<80>& command) {
  const std::string port = IntToText(door.state.ComPort);
  const std::string archive = ArchivePath(door);
  std::string text = command.Str();
  auto cut = [&text] {
    if (text.size() > CountedString<80>::kCapacity) text.resize(CountedString<80>::kCapacity);
  };
  // Where the next "%F" is looked for: past the archive path put in last, so that a path that
  // itself holds "%F" cannot make the replacing go on for ever.
  std::ptrdiff_t fFrom = 0;
  for (;;) {
    std::size_t p = text.find("%P");
    if (p != std::string::npos) {
      text.replace(p, 2, port);
      cut();
      if (static_cast<std::ptrdiff_t>(p) < fFrom)
        fFrom += static_cast<std::ptrdiff_t>(port.size()) - 2;
    }
    std::size_t f = text.find("%F", static_cast<std::size_t>(fFrom));
    if (f == std::string::npos) break;
    text.replace(f, 2, archive);
    cut();
    fFrom = static_cast<std::ptrdiff_t>(f + archive.size());
  }
  command = text;
}

void ShowProtocolMenu(Door& door) {
  WriteLine(door, "");
  const int count = ProtocolCount(door);
  for (int j = 1; j <= count; ++j) {
    const ProtocolEntry& entry = door.config.Protocols[j];
    const bool last = j == count;
    SelectColor(door, ColorRole::kPrompt);
    WriteText(door, last ? "[" : "(");
    SelectColor(door, ColorRole::kHotKey);
    WriteText(door, entry.Key);
    SelectColor(door, ColorRole::kPrompt);
    std::string line = last ? "]=" : ")=";
    line.append(entry.Name);
    WriteLine(door, line);
  }
}

void ShowProtocolPrompt(Door& door) {
  WriteLine(door, "");
  WriteHotKeyPrompt(door, "Protocol to use for Transfer, ({Q})uit :");
}

void SplitProtocolCommand(Door& door) {
  DoorState& s = door.state;
  const ProtocolEntry& protocol = ChosenProtocol(door);
  // A command without arguments runs its program alone.
  const CommandParts parts = SplitCommand(protocol.Command.View(), ProgramBlank::kFirstAfterComma);
  s.ProgramText = parts.program;
  s.ArgumentText = parts.tail;

  WriteLine(door, "");
  SelectColor(door, ColorRole::kValue);
  WriteText(door, protocol.Name);
  SelectColor(door, ColorRole::kMessage);
  WriteText(door, " ready to Send ");
  SelectColor(door, ColorRole::kValue);
  WriteText(door, ArchiveDisplayName(door));
  SelectColor(door, ColorRole::kMessage);
  WriteLine(door, "...");
  WriteLine(door, "");
  WriteLine(door, "");
}

void SendArchive(Door& door) {
  for (;;) {
    SendAttempt(door);
    // "Retry": the files of the pass are opened anew by the next attempt.
    EchoChoice(door, ColorRole::kHotKey, "Retry", true);
    CloseRetryFiles(door);
  }
}

}  // namespace tovran
