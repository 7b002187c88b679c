// Windows-1252 <-> UTF-16: 0x00-0x7F and 0xA0-0xFF map to themselves, 0x80-0x9F through the
// table below (the five unassigned bytes map to the control characters of the same value).
#include "platform/storage/WideText.h"

namespace {

// Converts text one character at a time between single bytes and UTF-16 units. Both string
// directions are loops over the two single-character functions, so this table alone sets the
// mapping: widening indexes it and narrowing searches it. The pointer overloads stop at the first
// zero, while the string overloads convert size() characters, embedded zeros included.
const WCHAR kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

WCHAR TKX_AnsiCharToWide(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kHigh[c - 0x80];
    return c;
}

char TKX_WideCharToAnsi(WCHAR c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The position found is the byte again: U+0178 sits at i = 31 and gives 0x9F. U+0081 is in the
    // table and comes back as its own byte, but U+0080 is not, so it becomes '?'.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

std::u16string TKX_AnsiToWide(const char* text)
{
    std::u16string out;
    if (text)
        for (const char* p = text; *p; ++p)
            out.push_back(TKX_AnsiCharToWide(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string TKX_AnsiToWide(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(TKX_AnsiCharToWide(static_cast<unsigned char>(c)));
    return out;
}

std::string TKX_WideToAnsi(const WCHAR* text)
{
    std::string out;
    if (text)
        for (const WCHAR* p = text; *p; ++p)
            out.push_back(TKX_WideCharToAnsi(*p));
    return out;
}

std::string TKX_WideToAnsi(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (WCHAR c : text)
        out.push_back(TKX_WideCharToAnsi(c));
    return out;
}
