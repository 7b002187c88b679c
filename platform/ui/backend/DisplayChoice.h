// The choice of a program's display back end at its start: X11 when a display is reachable,
// headless otherwise; TKX_DISPLAY_BACKEND ("headless", "x11") forces one.
#pragma once

namespace tkx::ui {

enum class DisplayKind { Headless, X11 };

// Installs the back end for a program (tests keep the harness's headless screen and never call
// this). A forced X11 that cannot open its display says so on standard error and runs headless.
DisplayKind StartDisplayBackend();

}  // namespace tkx::ui
