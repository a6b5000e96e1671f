// Whole-file reads and writes of host files, for the board writer and the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovran::testing {

std::string ReadFileBytes(const std::string& hostPath);
void WriteFileBytes(const std::string& hostPath, std::string_view bytes);
bool FileExists(const std::string& hostPath);
// The names in a host folder (not "." nor ".."), sorted; none for a folder that is not there.
std::vector<std::string> FolderEntries(const std::string& hostFolder);

}  // namespace tovran::testing
