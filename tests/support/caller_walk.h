// The caller's walk from the first screen up to the protocol menu, written once for every line
// a test calls over: a pseudo-terminal or a socket, with telnet or without.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "door/door_texts.h"
#include "support/caller_line.h"
#include "support/telnet_client.h"

namespace tovran::testing {

inline void CallerTypes(PtyPair& line, std::string_view keys) {
  line.Type(keys);
}
inline void CallerTypes(TelnetClient& line, std::string_view keys) {
  line.Send(keys);
}
inline std::string CallerReads(PtyPair& line, std::size_t count) {
  return line.ReadBytes(count);
}
inline std::string CallerReads(TelnetClient& line, std::size_t count) {
  return line.ReadData(count);
}

// Make, All files, All areas for the default caller (the BBS's only archiver is taken without
// a question): each screen must come byte for byte, and the protocol menu must follow the
// echo of the last answer. What came after the last key, up to the menu's end, goes to scan.
template <class Line>
::testing::AssertionResult WalkToProtocolMenu(Line& line, std::string& scan) {
  struct Step {
    std::string_view key;  // typed once the screen has come
    std::string screen;
  };
  const Step steps[] = {
      {"M", ClearingLineFeeds() + AnsiUserInfo() + AnsiMainPrompt()},
      {"A", Echo("Make Filelist\r\n") + AnsiDatePrompt()},
      {"A", Echo("All Files\r\n") + "\r\n" + AnsiAreaPrompt()},
  };
  for (const Step& step : steps) {
    const std::string got = CallerReads(line, step.screen.size());
    if (got != step.screen)
      return ::testing::AssertionFailure() << "before " << step.key << " came\n"
                                           << got << "\nin place of\n"
                                           << step.screen;
    CallerTypes(line, step.key);
  }
  scan = line.ReadUntil(")uit :");
  if (scan.rfind(Echo("All Areas\r\n"), 0) != 0 ||
      scan.find("Protocol to use for Transfer") == std::string::npos)
    return ::testing::AssertionFailure() << "no protocol menu after All Areas:\n" << scan;
  return ::testing::AssertionSuccess();
}

}  // namespace tovran::testing
