// The diagnostics log: categorised, levelled lines through printf-style entry points.
#pragma once

#include "platform/base/WinTypes.h"

class CException;
class CString;

// Built-in categories and the other identifiers in use.
extern const GUID TKX_LOG_DEF;     // "DEF"   {07B7AE40-3201-11D2-A5CC-00104BCD42C5}
extern const GUID TKX_LOG_TKX;     // "TKX"   {2AFEA620-3D77-11D2-9AA1-00104B984C91}
extern const GUID TKX_LOG_TRACE;   // "Trace" {C3464600-3D7B-11D2-9AA1-00104B984C91}
extern const GUID TKX_LOG_PROF;    // "PROF"  {8BCD5C20-3D82-11D2-9AA1-00104B984C91}
extern const GUID TKX_LOG_INI;     // the converter's "INI" {3E9D3A40-CA33-11D2-9AA1-00104B984C91}
extern const GUID TKX_LOG_COURSE;  // the course library's, never registered {3DAFBE61-33C4-11D2-A5CC-00104BCD42C5}
// The names the course library and the converter use for their two categories.
inline const GUID& GUID_LogCourse = TKX_LOG_COURSE;
inline const GUID& GUID_LogINI = TKX_LOG_INI;

// Outputs.
enum { TKX_LOG_OUTPUT_NONE = 0, TKX_LOG_OUTPUT_WORDPAD = 1, TKX_LOG_OUTPUT_FILE = 2 };

void TKX_LogWrite(int level, const GUID* category, BOOL bold, int colour, const char* text, BOOL error,
                  BOOL italic, BOOL forceTimeStamp);

void TKX_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TKX_LogMsg(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogError(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogBold(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogColor2(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogBoldColor1(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogBoldColor2(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogBoldColor3(int level, const GUID* category, const char* format, ...) __attribute__((format(printf, 3, 4)));
void TKX_LogException(int level, const GUID* category, CException* exception, const CString& context);

void TKX_LogInit();
void TKX_LogTerm();
void TKX_RegisterBuiltinLogCategories();
// Forgets that the built-in categories were registered, as in a fresh process (for tests).
void TKX_ForgetBuiltinLogCategories();
void TKX_AddLogCategory(const GUID& identifier, const char* name);
void TKX_RemoveLogCategories();
class ZLogCategory;
ZLogCategory* TKX_FindLogCategory(const GUID& identifier);
void TKX_SetLogOutput(int output, BOOL scramble);
void TKX_SetLogFile(const char* name);
void TKX_ShowLogTag(BOOL show);
void TKX_LogIndent(int delta);
void TKX_ClearLog(const char* name);

void TKX_LogWriteFile(const char* name, const char* line, BOOL bold, int colour, BOOL italic);
void TKX_LogWriteWordPad(const char* name, const char* line, BOOL bold, int colour, BOOL italic);
void TKX_ClearLogFile(const char* name);
void TKX_ClearWordPadLog(const char* name);
HWND TKX_FindWordPadEdit(const char* name);

// The byte added (modulo 256) to every printable character of a scrambled log line; a reader
// of scrambled logs subtracts it again.
constexpr BYTE TKX_LOG_SCRAMBLE_KEY = 0x80;
void TKX_ScrambleLogText(char* text);
bool TKX_ScrambleCharTest(char character, BOOL scrambling);
