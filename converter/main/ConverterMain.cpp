// The converter program: its one application object and the framework's entry point.
#include "converter/ConvertApp.h"

CConvertApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
