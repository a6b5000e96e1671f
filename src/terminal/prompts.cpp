// The three prompts of the menu flow: slot 4 for the prompt text and brackets, slot 5 for
// the hot-key letters.
#include "terminal/prompts.h"

#include "terminal/output.h"

namespace tovran {
namespace {

void Prompt(Door& door, std::string_view text) {
  SelectColor(door, 4);
  WriteText(door, text);
}

void HotKey(Door& door, std::string_view key) {
  SelectColor(door, 5);
  WriteText(door, key);
}

}  // namespace

void ShowMainPrompt(Door& door) {
  WriteLine(door, "");
  Prompt(door, "[");
  HotKey(door, "M");
  Prompt(door, "]ake a Filelist, (");
  HotKey(door, "Q");
  Prompt(door, ")uit to BBS :");
}

void ShowDatePrompt(Door& door) {
  WriteLine(door, "");
  Prompt(door, "Date to Scan back to (Ex.: ");
  HotKey(door, "06/15/92");
  Prompt(door, ") or ");
  WriteText(door, "[");
  HotKey(door, "A");
  SelectColor(door, 4);
  WriteLine(door, "] for ALL Files");
  WriteText(door, "or (");
  HotKey(door, "S");
  Prompt(door, ") for All Files SINCE YOUR LAST LOGON or ");
  WriteText(door, "(");
  HotKey(door, "Q");
  Prompt(door, ") to Quit :");
}

void ShowAreaPrompt(Door& door) {
  Prompt(door, "Search [");
  HotKey(door, "A");
  Prompt(door, "]ll Areas or your Set (");
  HotKey(door, "S");
  Prompt(door, ")can Areas or (");
  HotKey(door, "Q");
  Prompt(door, ") to Quit :");
}

}  // namespace tovran
