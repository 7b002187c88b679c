// The hive file's text: what is written for each kind of value, what is read back, and the
// texts that are refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/registry/RegistryFile.h"
#include "platform/ui/registry/WinReg.h"

using tkx::registry::Key;
using tkx::registry::ParseHive;
using tkx::registry::WriteHive;

namespace {

// Checks both directions of the hive text without touching a file. Keys built in memory are
// written and compared with the exact text, then read back and written again; hand-written text is
// read and its bytes are checked; and a table of broken texts must each fail with a reason and an
// empty root. Bytes makes value data from strings and Parse fixes the hive's name for all tests.
// Strings that hold zeros are given with their length, since a literal would otherwise end at its
// first zero.
std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// Passes the text's own size, so a zero byte inside it reaches the parser instead of ending the
// text.
bool Parse(const std::string& text, Key& root, std::string* error = nullptr)
{
    std::string why;
    bool ok = ParseHive(text.data(), text.size(), "HKEY_CURRENT_USER", root, why);
    if (error)
        *error = why;
    return ok;
}

}  // namespace

TEST(RegistryFile, WritesEveryKindOfValueAndReadsItBackExactly)
{
    Key root;
    // The reference stays good while more keys are added to the root, because each key is a
    // separate object owned by its parent's map.
    Key& settings = root.MakeSubkey("Software").MakeSubkey("Quillmark").MakeSubkey("Settings");
    settings.SetValue("kKey_CourseDataCodec", REG_DWORD, {0x2a, 0, 0, 0});
    // 15 characters and the closing zero make 16; with that zero at the end the value can be
    // written in quotes.
    settings.SetValue("Path", REG_SZ, Bytes(std::string("C:\\Games\\\"Golf\"\0", 16)));
    settings.SetValue("", REG_SZ, Bytes(std::string("default\0", 8)));
    settings.SetValue("Placement", REG_BINARY, {0x2c, 0x00, 0xff});
    settings.SetValue("Lines", REG_SZ, Bytes(std::string("one\ntwo\0", 8)));  // not printable: hex
    settings.SetValue("Short", REG_DWORD, {1, 2});                              // not four bytes: hex
    // The bytes are a, 0, b, 0, 0. With type 7 they are written as hex(7), zeros included.
    settings.SetValue("Multi", REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5)));
    settings.SetValue("Empty", REG_BINARY, {});
    root.MakeSubkey("Empty Key");

    // "Empty Key" was made last but comes first, as subkeys go by folded name, while values stay
    // in the order they were set. The root has no values and so no section of its own.
    const std::string text = WriteHive(root, "HKEY_CURRENT_USER");
    EXPECT_EQ(text,
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Empty Key]\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Quillmark]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Quillmark\\Settings]\n"
              "\"kKey_CourseDataCodec\"=dword:0000002a\n"
              "\"Path\"=\"C:\\\\Games\\\\\\\"Golf\\\"\"\n"
              "@=\"default\"\n"
              "\"Placement\"=hex:2c,00,ff\n"
              "\"Lines\"=hex(1):6f,6e,65,0a,74,77,6f,00\n"
              "\"Short\"=hex(4):01,02\n"
              "\"Multi\"=hex(7):61,00,62,00,00\n"
              "\"Empty\"=hex:\n\n");

    Key again;
    ASSERT_TRUE(Parse(text, again));
    // Writing the second tree and comparing the text covers names, types, data and order at once.
    EXPECT_EQ(WriteHive(again, "HKEY_CURRENT_USER"), text);
    // Other spellings must find the same keys, and the name checked next must still be the
    // original one.
    const Key* s = again.Subkey("SOFTWARE")->Subkey("quillmark")->Subkey("settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Settings");
    ASSERT_NE(s->FindValue("KKEY_COURSEDATACODEC"), nullptr);
    EXPECT_EQ(s->FindValue("kkey_coursedatacodec")->data, (std::vector<BYTE>{0x2a, 0, 0, 0}));
    EXPECT_EQ(s->FindValue("Path")->data, Bytes(std::string("C:\\Games\\\"Golf\"\0", 16)));
    EXPECT_EQ(s->FindValue("Lines")->type, REG_SZ);
    EXPECT_EQ(s->FindValue("Multi")->type, REG_MULTI_SZ);
    EXPECT_EQ(s->values.front().name, "kKey_CourseDataCodec");  // values keep their order
}

TEST(RegistryFile, ReadsHandWrittenFiles)
{
    Key root;
    // Takes in what WriteHive never produces: CR LF line ends, a comment, blanks around '=' and
    // before a name, a dword of one digit, and hex bytes carried over to a second line. The keys
    // above Installation have no sections and are made on the way.
    ASSERT_TRUE(Parse("REGEDIT4\r\n"
                      "; the installed game\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Game\\Installation]\r\n"
                      "\"LocalDataPath\" = \"D:\\Games\\Golf\"\r\n"  // a lone backslash stays one
                      "  \"Count\"=dword:7\r\n"
                      "\"Blob\"=hex:01,02,\\\r\n"
                      "  03,04\r\n",
                      root));
    const Key* k = root.Subkey("software")->Subkey("game")->Subkey("installation");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->FindValue("LocalDataPath")->data, Bytes(std::string("D:\\Games\\Golf\0", 14)));
    EXPECT_EQ(k->FindValue("Count")->data, (std::vector<BYTE>{7, 0, 0, 0}));
    EXPECT_EQ(k->FindValue("Blob")->data, (std::vector<BYTE>{1, 2, 3, 4}));

    Key empty;
    // Without any content there is nothing to miss a header, so these are empty hives, not errors.
    EXPECT_TRUE(Parse("", empty));
    EXPECT_TRUE(Parse("\n\n", empty));
    EXPECT_TRUE(Parse("REGEDIT4\n", empty));
}

TEST(RegistryFile, RefusesTextItCannotReadExactly)
{
    // Each text has one fault, and `why` only labels a failure in the test's output. In the empty
    // key name case A is already made when the empty part after it is refused, so that row also
    // shows that the root is emptied.
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\A]\n"},
        {"another header", "Windows Registry Editor Version 5.00\n"},
        {"value before a section", "REGEDIT4\n\"a\"=dword:1\n"},
        {"another hive", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n"},
        {"empty key name", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n"},
        {"unclosed section", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n"},
        {"text after a section", "REGEDIT4\n[HKEY_CURRENT_USER\\A] x\n"},
        {"unterminated string", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=\"abc\n"},
        {"unterminated name", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a=1\n"},
        {"no equals sign", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\" dword:1\n"},
        {"dword too long", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=dword:123456789\n"},
        {"dword not hex", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=dword:xyz\n"},
        {"bad hex byte", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=hex:01,zz\n"},
        {"hex ends in a comma", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=hex:01,\n"},
        {"continuation at the end", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=hex:01,\\\n"},
        {"bad type", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=hex(q):01\n"},
        {"unknown value form", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=42\n"},
        {"unknown line", "REGEDIT4\n[HKEY_CURRENT_USER]\nstray words\n"},
        {"zero byte", std::string("REGEDIT4\n[HKEY_CURRENT_USER]\n\"a\"=\"x\0y\"\n", 39)},
        {"control character in a name", "REGEDIT4\n[HKEY_CURRENT_USER\\A\tB]\n"},
    };
    for (const Case& c : cases) {
        Key root;
        // Fresh for each case, so a reason from the case before cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(Parse(c.text, root, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_TRUE(root.subkeys.empty() && root.values.empty()) << c.why;
    }
}
