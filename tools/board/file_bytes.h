// Whole-file reads and writes of host files, for the board writer and the tests.
#pragma once

#include <string>
#include <string_view>

namespace tovran::testing {

std::string ReadFileBytes(const std::string& hostPath);
void WriteFileBytes(const std::string& hostPath, std::string_view bytes);
bool FileExists(const std::string& hostPath);

}  // namespace tovran::testing
