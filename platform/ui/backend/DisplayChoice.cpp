// A program's display back end, chosen once at its start from the environment.
#include "platform/ui/backend/DisplayChoice.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/GdiSettings.h"
#include "platform/ui/backend/X11Backend.h"

namespace tkx::ui {

DisplayKind StartDisplayBackend()
{
    const char* forced = std::getenv("TKX_DISPLAY_BACKEND");
    const std::string choice = forced ? forced : "";
    if (choice == "headless")
        return DisplayKind::Headless;
    if (!choice.empty() && choice != "x11")
        std::fprintf(stderr, "[display] TKX_DISPLAY_BACKEND=%s is neither \"headless\" nor \"x11\"; choosing by DISPLAY\n",
                     choice.c_str());
    const char* display = std::getenv("DISPLAY");
    if (choice != "x11" && (!display || !*display))
        return DisplayKind::Headless;
    std::string why;
    std::unique_ptr<X11Backend> x11 = X11Backend::Open(nullptr, true, &why);
    if (!x11) {
        // Without a reachable display the program still runs, headless.
        if (choice == "x11")
            std::fprintf(stderr, "[display] %s; running without a display\n", why.c_str());
        return DisplayKind::Headless;
    }
    // A lost connection is a closed socket: its writes fail, they must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const SIZE screen = x11->ScreenSize();
    tkx::gdi::SetScreen(screen.cx, screen.cy, 32);
    SetBackend(std::move(x11));
    return DisplayKind::X11;
}

}  // namespace tkx::ui
