// Drop handles as numbered lists of paths, and the windows that take drops.
#include "platform/ui/shell/ShellApi.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

// Keeps lists of dropped paths in one table for the whole process, keyed by a number that callers
// hold as an HDROP, beside the set of windows that take drops. CreateDrop stores a list,
// DragQueryFileA reads it and DragFinish erases it. The functions take the same lock before
// touching either collection.
struct Drops {
    std::mutex lock;
    std::map<uintptr_t, std::vector<std::string>> lists;
    // Handles run 0x4000, 0x4004 and so on; starting above zero keeps the first from being null,
    // and a finished number is not handed out again.
    uintptr_t next = 0x4000;
    std::set<HWND> accepting;
};

Drops& TheDrops()
{
    static Drops drops;
    return drops;
}

}  // namespace

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    auto it = d.lists.find(reinterpret_cast<uintptr_t>(drop));
    if (it == d.lists.end())
        return 0;
    const std::vector<std::string>& paths = it->second;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::string& path = paths[index];
    if (!buffer)
        return static_cast<UINT>(path.size());
    // Without this check size - 1 would wrap around to a huge unsigned count. With size 5,
    // "/a/b.note" yields "/a/b" and a zero, and 4 is returned.
    if (size == 0)
        return 0;
    const size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop)
{
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    d.lists.erase(reinterpret_cast<uintptr_t>(drop));
}

void DragAcceptFiles(HWND window, BOOL accept)
{
    if (!window)
        return;
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    if (accept)
        d.accepting.insert(window);
    else
        d.accepting.erase(window);
}

namespace tkx::shell {

HDROP CreateDrop(const std::vector<std::string>& paths)
{
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    uintptr_t id = d.next;
    d.next += 4;
    d.lists[id] = paths;
    return reinterpret_cast<HDROP>(id);
}

bool AcceptsDroppedFiles(HWND window)
{
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    return d.accepting.count(window) != 0;
}

void ForgetWindow(HWND window)
{
    Drops& d = TheDrops();
    std::lock_guard<std::mutex> g(d.lock);
    d.accepting.erase(window);
}

}  // namespace tkx::shell
