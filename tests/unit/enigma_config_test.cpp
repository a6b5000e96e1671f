// ENiGMA½'s HJSON configuration, in the shapes its own template and documentation use, and
// its ACS strings in tables.
#include <gtest/gtest.h>

#include <string>

#include "boards/enigma/enigma_acs.h"
#include "boards/enigma/hjson.h"

namespace tovran {
namespace {

// Written after the shape of ENiGMA½'s config template and its file base documentation.
constexpr const char* kConfig = R"(
{
    /*
        ./\/\.' ENiGMA½ System Configuration -/--/-------- - --   -
        This configuration is in HJSON (http://hjson.org/) format.
    */

    general: {
        //  Your BBS Name!
        boardName: Tovran Test Board

        prettyBoardName : '|08Tovran'
        maxConnections	: 0
    }

    # a hash comment
    fileBase: {
        areaStoragePrefix: /enigma-bbs/file_base
        storageTags: {
            retro_pc_dos: "dos" // relative
            scene_files:  "/path/to/scene/*"  // wildcard
        }
        areas: {
            retro_pc: { // an area tag!
                name: Retro PC
                desc: Oldschool PC/DOS
                storageTags: [ "retro_pc_dos", "retro_pc_bbs" ]
                hashTags: ["retro", "pc", "dos" ]
                acs: {
                    //  only l33t may download
                    download: GM[l33t]|UP10
                }
            }
            uploads: {
                name: "Uploads"
                sort: 2,
                acs: {
                    read: GM[users] & !GM[lamerz]
                    write: GM[users]
                },
                note:
                    '''
                    first line
                      indented line
                    '''
            },
        }
    }
    users: {
        requireActivation: false,
        newUserNames: []
        ratio: 1.5e2
        nothing: null
    }
}
)";

TEST(Hjson, EnigmaConfigurationShapes) {
  HjsonValue root = ParseHjson(kConfig);
  ASSERT_TRUE(root.IsObject());
  const HjsonValue* general = root.Find("general");
  ASSERT_TRUE(general);
  EXPECT_EQ(general->Find("boardName")->text, "Tovran Test Board");
  EXPECT_EQ(general->Find("prettyBoardName")->text, "|08Tovran");
  // The key is followed by a tab before its colon, which must end up neither in the name nor in
  // the value.
  EXPECT_EQ(general->Find("maxConnections")->kind, HjsonValue::Kind::number);
  const HjsonValue* fileBase = root.Find("fileBase");
  ASSERT_TRUE(fileBase);
  EXPECT_EQ(fileBase->Find("areaStoragePrefix")->text, "/enigma-bbs/file_base");
  EXPECT_EQ(fileBase->Find("storageTags")->Find("retro_pc_dos")->text, "dos");
  const HjsonValue* areas = fileBase->Find("areas");
  ASSERT_TRUE(areas);
  // The comma after the last area must not make a third, empty member. Members keep the order of
  // the text, so they can be checked by index.
  ASSERT_EQ(areas->members.size(), 2u);
  EXPECT_EQ(areas->members[0].first, "retro_pc");
  EXPECT_EQ(areas->members[1].first, "uploads");
  const HjsonValue& retro = areas->members[0].second;
  EXPECT_EQ(retro.Find("name")->text, "Retro PC");
  ASSERT_EQ(retro.Find("storageTags")->items.size(), 2u);
  EXPECT_EQ(retro.Find("storageTags")->items[1].text, "retro_pc_bbs");
  // Without quotes the value runs to the end of its line, so the brackets and the bar belong to
  // the text and do not open an array.
  EXPECT_EQ(retro.Find("acs")->Find("download")->text, "GM[l33t]|UP10");
  const HjsonValue& uploads = areas->members[1].second;
  EXPECT_EQ(uploads.Find("name")->text, "Uploads");
  // A number may be followed by a comma, and its text is kept as written but without that comma:
  // "2," gives "2".
  EXPECT_EQ(uploads.Find("sort")->kind, HjsonValue::Kind::number);
  EXPECT_EQ(uploads.Find("sort")->text, "2");
  EXPECT_EQ(uploads.Find("acs")->Find("read")->text, "GM[users] & !GM[lamerz]");
  // The indentation of the opening quotes is taken off each line, so the second line keeps just
  // its two extra spaces. The line break before the closing quotes is dropped.
  EXPECT_EQ(uploads.Find("note")->text, "first line\n  indented line");
  const HjsonValue* users = root.Find("users");
  EXPECT_EQ(users->Find("requireActivation")->kind, HjsonValue::Kind::boolean);
  EXPECT_EQ(users->Find("requireActivation")->text, "false");
  EXPECT_TRUE(users->Find("newUserNames")->items.empty());
  EXPECT_EQ(users->Find("ratio")->kind, HjsonValue::Kind::number);
  EXPECT_EQ(users->Find("nothing")->kind, HjsonValue::Kind::null);
}

// A value without quotes is a number or a boolean only when nothing but a separator follows it.
// "12," is a number, while "1 apple" and "true story" turn the whole rest of the line into text,
// comma and hash included.
TEST(Hjson, QuotelessTextRunsToTheLineEnd) {
  HjsonValue root =
      ParseHjson("a: 1 apple, # not a comment\nb: true story\nc: 12,\nd: \"x\\ty\\u00bd\"\n");
  EXPECT_EQ(root.Find("a")->text, "1 apple, # not a comment");
  EXPECT_EQ(root.Find("a")->kind, HjsonValue::Kind::text);
  EXPECT_EQ(root.Find("b")->text, "true story");
  EXPECT_EQ(root.Find("c")->kind, HjsonValue::Kind::number);
  EXPECT_EQ(root.Find("d")->text, "x\ty\xC2\xBD");
}

TEST(Hjson, BrokenTextsNameTheirLine) {
  // In turn: an object left open, an array closed by a brace, a quoted string cut off by its line
  // end, a comment left open, a key without a colon, a ''' text left open, and text after the
  // root's closing brace.
  const char* broken[] = {"{ a: 1",  "{ a: [1, 2 }",     "{\n a: \"open\n}", "{ /* never closed",
                          "{ a 1 }", "{ a: ''' never }", "{ a: 1 } extra"};
  for (const char* text : broken) EXPECT_THROW(ParseHjson(text), HjsonError) << text;
  try {
    ParseHjson("{\n\n  b: ,\n}");
    FAIL();
  } catch (const HjsonError& e) {
    EXPECT_EQ(e.Line(), 3u);
  }
}

// One access string and its answer. The answer has three values, because a string can ask for
// something the stored facts do not hold.
struct AcsCase {
  const char* acs;
  AccessAnswer expected;
};

TEST(EnigmaAcs, CodesAndGrammar) {
  EnigmaFacts facts;
  facts.userId = 7;
  facts.groups = {"users", "l33t"};
  // The properties are strings, as stored, and the numeric codes have to convert them. PC200 is 10
  // posts over 5 logins, exactly 200%, and passes; UP10 fails on 3 uploads.
  facts.properties = {{"login_count", "5"},    {"post_count", "10"},    {"ul_total_count", "3"},
                      {"dl_total_count", "6"}, {"account_status", "2"}, {"message_conf", "local"}};
  facts.age = 17;
  facts.weekday = 2;
  facts.minutesPastMidnight = 600;
  // Numeric limits are tried at the value and one past it, as with NC5 and NC6, since reaching the
  // limit is enough. Codes side by side count as joined by "&". An unknown operand leaves the
  // answer open only when it could change it: "GM[sysops] & LC" is already no and "ID7 | TW80"
  // already yes, but "GM[users] & LC" hangs on LC. Negating an unknown leaves it unknown.
  // Malformed or empty text is a plain refusal, not an unknown.
  const AcsCase cases[] = {
      {"GM[users]", AccessAnswer::allow},
      {"GM[sysops]", AccessAnswer::deny},
      {"GM[sysops, l33t]", AccessAnswer::allow},
      {"!GM[banned]", AccessAnswer::allow},
      {"GM[users] & !GM[l33t]", AccessAnswer::deny},
      {"GM[users] NC5", AccessAnswer::allow},
      {"GM[users]NC6", AccessAnswer::deny},
      {"ID7", AccessAnswer::allow},
      {"ID[1,42]", AccessAnswer::deny},
      {"ID1 | GM[l33t]", AccessAnswer::allow},
      {"AG18", AccessAnswer::deny},
      {"AG17", AccessAnswer::allow},
      {"AS2", AccessAnswer::allow},
      {"AS[0,1]", AccessAnswer::deny},
      {"NR50", AccessAnswer::allow},  // 3 / 6 = 50%
      {"NR51", AccessAnswer::deny},
      {"PC200", AccessAnswer::allow},
      {"UP10", AccessAnswer::deny},
      {"WD[0,6]", AccessAnswer::deny},
      {"WD2", AccessAnswer::allow},
      {"MM600", AccessAnswer::allow},
      {"PV[message_conf,local]", AccessAnswer::allow},
      {"PV[message_conf,remote]", AccessAnswer::deny},
      // "&" takes the rest of the text as its right side: no & (no | yes) is no.
      {"GM[sysops] & GM[nobody] | GM[users]", AccessAnswer::deny},
      {"GM[users] | GM[sysops] & GM[nobody]", AccessAnswer::allow},
      {"(GM[sysops] | ID7) & GM[users]", AccessAnswer::allow},
      // What the record cannot tell.
      {"SC", AccessAnswer::cannotEvaluate},
      {"GM[users] & LC", AccessAnswer::cannotEvaluate},
      {"GM[sysops] & LC", AccessAnswer::deny},
      {"ID7 | TW80", AccessAnswer::allow},
      {"!SC", AccessAnswer::cannotEvaluate},
      // What ENiGMA½ itself refuses.
      {"ZZ", AccessAnswer::deny},
      {"GM[users", AccessAnswer::deny},
      {"gm[users]", AccessAnswer::deny},
      {"GM[users] &", AccessAnswer::deny},
      {"", AccessAnswer::deny},
  };
  for (const auto& c : cases) EXPECT_EQ(EnigmaAcsCheck(c.acs, facts), c.expected) << c.acs;
}

// A code that is understood but finds its fact empty denies, unlike SC or LC above, which answer
// cannotEvaluate. The default read string also refuses a caller with no groups.
TEST(EnigmaAcs, AFactTheRecordLacksFails) {
  EnigmaFacts facts;  // no birth date, no account creation date
  EXPECT_EQ(EnigmaAcsCheck("AG1", facts), AccessAnswer::deny);
  EXPECT_EQ(EnigmaAcsCheck("AA1", facts), AccessAnswer::deny);
  EXPECT_EQ(EnigmaAcsCheck(kEnigmaDefaultReadAcs, facts), AccessAnswer::deny);
}

}  // namespace
}  // namespace tovran
