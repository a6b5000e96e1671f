// tovran --check on boards with one mistake each: the finding with its file and line and what
// the door will do, exit 1; nothing found on a board in order, exit 0; nothing written,
// created or locked either way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/listing_fixture.h"
#include "support/caller_line.h"
#include "support/captured_run.h"
#include "support/with_dir.h"

namespace tovran::testing {
namespace {

// Line n (from 1) of the CR LF text file path, replaced by text.
void ReplaceLine(const std::string& path, int n, const std::string& text) {
  // Line n must exist. For n = 2 in "A\r\n1\r\nB", the loop finds the first CR LF at 1 and sets
  // start to 3, end becomes 4, and the one byte "1" is replaced.
  std::string bytes = ReadFileBytes(path);
  std::size_t start = 0;
  // The + 2 steps over CR LF to the first byte of the next line. Past the last line end, find
  // gives npos and the sum wraps round to 1, so a too large n is not reported but hits the wrong
  // text.
  for (int i = 1; i < n; ++i) start = bytes.find("\r\n", start) + 2;
  std::size_t end = bytes.find("\r\n", start);
  // The CR LF at end stays, so the lines after this one keep their numbers. On a last line without
  // CR LF, end is npos and the replacement takes the rest of the file.
  bytes.replace(start, end - start, text);
  WriteFileBytes(path, bytes);
}

// Gives the board a SysOp configuration for the cases run with /S. It returns a function, so a
// case can use it as its board change as it stands, or call it first and then alter what it set.
std::function<void(FixtureSet&)> SysOpBoard() {
  return [](FixtureSet& f) {
    SysOpCfg sysop;
    sysop.bbsPath = "RG\\";
    sysop.archiveBase = "ALL";
    // No -j is needed: the listing stays in the board's own folder, so zip has no folder names to
    // store with it.
    sysop.archiverLine = "ZIP,zip -q";
    f.sysopConfig = sysop;
  };
}

// The table fills these fields by position. A new field belongs at the end with a default value,
// or the existing cases have to change with it.
struct CheckCase {
  const char* name;
  // "/S" must come first where it is used: the test looks at the first argument to tell which
  // configuration file the closing line names.
  std::vector<std::string> args;  // after --check
  // Null leaves the board of CallerFixture as it is. Otherwise this runs before the files are
  // written, so it changes values and not files.
  std::function<void(FixtureSet&)> board;
  // For what is made in the files themselves, such as "1 " on a count line, a folder or a
  // read-only file. It runs before the first snapshot, so its changes do not count as the check's
  // own.
  std::function<void(const std::string& dir)> after;  // changes the written board
  // In the order the check prints them, which need not be the order of the line numbers. Empty
  // means that nothing is found.
  std::vector<std::string> says;  // whole lines of standard output; "DIR" the board's folder
  // Laid over the settings common to the cases, so a name given here wins; an empty value for
  // TOVRAN_COM1 takes the shared line away.
  std::map<std::string, std::string> settings = {};  // more of the run's; "DIR" the folder
  bool notesOnly = false;  // says holds notes, no mistake: the check ends as one in order
};

// Each case gets a new folder, where its board is written, changed and recorded before the door
// runs with --check. The whole of standard output is compared, so an extra finding, a missing one
// or another order fails as much as a wrong text.
TEST(SetupCheck, EachMistakeIsToldWithWhatTheDoorDoes) {
  const CheckCase kCases[] = {
      {"a board in order", {}, nullptr, nullptr, {}},
      {"a SysOp board in order", {"/S"}, SysOpBoard(), nullptr, {}},
      {"a trailing blank on the archiver count",
       {},
       [](FixtureSet& f) {
         f.config.protocols = {"Z,Zmodem,sz %F", "Y,Ymodem,sb %F"};
       },
       [](const std::string& dir) { ReplaceLine(dir + "/tovran.cfg", 8, "1 "); },
       {"tovran.cfg line 8: \"1 \" is not a clean number (a trailing blank): the door reads 0 "
        "archivers, and takes line 9 as the protocol count",
        "tovran.cfg: no archiver: the caller is offered none and gets no archive"}},
      {"a trailing blank on the excluded-area count",
       {},
       [](FixtureSet& f) { f.config.excluded = {"GENERAL"}; },
       [](const std::string& dir) { ReplaceLine(dir + "/tovran.cfg", 14, "1 "); },
       {"tovran.cfg line 14: \"1 \" is not a clean number (a trailing blank): the door reads 0 "
        "excluded areas, so every area is listed",
        "tovran.cfg: line 15 on are past the last line the door reads (14): it reads none of "
        "them"}},
      {"an excluded name that is no area",
       {},
       [](FixtureSet& f) {
         f.config.excluded = {"UPLOADS", "NEWUPLOADS"};
       },
       nullptr,
       {"tovran.cfg line 16: \"NEWUPLOADS\" is longer than an area's 8-character name: it "
        "matches no area",
        "tovran.cfg line 15: \"UPLOADS\" is no area's list file: it leaves nothing out"}},
      {"a key in lower case on a menu, a protocol without %F",
       {},
       [](FixtureSet& f) {
         f.config.protocols = {"z,Zmodem,sz", "Y,Ymodem,sb %F"};
       },
       nullptr,
       {"tovran.cfg line 11: the key \"z\" can never be typed (keys are taken in upper case): "
        "only Enter chooses it, when it is the last",
        "tovran.cfg line 11: no %F: the protocol is not told which archive to send"}},
      // With one archiver or one protocol there is no menu, so no key to type.
      {"a key in lower case of the only archiver and the only protocol",
       {},
       [](FixtureSet& f) {
         f.config.archivers = {"z,ZIP,zip -q"};
         // The %F is there so that the lower-case key is the one thing the check could object to.
         f.config.protocols = {"z,Zmodem,sz %F"};
       },
       nullptr,
       {}},
      {"a wrong line 1 and an archiver that is not there: both told",
       {},
       [](FixtureSet& f) { f.config.archivers = {"Z,ZIP,/nonexistent/zip -q"}; },
       [](const std::string& dir) { ReplaceLine(dir + "/tovran.cfg", 1, "NOWHERE\\"); },
       {"board: Renegade (no other board's files: renegade.dat is looked for)",
        "tovran.cfg line 1: Runtime error 3 (path not found): NOWHERE\\renegade.dat; "
        "NOWHERE\\renegade.dat is DIR/NOWHERE/renegade.dat here (relative to the door's current "
        "folder): the door stops there with exit code 3",
        "tovran.cfg line 9: cannot run /nonexistent/zip: /nonexistent/zip does not exist: the "
        "archive fails when it is chosen"}},
      {"zip without -j and the listing in a folder",
       {},
       [](FixtureSet& f) {
         f.config.listingPath = "WORK\\NEWFILES.TXT";
         f.config.archivers = {"Z,ZIP,zip -q -9", "A,ZIP,zip -qj"};
       },
       [](const std::string& dir) { std::filesystem::create_directory(dir + "/WORK"); },
       {"tovran.cfg line 9: zip stores the listing WORK\\NEWFILES.TXT with its folders, and the "
        "caller unpacks them: add -j to its switches for NEWFILES.TXT alone"}},
      {"a DOOR32.SYS hand-off with no -H and no line setting",
       {},
       [](FixtureSet& f) {
         // TOVRAN_COM1 is emptied for this case, which leaves the drop file's handle as the
         // caller's line. That is a note and no mistake, so the closing line still follows it and
         // the exit code is 0.
         f.config.dropFilePath = "DOOR32.SYS";
         f.drop.handle = "5";
       },
       nullptr,
       {"DOOR32.SYS: COM1: the call uses the drop file's line handle 5, which the BBS opens for "
        "the call (outside one it is not open)"},
       {{"TOVRAN_COM1", ""}},
       true},
      {"a colour line of three values",
       {},
       [](FixtureSet& f) { f.config.colors = "7,15,3"; },
       nullptr,
       {"tovran.cfg line 12: not a colour number 0 to 15 (for example 14,7,15,3,11,14,10,7,15): "
        "colour 3 \"\", 4 \"\", 5 \"\", 6 \"\", 7 \"\", 8 \"\": the door sends no colour for "
        "these"}},
      {"AUTO QUIT in two words",
       {},
       [](FixtureSet& f) { f.config.autoQuit = "AUTO QUIT"; },
       nullptr,
       {"tovran.cfg line 13: \"AUTO QUIT\" does not hold the word AUTOQUIT: the door does not go "
        "back to the BBS by itself after a transfer"}},
      {"a header that is not there",
       {},
       [](FixtureSet& f) { f.config.headerPath = "NOHEAD.TXT"; },
       nullptr,
       {"tovran.cfg line 3: the header NOHEAD.TXT cannot be read (error 2); NOHEAD.TXT is "
        "DIR/NOHEAD.TXT here (relative to the door's current folder): the listing goes without "
        "it"}},
      {"an archiver that is not there",
       {},
       [](FixtureSet& f) { f.config.archivers = {"Z,ZIP,/nonexistent/zip -q"}; },
       nullptr,
       {"tovran.cfg line 9: cannot run /nonexistent/zip: /nonexistent/zip does not exist: the "
        "archive fails when it is chosen"}},
      {"a read-only file at the listing's path",
       {},
       nullptr,
       [](const std::string& dir) {
         // The mode is set after the writing, since an ordinary user cannot open a file of mode
         // 0444 for writing.
         WriteFileBytes(dir + "/NEWFILES.TXT", "the SysOp's");
         ::chmod((dir + "/NEWFILES.TXT").c_str(), 0444);
       },
       {"tovran.cfg line 2: the listing NEWFILES.TXT is read-only or not a file the door may "
        "write; NEWFILES.TXT is DIR/NEWFILES.TXT here (relative to the door's current folder): "
        "the run stops with exit code 5 when it is made"}},
      {"the archive's folder not there",
       {},
       [](FixtureSet& f) { f.config.archiveBase = "OUT\\NEWFILES"; },
       nullptr,
       {"tovran.cfg line 6: the archive OUT\\NEWFILES.ZIP's folder is not there; "
        "OUT\\NEWFILES.ZIP is DIR/OUT/NEWFILES.ZIP here (relative to the door's current "
        "folder): the run stops with exit code 3 when it is made"}},
      {"one configuration for every node, the node given by -N",
       {"-N", "2"},
       [](FixtureSet& f) {
         // With -N 2 both paths lie in NODE2, which the case makes after the board is written.
         // Without that folder the check would have a missing folder to tell.
         f.config.listingPath = "NODE*N\\NEWFILES.TXT";
         f.config.archiveBase = "NODE*N\\NEWFILES";
         // The listing is in a folder here, so -j is needed for the case to stay without findings.
         f.config.archivers = {"Z,ZIP,zip -j -q"};
       },
       [](const std::string& dir) { std::filesystem::create_directory(dir + "/NODE2"); },
       {}},
      {"*N with no node known",
       {},
       [](FixtureSet& f) {
         // Neither the arguments nor the drop file give a node, so *N cannot be replaced. The door
         // would stop at this path, and that is the one finding expected.
         f.config.listingPath = "NODE*N\\NEWFILES.TXT";
         f.config.archivers = {"Z,ZIP,zip -j -q"};
       },
       nullptr,
       {"Runtime error 3 (path not found): tovran.cfg line 2: NODE*N\\NEWFILES.TXT; *N stands "
        "for the node number, and no node number is known: give the door the node with -N, or a "
        "drop file that names it: the door stops there with exit code 3"}},
      {"a node's drop file naming a port with no line",
       {"-N", "1"},
       [](FixtureSet& f) {
         // The path becomes NODE1\DORINFO1.DEF with -N 1, and the finding names the file in that
         // form.
         f.config.dropFilePath = "NODE*N\\DORINFO1.DEF";
         // COM2 makes the door look at TOVRAN_COM2 and not at the working line in TOVRAN_COM1.
         // DIR/noline is not made by the case, so opening it fails.
         f.drop.portLine = "COM2";
       },
       nullptr,
       {"NODE1\\DORINFO1.DEF: COM2: TOVRAN_COM2=DIR/noline cannot be opened: No such file or "
        "directory: a "
        "call goes on at the local console only (with none, it ends)"},
       {{"TOVRAN_COM2", "DIR/noline"}}},
      {"a character set that is none of the three",
       {},
       nullptr,
       nullptr,
       {"TOVRAN_CHARSET: \"latin1\" is not cp437, utf8 or auto: the caller gets code page 437"},
       {{"TOVRAN_CHARSET", "latin1"}}},
      {"no drop file",
       {},
       [](FixtureSet& f) { f.writeDropFile = false; },
       nullptr,
       {"DORINFO1.DEF: Runtime error 2 (file not found): DORINFO1.DEF; DORINFO1.DEF is "
        "DIR/DORINFO1.DEF here (relative to the door's current folder): the door stops there "
        "with exit code 2"}},
      {"the caller not in users.dat",
       {},
       [](FixtureSet& f) { f.drop.firstName = "Jane"; },
       nullptr,
       {"users.dat: Runtime error 100 (disk read error): RG\\DATA\\users.dat; caller JANE SMITH "
        "is not in users.dat; RG\\DATA\\users.dat is DIR/RG/DATA/users.dat here (relative to the "
        "door's current folder): the door stops there with exit code 100"}},
      {"an area's list file not there",
       {},
       nullptr,
       [](const std::string& dir) { std::filesystem::remove(dir + "/RG/DATA/GENERAL.DIR"); },
       {"RG\\DATA\\FBASES.dat area 1 \"GENERAL\": RG\\DATA\\GENERAL.DIR is not there: the door "
        "makes it empty and lists no file of the area"}},
      {"a /S date without its leading -",
       {"/S", "12/15/94"},
       SysOpBoard(),
       nullptr,
       {"the command line: /S date \"12/15/94\" has no leading -: the door drops the \"1\" and "
        "lists from 02/15/94"}},
      {"a /S date of one-digit month and day, read as a date",
       {"/S", "-6/5/24"},
       SysOpBoard(),
       nullptr,
       {}},
      {"a /S date that is no date",
       {"/S", "-6/15/1994"},
       SysOpBoard(),
       nullptr,
       {"the command line: /S date \"-6/15/1994\" is not -MM/DD/YY: the door reads "
        "\"6/15/1994\", no date: all or no files may be listed"}},
      {"a trailing blank on tovranno.cfg's count",
       {"/S"},
       [](FixtureSet& f) {
         // This must come first: sysopConfig has to hold a value before the next line reaches into
         // it.
         SysOpBoard()(f);
         f.sysopConfig->excluded = {"GENERAL"};
       },
       [](const std::string& dir) { ReplaceLine(dir + "/tovranno.cfg", 7, "1 "); },
       {"tovranno.cfg line 7: \"1 \" is not a clean number (a trailing blank): the door reads 0 "
        "excluded areas, so every area is listed",
        "tovranno.cfg: line 8 on are past the last line the door reads (7): it reads none of "
        "them"}},
      {"no tovranno.cfg",
       {"/S"},
       nullptr,
       nullptr,
       {"tovranno.cfg: Runtime error 2 (file not found): tovranno.cfg; tovranno.cfg is "
        "DIR/tovranno.cfg here (relative to the door's current folder): the run stops there with "
        "exit code 2"}},
  };
  PtyPair line;  // the caller's line as the settings name it; never opened by the check
  for (const CheckCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The path with symbolic links resolved. It takes the place of DIR in the expected texts,
    // which must match the paths the door prints from its current folder.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    FixtureSet set = CallerFixture();
    if (c.board) c.board(set);
    WriteFixtureSet(set, root);
    if (c.after) c.after(root);
    // Taken after all changes of the case and before the run, so any difference found later comes
    // from the check.
    const auto before = SnapshotTree(root);
    std::map<std::string, std::string> settings = DriveSettings(set, root);
    settings["TOVRAN_COM1"] = line.slavePath();
    // The log's path is inside the board's folder, so a check that started a call log would show
    // up in the second snapshot.
    settings["TOVRAN_LOG"] = root + "/calls.log";
    // Last, so that a case's own settings replace those above.
    for (const auto& [name, value] : c.settings) settings[name] = WithDir(value, root);
    std::vector<std::string> args{"--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CapturedRun run = RunCaptured(TOVRAN_BINARY, args, root, settings);
    std::string expected;
    for (const std::string& line : c.says) expected += WithDir(line, root) + "\n";
    // Notes alone leave the board in order: the expected output is then the notes followed by the
    // closing line, with exit code 0.
    const bool inOrder = c.says.empty() || c.notesOnly;
    if (inOrder) {
      // The test for no arguments comes first, so args[0] is not read from an empty list. {"-N",
      // "2"} gives tovran.cfg, {"/S"} gives tovranno.cfg.
      expected += std::string("tovran --check: nothing wrong found in ") +
                  (c.args.empty() || c.args[0] != "/S" ? "tovran.cfg" : "tovranno.cfg") +
                  " and the files it names\n";
    }
    EXPECT_EQ(run.out, expected) << run.err;
    EXPECT_EQ(run.exitCode, inOrder ? 0 : 1);
    EXPECT_EQ(SnapshotTree(root), before) << "the check changed the board";
  }
}

// The demo board as `make demo` writes it: nothing to report.
TEST(SetupCheck, TheDemoBoardIsInOrder) {
  TempDir dir;
  // The demo is built from the source tree's examples into the temporary folder, so the source
  // tree is not the place the check runs in.
  CapturedRun made =
      RunCaptured(std::string(TOVRAN_BUILD_DIR) + "/democall",
                  {std::string(TOVRAN_SOURCE_DIR) + "/examples/demo", dir / "demo", TOVRAN_BINARY},
                  "", {}, 90'000);
  // Stops the test here, since without a finished board the check's findings would say nothing
  // about the demo.
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  PtyPair line;
  const std::string demo = dir / "demo";
  // The run starts in the door's own folder, where it looks for tovran.cfg. TOVRAN_DRIVE_C makes
  // C: the demo's C folder; without it, C: would mean the host's root and the board's files would
  // not be found there.
  CapturedRun run =
      RunCaptured(TOVRAN_BINARY, {"--check"}, demo + "/C/DOORS/TOVRAN",
                  {{"TOVRAN_DRIVE_C", demo + "/C"}, {"TOVRAN_COM1", line.slavePath()}});
  EXPECT_EQ(run.out, "tovran --check: nothing wrong found in tovran.cfg and the files it names\n");
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace tovran::testing
