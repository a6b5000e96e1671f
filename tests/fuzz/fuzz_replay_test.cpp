// Every input of the fuzz targets' seed corpus (and every crash kept there once it was fixed)
// goes through its target in the normal build, so the rules the fuzzers check hold in the
// ordinary test run as well.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_support.h"
#include "support/fake_platform.h"

namespace tovran::fuzz {
namespace {

struct Target {
  const char* name;
  FuzzFunction function;
};
const Target kTargets[] = {
    {"config", FuzzConfigFiles},
    {"area_scan", FuzzAreaScan},
    {"acs", FuzzCheckAcs},
    {"caller_files", FuzzCallerFiles},
    {"key_decoding", FuzzKeyDecoding},
    {"caller_run", FuzzCallerRun},
    {"caller_keys", FuzzCallerKeys},
    {"telnet", FuzzTelnet},
};

TEST(FuzzReplay, SeedCorpusKeepsTheRules) {
  SetReplayMode(true);
  for (const Target& t : kTargets) {
    const std::filesystem::path dir =
        std::filesystem::path(TOVRAN_SOURCE_DIR) / "tests/fuzz/corpus" / t.name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = testing::ReadFileBytes(entry.path().string());
      ++inputs;
      try {
        t.function(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      } catch (const RuleBroken& broken) {
        ADD_FAILURE() << t.name << " " << entry.path().filename() << ": " << broken.what();
      }
    }
    EXPECT_GT(inputs, 0) << t.name;
  }
}

}  // namespace
}  // namespace tovran::fuzz
