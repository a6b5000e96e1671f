// The date prompt's answers and the typed date, driven one prompt at a time.
#include <gtest/gtest.h>

#include "door/menu_flow.h"
#include "door_texts.h"
#include "support/door_run.h"

namespace tovran::testing {
namespace {

struct DateDoor : DoorOnFake {
  DateDoor() {
    OpenLine();
    SetColors("14,7,15,3,11,14,10,7,15");
    door.state.LastOnDate = "05/30/94";
  }
  // The date prompt answered with keys from the caller; what was sent after the prompt.
  std::string Answer(std::string_view keys) {
    fake.fossil.CallerTypes(keys, 100);
    try {
      DatePrompt(door);
    } catch (const ProgramEnd&) {
      ADD_FAILURE() << "the key limit ended the run: the keys did not finish the answer";
    }
    std::string sent = Sent();
    EXPECT_EQ(sent.substr(0, AnsiDatePrompt().size()), AnsiDatePrompt());
    return sent.substr(AnsiDatePrompt().size());
  }
};

// A digit echoed in slot 5's colour.
std::string D(char digit) {
  return kSlot5 + std::string(1, digit);
}
const std::string kErase = "\b \b";

TEST(ScanDate, AnswersOfTheDatePrompt) {
  struct Case {
    const char* name;
    std::string keys;
    std::string echo;  // sent after the prompt
    std::string scanDate;
  };
  const Case cases[] = {
      {"typed date", "061592",
       D('0') + D('6') + "/" + D('1') + D('5') + "/" + D('9') + D('2') + "\r\n" + "\r\n",
       "06/15/92"},
      {"Enter takes all files", "\r", Echo("All Files\r\n") + "\r\n", ""},
      {"A, lower case", "a", Echo("All Files\r\n") + "\r\n", ""},
      {"S scans from the last logon", "s", Echo("05/30/94\r\n") + "\r\n", "05/30/94"},
      {"2 to 9 ignored as first key", "2983A", Echo("All Files\r\n") + "\r\n", ""},
      {"no check of the fields; day tens 0 to 3 only", "1343900",
       D('1') + D('3') + "/" + D('3') + D('9') + "/" + D('0') + D('0') + "\r\n\r\n", "13/39/00"},
      {"Q and Esc ignored while typing",
       "0Q\x1b"
       "6AS1Q5\r9x2",
       D('0') + D('6') + "/" + D('1') + D('5') + "/" + D('9') + D('2') + "\r\n\r\n", "06/15/92"},
      {"backspace after 06/ leaves 0",
       "06\b7"
       "0193",
       D('0') + D('6') + "/" + kErase + kErase + D('7') + "/" + D('0') + D('1') + "/" + D('9') +
           D('3') + "\r\n\r\n",
       "07/01/93"},
      {"backspace after the first digit returns to the prompt", "0\bA",
       D('0') + kErase + Echo("All Files\r\n") + "\r\n", ""},
      {"backspace over a day digit",
       "06/1\b2"
       "594",
       D('0') + D('6') + "/" + D('1') + kErase + D('2') + D('5') + "/" + D('9') + D('4') +
           "\r\n\r\n",
       "06/25/94"},
      {"backspace over the year",
       "06159\b\b\b"
       "0194",
       // 9 erased; then the "/" and the 5 together; then the 1.
       D('0') + D('6') + "/" + D('1') + D('5') + "/" + D('9') + kErase + kErase + kErase + kErase +
           D('0') + D('1') + "/" + D('9') + D('4') + "\r\n\r\n",
       "06/01/94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DateDoor d;
    EXPECT_EQ(d.Answer(c.keys), c.echo);
    EXPECT_EQ(d.door.state.ScanDate.View(), c.scanDate);
    EXPECT_FALSE(d.door.state.TypingDate);
    EXPECT_FALSE(d.door.state.BackedUp);
  }
}

TEST(ScanDate, QuitAtThePromptOrAfterBackingUp) {
  for (std::string keys : {"Q", "\x1b", "q", "1\bQ"}) {
    DateDoor d;
    d.fake.fossil.CallerTypes(keys, 100);
    EXPECT_THROW(DatePrompt(d.door), NewPass) << keys;
    std::string sent = d.Sent().substr(AnsiDatePrompt().size());
    std::string expected = keys == "1\bQ" ? D('1') + kErase + Echo("Quit") : Echo("Quit");
    EXPECT_EQ(sent, expected) << keys;
  }
}

TEST(ScanDate, TypedDateShowsLocallyAtColumn60) {
  DateDoor d;
  d.fake.keyboard.Type("0615", 100);
  d.fake.keyboard.Type(
      "\b\b\b"
      "920",
      200);
  d.fake.keyboard.Type("10", 300);
  DatePrompt(d.door);
  EXPECT_EQ(d.door.state.ScanDate.View(), "09/20/10");
  // The date was typed on the second prompt line, which two line ends have scrolled up.
  int row = d.screen.CursorRow() - 2;
  EXPECT_EQ(d.screen.Text(1, row, 67),
            "or (S) for All Files SINCE YOUR LAST LOGON or (Q) to Quit :09/20/10");
  EXPECT_EQ(d.screen.At(60, row).attribute, 11);
}

TEST(ScanDate, WithoutAnsiTheEchoesArePlain) {
  DateDoor d;
  d.SetColors("14,7,15,3,11,14,10,7,15", false);
  d.fake.fossil.CallerTypes("061592", 100);
  DatePrompt(d.door);
  EXPECT_EQ(d.Sent(), kPlainDatePrompt + "06/15/92\r\n\r\n");
}

TEST(ScanDate, SlotWithoutColourSendsNoBareEscape) {
  DateDoor d;
  d.SetColors("14,7,15,3,bright,14,10,7,15");
  d.fake.fossil.CallerTypes("0615929", 100);
  DatePrompt(d.door);
  std::string sent = d.Sent();
  EXPECT_EQ(sent.substr(sent.size() - 12), "06/15/92\r\n\r\n");
}

}  // namespace
}  // namespace tovran::testing
