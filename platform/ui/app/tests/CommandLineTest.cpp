// Command-line parsing: the switch words after '/' or '-', everything else a file, and the
// print-to form with its source and destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/app/CommandLineInfo.h"
#include "platform/ui/app/WinAppServices.h"

namespace {

// Checks how an argument list becomes a command, a file and up to three print-to fields. The first
// test runs a table of argument lists through Parse, which calls the parser directly and flattens
// the record into plain strings for comparison. The second goes the way a program does, setting
// process-wide arguments that CWinAppServices then reads, and puts them back afterwards.
struct Parsed {
    int command;
    std::string file, printer, driver, port;
};

Parsed Parse(const std::vector<const char*>& args)
{
    // The parser expects the program's name at index 0, so one is put in front and the table rows
    // list just the real arguments.
    std::vector<const char*> argv{"Converter"};
    argv.insert(argv.end(), args.begin(), args.end());
    CCommandLineInfo info;
    tkx::app::ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
    return Parsed{info.m_nShellCommand, info.m_strFileName.str(), info.m_strPrinterName.str(),
                  info.m_strDriverName.str(), info.m_strPortName.str()};
}

}  // namespace

TEST(CommandLine, SwitchWordsAreSwitchesAndEverythingElseIsAFile)
{
    using C = CCommandLineInfo;
    // The printer, driver and port default to empty, so rows name just what they expect. The rows
    // pin down that a switch must match as a whole word ("/ptx" and "/home/p" are files), that
    // "pt" is case-sensitive while "unregister" is not, and that a file before "/pt" makes the
    // next argument the printer.
    struct Case {
        std::vector<const char*> args;
        int command;
        std::string file, printer = "", driver = "", port = "";
    } cases[] = {
        {{}, C::FileNew, ""},
        {{"Valley.kmx"}, C::FileOpen, "Valley.kmx"},
        {{"/home/me/Valley.kmx"}, C::FileOpen, "/home/me/Valley.kmx"},
        {{"/p"}, C::FilePrint, ""},
        {{"/home/p"}, C::FileOpen, "/home/p"},
        {{"/pt", "/home/me/Valley.kmx", "/home/me/out/Valley.course"}, C::FilePrintTo, "/home/me/Valley.kmx",
         "/home/me/out/Valley.course"},
        {{"-pt", "a.kmx", "b.course"}, C::FilePrintTo, "a.kmx", "b.course"},
        {{"/pt", "a", "b", "c", "d", "e"}, C::FilePrintTo, "a", "b", "c", "d"},  // a fifth is ignored
        {{"a.kmx", "/pt", "b.course"}, C::FilePrintTo, "a.kmx", "b.course"},
        {{"/pt"}, C::FilePrintTo, ""},
        {{"/p", "/data/Pine.kmx"}, C::FilePrint, "/data/Pine.kmx"},
        {{"-p", "Pine.kmx"}, C::FilePrint, "Pine.kmx"},
        {{"/dde"}, C::FileDDE, ""},
        {{"-dde"}, C::FileDDE, ""},
        {{"/Unregister"}, C::AppUnregister, ""},
        {{"/UNREGSERVER"}, C::AppUnregister, ""},
        {{"-unregister"}, C::AppUnregister, ""},
        // Not switch words: files, the first one kept.
        {{"/PT", "a"}, C::FileOpen, "/PT"},
        {{"/ptx"}, C::FileOpen, "/ptx"},
        {{"-"}, C::FileOpen, "-"},
        {{"/"}, C::FileOpen, "/"},
        {{"--pt"}, C::FileOpen, "--pt"},
        {{"/dde2", "x"}, C::FileOpen, "/dde2"},
        {{"a.kmx", "b.kmx"}, C::FileOpen, "a.kmx"},
    };
    for (const Case& c : cases) {
        // The joined arguments label a failure, since the rows share the same expectation lines.
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.command, c.command) << shown;
        EXPECT_EQ(p.file, c.file) << shown;
        EXPECT_EQ(p.printer, c.printer) << shown;
        EXPECT_EQ(p.driver, c.driver) << shown;
        EXPECT_EQ(p.port, c.port) << shown;
    }
    EXPECT_TRUE(tkx::app::IsSwitch("-Unregserver"));
    EXPECT_FALSE(tkx::app::IsSwitch("pt"));
}

TEST(CommandLine, TheApplicationParsesTheProgramsArguments)
{
    const char* argv[] = {"/opt/Converter", "/pt", "/home/me/Valley.kmx", "/tmp/Valley.course"};
    // This replaces the arguments for the whole process, which is why the test resets them below
    // before it ends.
    tkx::app::SetCommandLine(4, argv);
    CWinAppServices app;
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_EQ(info.m_strFileName, "/home/me/Valley.kmx");
    EXPECT_EQ(info.m_strPrinterName, "/tmp/Valley.course");
    EXPECT_TRUE(info.m_bShowSplash);

    // Without arguments given they are this process's own.
    tkx::app::SetCommandLine(0, nullptr);
    const std::vector<std::string> own = tkx::app::CommandLine();
    ASSERT_FALSE(own.empty());
    // Index 0 is the path of the running test program, so this depends on the name the test binary
    // is built under.
    EXPECT_NE(own[0].find("platform_ui_app_tests"), std::string::npos);
}
