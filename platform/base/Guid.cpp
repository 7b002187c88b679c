// GUID constants and text forms.
#include <cctype>
#include <cstdio>

#include "platform/base/WinTypes.h"

// Holds the all-zero GUID and converts GUIDs to and from the braced hexadecimal text form. Parsing
// collects sixteen bytes in text order and then assembles the fields, so the result does not
// depend on the machine's byte order.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

std::string TKX_GuidToString(REFGUID g)
{
    // The text takes 38 characters and a terminating zero, so 40 bytes are enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool TKX_GuidFromString(const char* text, GUID& guid)
{
    if (!text)
        return false;
    std::string s(text);
    // Braces are optional but must come as a pair; 38 characters less two leave the 36 checked
    // below.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    BYTE bytes[16];
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '-') {
            ++i;
            continue;
        }
        // A dash inside a pair gives -1 and fails the parse.
        int hi = HexValue(s[i]), lo = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n >= 16)
            return false;
        bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
        i += 2;
    }
    // Surplus dashes between pairs pass the loop but leave too few bytes: two extra ones leave 30
    // digits, or 15 bytes.
    if (n != 16)
        return false;
    GUID g;
    g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    // The output is assigned last, so a failed parse leaves the caller's value untouched.
    guid = g;
    return true;
}
