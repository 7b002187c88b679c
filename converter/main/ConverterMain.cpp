// The converter program: its one application object and the framework's entry point, on the
// display back end the start chooses.
#include "converter/ConvertApp.h"
#include "platform/ui/backend/DisplayChoice.h"

CConvertApp theApp;

int main(int argc, char** argv)
{
    tkx::ui::StartDisplayBackend();
    return AfxWinMain(argc, argv);
}
