// The settings read from an environment: each setting's decoding, the values that are not
// taken, the words that name a setting for the SysOp, and which line each COM port gets.
#include "host/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovran {
namespace {

TEST(Settings, NothingSetIsTheDefaults) {
  const Settings s = ReadSettings(std::vector<std::string>{});
  EXPECT_TRUE(s.drives.empty());
  EXPECT_TRUE(s.comLines.empty());
  EXPECT_TRUE(s.uartLines.empty());
  EXPECT_EQ(s.console, "");
  EXPECT_EQ(s.logPath, "");
  EXPECT_EQ(s.callerCharset.charset, CallerCharset::kCp437);
  EXPECT_EQ(s.callerCharset.told, "");
  // Unset stays apart from a count of zero: TOVRAN_EMS_PAGES=0 gives 0 in ExpandedMemoryPages, so
  // a plain integer defaulting to 0 would lose the difference.
  EXPECT_EQ(s.emsPages, std::nullopt);
  EXPECT_EQ(s.searchPath, "/bin:/usr/bin");
  EXPECT_FALSE(s.consoleUtf8);
  EXPECT_TRUE(s.callerTimeLimit);
}

// The limit goes off just when the whole value spells "off", in small letters or capitals. An
// empty value, an extra letter ("offf") or a leading blank (" off") leaves it on, so a mistyped
// setting does not lift the limit.
TEST(Settings, TheCallersTimeLimitIsTurnedOffByOffAlone) {
  const struct {
    std::vector<std::string> env;
    bool on;
  } kCases[] = {
      {{"TOVRAN_TIME_LIMIT=off"}, false}, {{"TOVRAN_TIME_LIMIT=OFF"}, false},
      {{"TOVRAN_TIME_LIMIT=on"}, true},   {{"TOVRAN_TIME_LIMIT="}, true},
      {{"TOVRAN_TIME_LIMIT=offf"}, true}, {{"TOVRAN_TIME_LIMIT= off"}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.env.front());
    EXPECT_EQ(ReadSettings(c.env).callerTimeLimit, c.on);
  }
}

// Entries to be taken stand beside ones to be ignored in a single environment. The maps are
// compared whole, so an ignored entry that left even an empty value behind would fail the test.
TEST(Settings, EachSettingDecoded) {
  const Settings s = ReadSettings({
      "TOVRAN_DRIVE_C=/srv/bbs/c",
      "TOVRAN_DRIVE_D=",          // empty: no mapping
      "TOVRAN_DRIVE_e=/nowhere",  // only upper-case letters are drives
      "TOVRAN_DRIVE_CC=/twice",
      "TOVRAN_COM1=/dev/ttyS1",
      "TOVRAN_COM2=fd:5,telnet",
      "TOVRAN_COM1=/dev/second",  // the first of a name counts, as getenv takes it
      "TOVRAN_COM3=",
      "TOVRAN_COMX=/dev/ttyS9",
      "TOVRAN_COM=/dev/ttyS8",
      "TOVRAN_UART12=tcp:127.0.0.1:5000",
      "TOVRAN_CONSOLE=/dev/tty7",
      "TOVRAN_LOG=/var/log/tovran.log",
      "PATH=/opt/bin:/bin",
      "LANG=de_DE.UTF-8",
      "NOEQUALS",
  });
  EXPECT_EQ(s.drives, (std::map<char, std::string>{{'C', "/srv/bbs/c"}}));
  // The keys are the text after TOVRAN_COM, kept as strings. COM1 comes twice and keeps
  // /dev/ttyS1; COM3 is empty, COMX has no number and COM has nothing after it, so none of the
  // three gets a key. The ",telnet" stays in the line's text at this stage.
  EXPECT_EQ(s.comLines,
            (std::map<std::string, std::string>{{"1", "/dev/ttyS1"}, {"2", "fd:5,telnet"}}));
  EXPECT_EQ(s.uartLines, (std::map<std::string, std::string>{{"12", "tcp:127.0.0.1:5000"}}));
  EXPECT_EQ(s.console, "/dev/tty7");
  EXPECT_EQ(s.logPath, "/var/log/tovran.log");
  EXPECT_EQ(s.searchPath, "/opt/bin:/bin");
  // LANG decides here because neither LC_ALL nor LC_CTYPE is in the environment.
  EXPECT_TRUE(s.consoleUtf8);
}

// Unset and empty both mean code page 437 without a word to the SysOp. A name that is not known
// gives the same charset but fills told and finding, so the charset alone does not show that a
// value was refused. Blanks are not trimmed: " utf8" is refused.
TEST(Settings, TheCallersCharset) {
  // Starts with a blank because it is put straight after the value as typed: "latin1" gives
  // "TOVRAN_CHARSET=latin1 is not cp437, utf8 or auto; ...".
  const std::string told = " is not cp437, utf8 or auto; the caller gets code page 437";
  const struct {
    std::optional<std::string> text;  // nullopt: not set
    CallerCharset charset;
    bool valid;
  } kCases[] = {
      {std::nullopt, CallerCharset::kCp437, true}, {"", CallerCharset::kCp437, true},
      {"cp437", CallerCharset::kCp437, true},      {"CP437", CallerCharset::kCp437, true},
      {"utf8", CallerCharset::kUtf8, true},        {"UTF-8", CallerCharset::kUtf8, true},
      {"auto", CallerCharset::kAuto, true},        {"Auto", CallerCharset::kAuto, true},
      {"latin1", CallerCharset::kCp437, false},    {"utf", CallerCharset::kCp437, false},
      {" utf8", CallerCharset::kCp437, false},     {"437", CallerCharset::kCp437, false},
  };
  for (const auto& c : kCases) {
    const std::string shown = c.text.value_or("(unset)");
    std::vector<std::string> environment;
    // An unset row adds no entry at all, while the empty row adds "TOVRAN_CHARSET=", so the two
    // ways of giving no charset are tested separately.
    if (c.text) environment.push_back("TOVRAN_CHARSET=" + *c.text);
    const CallerCharsetChoice choice = ReadSettings(environment).callerCharset;
    EXPECT_EQ(choice.charset, c.charset) << shown;
    // *c.text is reached just for the refused rows, which all have a text. A refused row with
    // nullopt would read an empty optional.
    EXPECT_EQ(choice.told, c.valid ? "" : "TOVRAN_CHARSET=" + *c.text + told) << shown;
    EXPECT_EQ(choice.finding,
              c.valid ? ""
                      : "TOVRAN_CHARSET: \"" + *c.text +
                            "\" is not cp437, utf8 or auto: the caller gets code page 437")
        << shown;
  }
}

// The board the SysOp names, in any case; the words of why the door reads it, or of a name
// it does not know.
TEST(Settings, TheBoardNamed) {
  // told repeats the board's lower-case name, not the SysOp's spelling: "Synchronet" is told as
  // "TOVRAN_BOARD=synchronet". For an unknown name nothing is forced or told, and the table checks
  // that a finding exists, not how it is worded.
  const struct {
    const char* value;
    std::optional<BoardKind> forced;
    const char* told;
    bool finding;
  } kCases[] = {
      {"WWIV", BoardKind::kWwiv, "TOVRAN_BOARD=wwiv", false},
      {"filesbbs", BoardKind::kFilesBbs, "TOVRAN_BOARD=filesbbs", false},
      {"Synchronet", BoardKind::kSynchronet, "TOVRAN_BOARD=synchronet", false},
      {"pcboard", std::nullopt, "", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const Settings s =
        ReadSettings(std::vector<std::string>{std::string("TOVRAN_BOARD=") + c.value});
    EXPECT_EQ(s.board.forced, c.forced);
    EXPECT_EQ(s.board.told, c.told);
    EXPECT_EQ(!s.board.finding.empty(), c.finding);
  }
  EXPECT_EQ(ReadSettings(std::vector<std::string>{}).board.forced, std::nullopt);
}

// The whole text must be digits and the count at most 2048; anything else counts as not set
// instead of being cut to the nearest limit. 65552 is 65536 + 16 and would turn into a valid 16 if
// it were narrowed to 16 bits before the range check.
TEST(Settings, ExpandedMemoryPages) {
  const struct {
    std::optional<std::string> text;
    std::optional<std::uint16_t> pages;
  } kCases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"0", 0},
      {"16", 16},
      {"2048", 2048},
      {"2049", std::nullopt},
      {"12a", std::nullopt},
      {"-1", std::nullopt},
      {" 4", std::nullopt},
      {"99999999999", std::nullopt},
      {"65552", std::nullopt},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> environment;
    if (c.text) environment.push_back("TOVRAN_EMS_PAGES=" + *c.text);
    EXPECT_EQ(ReadSettings(environment).emsPages, c.pages) << c.text.value_or("(unset)");
  }
}

