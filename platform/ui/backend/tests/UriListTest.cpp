// Dropped-file lists from X clients: which URIs become paths, and how lines are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/backend/UriList.h"

namespace {

std::vector<std::string> Parse(const std::string& list) { return tkx::ui::ParseUriList(list.data(), list.size()); }

}  // namespace

TEST(UriList, LocalFileUrisBecomePathsAndEverythingElseIsRefused)
{
    struct Case {
        const char* uri;
        const char* path;  // null: refused
    } cases[] = {
        {"file:///home/ann/Pine.kmx", "/home/ann/Pine.kmx"},
        {"file://localhost/home/ann/Pine.kmx", "/home/ann/Pine.kmx"},
        {"FILE://LocalHost/x", "/x"},
        {"file:///a%20b/c%2Fd%25.kmx", "/a b/c/d%.kmx"},
        {"file:///caf%C3%A9", "/caf\xC3\xA9"},
        {"file:///", "/"},
        {"file://otherhost/etc/passwd", nullptr},
        {"file:/home/ann/Pine.kmx", nullptr},
        {"file://", nullptr},
        {"file://localhost", nullptr},
        {"http://example.com/Pine.kmx", nullptr},
        {"/home/ann/Pine.kmx", nullptr},
        {"file:///bad%2", nullptr},
        {"file:///bad%zz", nullptr},
        {"file:///zero%00byte", nullptr},
        {"file:///a?query", nullptr},
        {"file:///a#fragment", nullptr},
        {"file:///tab\there", nullptr},
    };
    for (const Case& c : cases) {
        std::string path = "left over";
        const bool ok = tkx::ui::FileUriToPath(c.uri, path);
        EXPECT_EQ(ok, c.path != nullptr) << c.uri;
        EXPECT_EQ(path, c.path ? c.path : "") << c.uri;
    }
    std::string path;
    EXPECT_FALSE(tkx::ui::FileUriToPath("file:///" + std::string(5000, 'a'), path));  // longer than any path
}

TEST(UriList, LinesCommentsAndForeignUrisOfAList)
{
    struct Case {
        std::string list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///a\r\nfile:///b\r\n", {"/a", "/b"}},
        {"file:///a\r\nfile:///b", {"/a", "/b"}},          // no end after the last line
        {"file:///a\nfile:///b\n", {"/a", "/b"}},          // a lone LF, as some sources send
        {"# a comment\r\nfile:///a\r\n\r\n#file:///b\r\n", {"/a"}},
        {"http://x/y\r\nfile:///a\r\nfile://far/b\r\n", {"/a"}},
        {"", {}},
        {"\r\n\r\n", {}},
        {std::string("file:///a\0b\r\nfile:///c\r\n", 24), {"/c"}},  // a zero byte spoils its line only
        {"file:///a\r\r\nfile:///b\r\n", {"/b"}},  // a stray CR stays in its line: a control byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.list), c.paths) << c.list;
    // A list longer than the limit keeps its first paths.
    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "file:///f" + std::to_string(i) + "\r\n";
    EXPECT_EQ(tkx::ui::ParseUriList(many.data(), many.size(), 3), (std::vector<std::string>{"/f0", "/f1", "/f2"}));
    EXPECT_TRUE(tkx::ui::ParseUriList(nullptr, 10).empty());
}
