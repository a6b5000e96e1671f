// The door's fixed texts as the caller receives them, written out by hand for the tests, in
// the colours of the default fixture's colour line 14,7,15,3,11,14,10,7,15.
#pragma once

#include <string>

namespace tovran::testing {

inline const std::string kSlot1 = "\x1b[1;33m";  // 14, yellow
inline const std::string kSlot2 = "\x1b[0;37m";  // 7, light grey
inline const std::string kSlot3 = "\x1b[1;37m";  // 15, white
inline const std::string kSlot4 = "\x1b[0;36m";  // 3, cyan
inline const std::string kSlot5 = "\x1b[1;36m";  // 11, light cyan

// 27 lines of one line feed each: LF, then CR LF.
inline std::string ClearingLineFeeds() {
  std::string out;
  for (int i = 0; i < 27; ++i) out += "\n\r\n";
  return out;
}

// The information screen of the default fixture's caller, JOHN SMITH.
inline std::string AnsiUserInfo() {
  return kSlot1 + "Your User Info:\r\n" + "\r\n" + kSlot2 + "User Name        : " + kSlot3 +
         "JOHN SMITH\r\n" + kSlot2 + "Calling From     : " + kSlot3 + "Springfield, IL\r\n" +
         kSlot2 + "SL Level         : " + kSlot3 + "50\r\n" + kSlot2 +
         "DSL Level        : " + kSlot3 + "40\r\n" + kSlot2 + "First Logon Date : " + kSlot3 +
         "01/02/93\r\n" + kSlot2 + "Last Logon Date  : " + kSlot3 + "05/30/94\r\n" + kSlot2 +
         "Total Calls      : " + kSlot3 + "57\r\n" + kSlot2 + "Total Time on BBS: " + kSlot3 +
         "1234 minutes\r\n" + kSlot2 + "Files Uploaded   : " + kSlot3 + "3\r\n" + kSlot2 +
         "K-byte Uploaded  : " + kSlot3 + "120k\r\n" + kSlot2 + "Files Downloaded : " + kSlot3 +
         "9\r\n" + kSlot2 + "K-byte Downloaded: " + kSlot3 + "450k\r\n" + kSlot2 +
         "Credits          : " + kSlot3 + "-5\r\n" + kSlot2 + "Debits           : " + kSlot3 +
         "17\r\n";
}

inline std::string AnsiMainPrompt() {
  return "\r\n" + kSlot4 + "[" + kSlot5 + "M" + kSlot4 + "]ake a Filelist, (" + kSlot5 + "Q" +
         kSlot4 + ")uit to BBS :";
}

inline std::string AnsiDatePrompt() {
  return "\r\n" + kSlot4 + "Date to Scan back to (Ex.: " + kSlot5 + "06/15/92" + kSlot4 + ") or " +
         "[" + kSlot5 + "A" + kSlot4 + "] for ALL Files\r\n" + "or (" + kSlot5 + "S" + kSlot4 +
         ") for All Files SINCE YOUR LAST LOGON or " + "(" + kSlot5 + "Q" + kSlot4 + ") to Quit :";
}

inline std::string AnsiAreaPrompt() {
  return kSlot4 + "Search [" + kSlot5 + "A" + kSlot4 + "]ll Areas or your Set (" + kSlot5 + "S" +
         kSlot4 + ")can Areas or (" + kSlot5 + "Q" + kSlot4 + ") to Quit :";
}

inline const std::string kPlainMainPrompt = "\r\n[M]ake a Filelist, (Q)uit to BBS :";
inline const std::string kPlainDatePrompt =
    "\r\nDate to Scan back to (Ex.: 06/15/92) or [A] for ALL Files\r\n"
    "or (S) for All Files SINCE YOUR LAST LOGON or (Q) to Quit :";
inline const std::string kPlainAreaPrompt =
    "Search [A]ll Areas or your Set (S)can Areas or (Q) to Quit :";

// An answer echoed in slot 5.
inline std::string Echo(const std::string& text) {
  return kSlot5 + text;
}

// "Quit to BBS" echoed, then ReturnToBbs: an empty line and the colour back to light grey.
inline std::string AnsiQuitToBbs() {
  return Echo("Quit to BBS\r\n") + "\r\n" + "\x1b[0;37m\r\n";
}

}  // namespace tovran::testing
