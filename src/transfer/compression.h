// The compression step after the listing is complete: the files' display names, the
// listing's size, the archiver's command line and the report of the result.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace tovran {

// The characters of path after its last "/", ":" or "\"; the whole path when it has none.
// At most 80 characters.
std::string FileNamePart(std::string_view path);
// After the listing is complete: names and sizes, MakeArchive and ReportCompression.
void CompressionStep(Door& door);
// The listing's size, then (when the listing is compressed) the archiver's command line built
// and run.
void MakeArchive(Door& door);
// The completion line, then (when compressed) the archive's size.
void ReportCompression(Door& door);

}  // namespace tovran
