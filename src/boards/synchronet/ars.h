// Synchronet's access requirement strings (ARS): parsed once, then tested on a caller's facts
// the way the BBS tests them, left to right, an AND chain ending at its first false term and
// an OR ending the test at a true result. A keyword the door does not test, a malformed rule
// or a fact the caller's record lacks makes the answer "cannot evaluate", and the area stays
// hidden.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovran::synchronet {

// What the rules may ask of a caller; an empty fact cannot be tested.
struct ArsFacts {
  std::optional<int> level;
  std::optional<int> age;
  std::optional<char> sex;
  std::optional<std::uint32_t> flags[4];  // FLAG1 to FLAG4, bit 0 = A
  std::optional<std::uint32_t> exempt;
  std::optional<std::uint32_t> rest;
  std::optional<bool> ansi;
  std::optional<bool> deleted;
  std::optional<bool> inactive;
  std::optional<int> userNumber;
  std::optional<std::string> alias;
  std::optional<int> logons;
  std::optional<int> daysSinceLastOn;
  std::optional<std::uint32_t> uploads, downloads;
  std::optional<std::uint64_t> uploadBytes, downloadBytes;
  std::optional<int> weekday;      // 0 Sunday to 6 Saturday, local time
  std::optional<int> minuteOfDay;  // local time
};

enum class ArsAnswer { kAllow, kDeny, kCannotEvaluate };

struct ArsTerm {
  enum Kind {
    kOr,
    kBegin,
    kEnd,
    kLevel,
    kAge,
    kSex,
    kFlag,
    kExempt,
    kRest,
    kAnsi,
    kSysop,
    kGuest,
    kQnode,
    kDeleted,
    kInactive,
    kUser,
    kUserName,
    kLogons,
    kLastOn,
    kDay,
    kTime,
    kUploads,
    kUploadK,
    kDownloads,
    kDownloadK,
    kAlwaysTrue,   // BPS, and the systems the door runs on (UNIX, LINUX, DOS)
    kAlwaysFalse,  // the systems it does not run on, LOCAL, QUIET, WIP
  };
  Kind kind = kLevel;
  bool negated = false;
  bool equal = false;
  int number = 0;  // the numeric argument, or the flag set (0 to 3)
  char letter = 0;
  std::string text;
};

struct ParsedArs {
  std::vector<ArsTerm> terms;
  // The first part of the rule the door cannot test, empty when it tests all of it.
  std::string unreadable;
};

ParsedArs ParseArs(std::string_view ars);

// An empty rule allows everyone.
ArsAnswer EvaluateArs(const ParsedArs& ars, const ArsFacts& facts);

}  // namespace tovran::synchronet