// LC_ALL goes before LC_CTYPE and that before LANG, and the first one that is not empty decides
// alone. So LC_CTYPE=C hides a UTF-8 LANG, while an empty LC_ALL is passed over. Both "UTF-8" and
// "utf8" count as the codeset.
TEST(Settings, TheLocaleAsTheCLibraryPicksIt) {
  const struct {
    std::vector<std::string> environment;
    bool utf8;
  } kCases[] = {
      {{}, false},
      {{"LANG=en_US.UTF-8"}, true},
      {{"LC_CTYPE=C", "LANG=en_US.UTF-8"}, false},
      {{"LC_ALL=C.UTF-8", "LC_CTYPE=C"}, true},
      {{"LC_ALL=", "LC_CTYPE=en_US.utf8"}, true},
  };
  for (const auto& c : kCases) {
    // The first row has no entries, and front() on an empty vector is undefined, hence the test
    // before the label is taken.
    EXPECT_EQ(ReadSettings(c.environment).consoleUtf8, c.utf8)
        << (c.environment.empty() ? "" : c.environment.front());
  }
}

// -H, then the port's FOSSIL setting, then its UART setting, then the drop file's handle, then
// the system's port; telnet on a handed descriptor only from -T.
TEST(LineChoice, WhichLineAComPortGetsAndHowItIsNamed) {
  // These three must stay named objects: the table below holds references to them, and a temporary
  // in their place would be gone before the loop reads it.
  const Settings both = ReadSettings({"TOVRAN_COM2=/dev/ttyUSB0", "TOVRAN_UART2=fd:6"});
  const Settings uart = ReadSettings({"TOVRAN_UART2=fd:6"});
  const Settings none = ReadSettings(std::vector<std::string>{});
  // Each row takes away the source that won before it, so the order of precedence is tested one
  // step at a time. -T adds ",telnet" to the descriptor of -H or of the drop file; a line from a
  // setting and the system's port stay as they are even with it on.
  const struct {
    const char* says;
    const Settings& settings;
    std::optional<int> lineHandle;
    bool telnet;
    std::optional<int> dropped;
    LineSource source;
    std::string line, named;
  } kCases[] = {
      {"-H before everything", both, 5, false, 7, LineSource::kCommandLine, "fd:5", "-H 5"},
      {"-H with -T", none, 5, true, std::nullopt, LineSource::kCommandLine, "fd:5,telnet", "-H 5"},
      {"the FOSSIL setting before the UART's, -T not added", both, std::nullopt, true, 7,
       LineSource::kComSetting, "/dev/ttyUSB0", "TOVRAN_COM2=/dev/ttyUSB0"},
      {"the UART setting before the drop file's handle", uart, std::nullopt, false, 7,
       LineSource::kUartSetting, "fd:6", "TOVRAN_UART2=fd:6"},
      {"the drop file's handle", none, std::nullopt, false, 7, LineSource::kDropFileHandle, "fd:7",
       "the drop file's line handle 7"},
      {"the drop file's handle with -T", none, std::nullopt, true, 7, LineSource::kDropFileHandle,
       "fd:7,telnet", "the drop file's line handle 7"},
      {"the system's port", none, std::nullopt, true, std::nullopt, LineSource::kSystemPort,
       "/dev/ttyS1", "/dev/ttyS1 (TOVRAN_COM2 is not set)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.says);
    HostLineOptions options;
    options.lineHandle = c.lineHandle;
    options.telnet = c.telnet;
    // The port is COM2 in all rows. COM ports count from 1 and the ttyS devices from 0, so its
    // system port is /dev/ttyS1.
    const LineChoice choice = ChooseLine(c.settings, options, 2, c.dropped);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.com, 2);
    // line is the text of the line to open, named is how the SysOp is told of it: "fd:5,telnet" is
    // named "-H 5", after the option that was given.
    EXPECT_EQ(choice.line, c.line);
    EXPECT_EQ(choice.named, c.named);
  }
  // Another port's settings are not this port's.
  EXPECT_EQ(ChooseLine(both, {}, 1).source, LineSource::kSystemPort);
}

