// Menus, accelerator tables and icons built from their resources by the window system's
// builders.
#include "platform/ui/core/WinUserApi.h"
#include "platform/ui/resources/WinResources.h"

HMENU LoadMenuA(HINSTANCE module, LPCSTR name)
{
    tkx::ui::MenuTemplate menu;
    if (!tkx::resources::LoadMenuTemplate(module, name, menu))
        return nullptr;
    return tkx::ui::CreateMenuFromTemplate(menu);
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name)
{
    std::vector<ACCEL> table;
    if (!tkx::resources::LoadAcceleratorTable(module, name, table))
        return nullptr;
    return CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
}

HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    // Without a module an IDI_xxx name is one of the window system's own icons; any other name
    // is looked for in the program's own resources.
    if (!module)
        if (HICON standard = tkx::ui::StandardIcon(name))
            return standard;
    tkx::ui::IconImage icon;
    if (!tkx::resources::LoadIconImage(module, name, icon))
        return nullptr;
    return tkx::ui::CreateIconFromImage(icon);
}
