// Conversion between the library's 8-bit text (Windows-1252) and the wide strings of the
// storage interface, by one fixed table both ways.
#pragma once

#include <string>

#include "platform/storage/ObjBase.h"

WCHAR TKX_AnsiCharToWide(unsigned char c);
// The 8-bit character of a wide one; '?' for a character that Windows-1252 cannot hold.
char TKX_WideCharToAnsi(WCHAR c);

// Null pointers give empty strings.
std::u16string TKX_AnsiToWide(const char* text);
std::u16string TKX_AnsiToWide(const std::string& text);
std::string TKX_WideToAnsi(const WCHAR* text);
std::string TKX_WideToAnsi(const std::u16string& text);
