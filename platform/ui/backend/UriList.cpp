// Parsing "text/uri-list" into local paths: only file URIs of this machine, percent-decoded.
#include "platform/ui/backend/UriList.h"

#include <cctype>

namespace tkx::ui {

namespace {

// Longer paths than this name nothing a program could open.
constexpr size_t kMaxPath = 4096;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks both strings in step, then demands that both have ended, so a mere prefix is no match. The
// casts are needed because std::tolower is undefined for the negative values a signed char gives
// for bytes above 0x7F.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

bool FileUriToPath(const std::string& uri, std::string& path)
{
    path.clear();
    static const char kScheme[] = "file://";
    const size_t schemeLength = sizeof kScheme - 1;
    if (uri.size() <= schemeLength || !EqualNoCase(uri.substr(0, schemeLength), kScheme))
        return false;
    const size_t slash = uri.find('/', schemeLength);
    if (slash == std::string::npos)
        return false;
    const std::string host = uri.substr(schemeLength, slash - schemeLength);
    if (!host.empty() && !EqualNoCase(host, "localhost"))
        return false;
    std::string out;
    for (size_t i = slash; i < uri.size(); ++i) {
        char c = uri[i];
        // A query or fragment has no place in a dropped file's name; a raw control byte neither.
        if (c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '%') {
            if (i + 2 >= uri.size())
                return false;
            int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The zero test follows the decoding
            // because "%00" gets past the raw byte test above.
            c = static_cast<char>(high * 16 + low);
            if (c == '\0')
                return false;
            i += 2;
        }
        out.push_back(c);
        if (out.size() > kMaxPath)
            return false;
    }
    // Only a wholly decoded URI gets here; after a failure the caller's path stays empty from the
    // clear at the top.
    path.swap(out);
    return true;
}

std::vector<std::string> ParseUriList(const char* data, size_t size, size_t maxPaths)
{
    std::vector<std::string> paths;
    if (!data)
        return paths;
    size_t start = 0;
    while (start < size && paths.size() < maxPaths) {
        size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        // A line longer than any path is passed over whole.
        if (stop > start && data[start] != '#' && stop - start <= kMaxPath + 64) {
            std::string path;
            if (FileUriToPath(std::string(data + start, stop - start), path))
                paths.push_back(std::move(path));
        }
        // Steps over the line feed. A last line without one gives size + 1, which ends the loop
        // too.
        start = end + 1;
    }
    return paths;
}

}  // namespace tkx::ui
