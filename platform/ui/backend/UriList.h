// Lists of dropped files as X clients send them ("text/uri-list"): local file URIs turned into
// paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tkx::ui {

// The local path a "file://" URI names: the host empty or "localhost", the path absolute and
// percent-decoded. False for any other URI, a bad escape, a zero byte or a query or fragment.
bool FileUriToPath(const std::string& uri, std::string& path);

// The paths of a URI list in its order: lines ended by CRLF (a lone LF is taken too), comment
// lines starting with '#' and empty lines skipped, every URI that is not a local file URI left
// out. At most `maxPaths` paths are kept; the rest of a longer list is left out.
std::vector<std::string> ParseUriList(const char* data, size_t size, size_t maxPaths = 4096);

}  // namespace tkx::ui
