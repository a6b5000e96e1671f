// config.json and dirs.json through nlohmann-json: fields WWIV leaves out take its defaults,
// fields of the wrong type are errors.
#include "boards/wwiv/wwiv_config.h"

#include <nlohmann/json.hpp>

namespace tovran {
namespace {

using nlohmann::json;

// Turns the two JSON texts into the data folder's name and the list of directories. Both readers
// parse the whole text here first, where the library's exceptions become WwivConfigError, and then
// check each level's type before looking inside it. The first error throws, so a caller gets a
// complete result or none.
json Parse(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    throw WwivConfigError(std::string("not valid JSON (") + e.what() + ")");
  }
}

std::string TextField(const json& object, const char* key) {
  auto it = object.find(key);
  // A missing key and an explicit null both read as empty, so a caller that needs the field has to
  // test for that itself.
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw WwivConfigError(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

std::string WwivDataDirectory(std::string_view configJson) {
  json root = Parse(configJson);
  if (!root.is_object()) throw WwivConfigError("not a JSON object");
  auto config = root.find("config");
  if (config == root.end() || !config->is_object()) throw WwivConfigError("no \"config\" object");
  std::string dataDir = TextField(*config, "datadir");
  if (dataDir.empty()) throw WwivConfigError("no \"datadir\"");
  return dataDir;
}

std::vector<WwivDirectory> WwivDirectories(std::string_view dirsJson) {
  json root = Parse(dirsJson);
  if (!root.is_object()) throw WwivConfigError("not a JSON object");
  auto dirs = root.find("dirs");
  if (dirs == root.end() || !dirs->is_array()) throw WwivConfigError("no \"dirs\" list");
  std::vector<WwivDirectory> out;
  out.reserve(dirs->size());
  for (const json& entry : *dirs) {
    if (!entry.is_object()) throw WwivConfigError("a directory that is not an object");
    WwivDirectory dir;
    dir.name = TextField(entry, "name");
    dir.fileName = TextField(entry, "filename");
    dir.path = TextField(entry, "path");
    dir.acs = TextField(entry, "acs");
    // Only a non-negative whole number is taken; a negative, a fraction or a text leaves mask at 0
    // and raises no error.
    if (auto mask = entry.find("mask"); mask != entry.end() && mask->is_number_unsigned())
      dir.mask = mask->get<unsigned>();
    // Of the four texts only this one must be present; the others may stay empty.
    if (dir.fileName.empty()) throw WwivConfigError("a directory without a \"filename\"");
    out.push_back(std::move(dir));
  }
  return out;
}

}  // namespace tovran