TEST(LineChoice, TheWordsForALineThatCannotBeHad) {
  const LineChoice com =
      ChooseLine(ReadSettings({"TOVRAN_COM1=tcp:127.0.0.1:5000"}), {}, 1, std::nullopt);
  EXPECT_EQ(LineProblem(com, "Connection refused"),
            "COM1: TOVRAN_COM1=tcp:127.0.0.1:5000 cannot be opened: Connection refused");
  // For a line from a setting both functions give the same words. They part for -H below, where
  // the checked form drops the "COM1: " and says "cannot be used".
  EXPECT_EQ(CheckedLineProblem(com, "Connection refused"),
            "COM1: TOVRAN_COM1=tcp:127.0.0.1:5000 cannot be opened: Connection refused");
  HostLineOptions handed;
  handed.lineHandle = 5;
  // Empty settings are enough here, since -H is looked at before any of them.
  const LineChoice h = ChooseLine(Settings{}, handed, 1);
  EXPECT_EQ(LineProblem(h, "Bad file descriptor"),
            "COM1: -H 5 cannot be opened: Bad file descriptor");
  EXPECT_EQ(CheckedLineProblem(h, "descriptor 5 is not open"),
            "-H 5 cannot be used: descriptor 5 is not open");
  // The port is passed as text, like the keys of uartLines. The words end in what follows from the
  // failure: COM3 goes without a UART.
  EXPECT_EQ(UartLineProblem("3", "/dev/ttyS2", "Permission denied"),
            "TOVRAN_UART3=/dev/ttyS2 cannot be opened: Permission denied; no UART on COM3");
}

// The call log's words also say that the door runs on without it; the console's give just the
// setting and the reason. A drive's words depend on the optional: with a path they read as the
// setting itself, with nullopt they say it is not set.
TEST(Settings, TheWordsForTheOtherSettings) {
  EXPECT_EQ(ConsoleProblem("/dev/null", "not a terminal"),
            "TOVRAN_CONSOLE /dev/null: not a terminal");
  EXPECT_EQ(CallLogProblem("/var/log/t.log", "Permission denied"),
            "TOVRAN_LOG /var/log/t.log: Permission denied; running without the call log");
  EXPECT_EQ(DriveSettingWords('C', std::string("/srv/bbs/c")), "TOVRAN_DRIVE_C=/srv/bbs/c");
  EXPECT_EQ(DriveSettingWords('D', std::nullopt), "TOVRAN_DRIVE_D is not set");
}

}  // namespace
}  // namespace tovran
