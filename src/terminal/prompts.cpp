// The prompts: prompt text and brackets in the prompt colour, hot keys in the hot-key colour.
#include "terminal/prompts.h"

#include "terminal/output.h"

namespace tovran {

void WriteHotKeyPrompt(Door& door, std::string_view marked) {
  bool inKey = false;
  std::size_t from = 0;
  while (from <= marked.size()) {
    std::size_t mark = marked.find(inKey ? '}' : '{', from);
    std::size_t end = mark == std::string_view::npos ? marked.size() : mark;
    if (end > from) {
      SelectColor(door, inKey ? ColorRole::kHotKey : ColorRole::kPrompt);
      WriteText(door, marked.substr(from, end - from));
    }
    if (mark == std::string_view::npos) break;
    inKey = !inKey;
    from = mark + 1;
  }
}

void ShowMainPrompt(Door& door) {
  WriteLine(door, "");
  WriteHotKeyPrompt(door, "[{M}]ake a Filelist, ({Q})uit to BBS :");
}

void ShowDatePrompt(Door& door) {
  WriteLine(door, "");
  WriteHotKeyPrompt(door, "Date to Scan back to (Ex.: {06/15/92}) or ");
  // The brackets and parentheses that open a line part stay in the colour already selected.
  WriteText(door, "[");
  WriteHotKeyPrompt(door, "{A}");
  SelectColor(door, ColorRole::kPrompt);
  WriteLine(door, "] for ALL Files");
  WriteText(door, "or (");
  WriteHotKeyPrompt(door, "{S}) for All Files SINCE YOUR LAST LOGON or ");
  WriteText(door, "(");
  WriteHotKeyPrompt(door, "{Q}) to Quit :");
}

void ShowAreaPrompt(Door& door) {
  WriteHotKeyPrompt(door, "Search [{A}]ll Areas or your Set ({S})can Areas or ({Q}) to Quit :");
}

}  // namespace tovran
