// The framework's command-line record (CCommandLineInfo) and the parsing of the program's
// arguments into it. On Linux a path starts with '/', so only the known switch words after '/'
// or '-' ("pt", "p", "dde", "Unregister", "Unregserver") are switches; every other argument,
// "/home/..." among them, is a file.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override = default;

    // One argument: `param` without its '/' or '-' when `flag` is set; `last` for the last one.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 } m_nShellCommand;

    CString m_strFileName;
    // The print-to form's second to fourth arguments: printer, driver and port.
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* param);
    void ParseParamNotFlag(const char* param);
    void ParseLast(BOOL last);
};

namespace tkx::app {

// True when `argument` is one of the switch words after '/' or '-'.
bool IsSwitch(const char* argument);
// Feeds argv[1..argc-1] to the record: switches without their first character and flagged,
// everything else whole.
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);

// The program's arguments as main received them (argv[0] first). Without a call, or after one
// with argc 0, they are read from /proc/self/cmdline.
void SetCommandLine(int argc, const char* const* argv);
std::vector<std::string> CommandLine();

}  // namespace tkx::app
