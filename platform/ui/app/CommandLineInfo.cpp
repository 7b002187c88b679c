// The command-line record and the parsing of arguments into it.
#include "platform/ui/app/CommandLineInfo.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/base/WinBase.h"

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

// ParseLast runs after the argument is stored, so a file name given as the last argument still
// counts when the command is settled.
void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

// The print and DDE words must match in case, the unregister words need not. An unknown word
// changes nothing, and a later known switch replaces an earlier one.
void CCommandLineInfo::ParseParamFlag(const char* param)
{
    if (lstrcmpA(param, "pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (lstrcmpA(param, "p") == 0)
        m_nShellCommand = FilePrint;
    else if (lstrcmpiA(param, "Unregister") == 0 || lstrcmpiA(param, "Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (lstrcmpA(param, "dde") == 0)
        m_nShellCommand = FileDDE;
}

// Fills the first slot still empty, so "/pt" has to precede the printer: "/pt a.stg lp" sets file
// and printer, while "a.stg lp /pt" drops "lp".
void CCommandLineInfo::ParseParamNotFlag(const char* param)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last)
{
    if (!last)
        return;
    // Only the untouched default becomes FileOpen: "a.stg" opens, "/p a.stg" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

namespace {

struct Arguments {
    std::mutex lock;
    // Disengaged means nothing was set and differs from an engaged empty list, which CommandLine
    // returns as it is.
    std::optional<std::vector<std::string>> given;
};

Arguments& TheArguments()
{
    static Arguments arguments;
    return arguments;
}

}  // namespace

namespace tkx::app {

bool IsSwitch(const char* argument)
{
    if (!argument || (argument[0] != '/' && argument[0] != '-'))
        return false;
    const char* word = argument + 1;
    // Whole words are compared, so "/p" is a switch but "/private/a.stg" is a file.
    return lstrcmpA(word, "pt") == 0 || lstrcmpA(word, "p") == 0 || lstrcmpA(word, "dde") == 0 ||
           lstrcmpiA(word, "Unregister") == 0 || lstrcmpiA(word, "Unregserver") == 0;
}

void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv)
{
    // Skips the program name; with nothing after it ParseParam is not called and the record keeps
    // its constructor's values.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        const bool flag = IsSwitch(argument);
        info.ParseParam(flag ? argument + 1 : argument, flag ? TRUE : FALSE, i + 1 == argc ? TRUE : FALSE);
    }
}

void SetCommandLine(int argc, const char* const* argv)
{
    // Copies the strings before taking the lock, so the caller's argv need not outlive the call.
    std::vector<std::string> args;
    for (int i = 0; argv && i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    Arguments& a = TheArguments();
    std::lock_guard<std::mutex> g(a.lock);
    if (argc <= 0)
        a.given.reset();
    else
        a.given = std::move(args);
}

std::vector<std::string> CommandLine()
{
    Arguments& a = TheArguments();
    {
        std::lock_guard<std::mutex> g(a.lock);
        if (a.given)
            return *a.given;
    }
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // Each argument ends in a NUL: "app\0\0x\0" gives "app", "" and "x", and the last NUL adds no
    // extra empty entry.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

}  // namespace tkx::app
