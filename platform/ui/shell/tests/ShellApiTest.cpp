// Dropped-file handles: the count, each path with its length and a short buffer, freeing, and
// the windows that take drops.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/shell/ShellApi.h"

TEST(DroppedFiles, TheHandleListsThePathsInDropOrder)
{
    HDROP drop = tkx::shell::CreateDrop({"/home/me/Valley.kmx", "/home/me/Pine.kmx", "/tmp/link.kmx"});
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
    EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 17u);  // the length alone
    char path[MAX_PATH];
    EXPECT_EQ(DragQueryFileA(drop, 0, path, sizeof path), 19u);
    EXPECT_STREQ(path, "/home/me/Valley.kmx");
    EXPECT_EQ(DragQueryFileA(drop, 2, path, sizeof path), 13u);
    EXPECT_STREQ(path, "/tmp/link.kmx");
    // A short buffer gets what fits and its zero.
    char small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(DragQueryFileA(drop, 1, small, sizeof small), 5u);
    EXPECT_STREQ(small, "/home");
    EXPECT_EQ(DragQueryFileA(drop, 1, small, 0), 0u);
    EXPECT_EQ(DragQueryFileA(drop, 3, path, sizeof path), 0u);
    DragFinish(drop);
    // A finished or unknown handle names nothing.
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFileA(drop, 0, path, sizeof path), 0u);
    EXPECT_EQ(DragQueryFileA(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(drop);

    HDROP none = tkx::shell::CreateDrop({});
    EXPECT_EQ(DragQueryFileA(none, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(none);
}

TEST(DroppedFiles, WindowsTakeDropsOnlyWhenMarked)
{
    HWND a = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x100));
    HWND b = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x200));
    EXPECT_FALSE(tkx::shell::AcceptsDroppedFiles(a));
    DragAcceptFiles(a, TRUE);
    EXPECT_TRUE(tkx::shell::AcceptsDroppedFiles(a));
    EXPECT_FALSE(tkx::shell::AcceptsDroppedFiles(b));
    DragAcceptFiles(a, FALSE);
    EXPECT_FALSE(tkx::shell::AcceptsDroppedFiles(a));
    DragAcceptFiles(b, TRUE);
    tkx::shell::ForgetWindow(b);
    EXPECT_FALSE(tkx::shell::AcceptsDroppedFiles(b));
}
