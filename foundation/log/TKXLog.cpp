// The diagnostics log: registered categories, filtering by level, the line tag, indentation,
// and the file output with its optional scrambler.
#include "foundation/log/TKXLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/files/TKXFiles.h"
#include "foundation/log/ZLogCategory.h"
#include "foundation/log/ZOrderedArray.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/base/WinBase.h"

// Filters diagnostic lines, puts a prefix on them and appends them to a file. The printf-style
// entry points format their text into a local buffer and pass it to TKX_LogWrite, which looks up
// the category, drops what is disabled or too detailed, adds time, tag and indentation, and hands
// the line to the chosen output. Categories, settings and the line buffer live in one LogState
// that all functions share. A line appears only after its category has been registered and
// TKX_SetLogOutput has selected the file, since the output starts as none.
const GUID TKX_LOG_DEF = TKX_MakeGuid(0x07B7AE40, 0x3201, 0x11D2, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5);
const GUID TKX_LOG_TKX = TKX_MakeGuid(0x2AFEA620, 0x3D77, 0x11D2, 0x9A, 0xA1, 0x00, 0x10, 0x4B, 0x98, 0x4C, 0x91);
const GUID TKX_LOG_TRACE = TKX_MakeGuid(0xC3464600, 0x3D7B, 0x11D2, 0x9A, 0xA1, 0x00, 0x10, 0x4B, 0x98, 0x4C, 0x91);
const GUID TKX_LOG_PROF = TKX_MakeGuid(0x8BCD5C20, 0x3D82, 0x11D2, 0x9A, 0xA1, 0x00, 0x10, 0x4B, 0x98, 0x4C, 0x91);
// This category and the next are not among the built-in registrations, so their lines are dropped
// until TKX_AddLogCategory is called for them.
const GUID TKX_LOG_INI = TKX_MakeGuid(0x3E9D3A40, 0xCA33, 0x11D2, 0x9A, 0xA1, 0x00, 0x10, 0x4B, 0x98, 0x4C, 0x91);
const GUID TKX_LOG_COURSE = TKX_MakeGuid(0x3DAFBE61, 0x33C4, 0x11D2, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5);

namespace {

constexpr size_t kFormatBufferSize = 1024;
// Prefix and text share this buffer with the terminator: after a 10-character tag such as
// "[TKX|E1]: ", 1,013 characters of text fit.
constexpr size_t kLineBufferSize = 1024;

// The log's process-wide state. It is made on first use and never destroyed, so lines
// written from other static destructors still find it.
struct LogState {
    ZOrderedArray categories;
    BOOL builtinsRegistered = FALSE;
    int output = TKX_LOG_OUTPUT_NONE;
    BOOL scramble = FALSE;
    CString fileName = "debug.log";
    BOOL showTag = TRUE;
    // Tabs put before each line; TKX_LogIndent keeps it from going below zero.
    int depth = 0;
    char line[kLineBufferSize];
};

LogState& State()
{
    static LogState* state = new LogState;
    return *state;
}

// Appends formatted text to the line buffer, cut where the buffer ends.
void Append(size_t& used, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(size_t& used, const char* format, ...)
{
    char* line = State().line;
    // The last byte is reserved for the terminator, so a full buffer takes no more text.
    if (used >= kLineBufferSize - 1)
        return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line + used, kLineBufferSize - used, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what was stored. With 1,000
    // used and a result of 50, the sum is held at 1,023, where the terminator is.
    if (n > 0)
        used = std::min(kLineBufferSize - 1, used + static_cast<size_t>(n));
}

// Formats into the entry points' buffer (cut to 1,023 characters) and writes the line.
void LogFormatted(int level, const GUID* category, BOOL bold, int colour, BOOL error, const char* format,
                  va_list args)
{
    char text[kFormatBufferSize];
    if (!format)
        format = "";
    // A formatting failure leaves the buffer's contents unspecified, so it becomes an empty text;
    // the line with its tag is still written.
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = 0;
    // Italics and the time stamp are off for all entry points; only a direct call of TKX_LogWrite
    // can ask for them.
    TKX_LogWrite(level, category, bold, colour, text, error, FALSE, FALSE);
}

// The name is appended to the program directory without adding a separator.
CString LogFilePath(const char* name) { return TKX_GetProgramDirectory() + (name ? name : ""); }

}  // namespace

void TKX_LogWrite(int level, const GUID* category, BOOL bold, int colour, const char* text, BOOL error,
                  BOOL italic, BOOL forceTimeStamp)
{
    // The filter runs before any text is built, so a dropped line costs just the lookup. A null or
    // unregistered category drops the line, and the maximum level itself still passes: with a
    // maximum of 3, level 3 is written and level 4 is not.
    ZLogCategory* found = category ? TKX_FindLogCategory(*category) : nullptr;
    if (!found || !found->m_bEnabled || level > found->m_nMaxLevel)
        return;
    if (!text)
        text = "";

    LogState& s = State();
    size_t used = 0;
    s.line[0] = 0;
    if (forceTimeStamp) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The last field is tenths of a second: 987 ms is written as 9.
        Append(used, "[%02d:%02d:%02d.%d]: ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 100);
    }
    // An error at level 1 in category TKX reads "[TKX|E1]: "; other lines have L in place of E.
    if (s.showTag)
        Append(used, "[%s|%s%d]: ", static_cast<const char*>(found->m_strName), error ? "E" : "L", level);
    // The bound on the buffer also ends the loop for a huge depth, and terminating after each tab
    // keeps the buffer a valid string for what follows.
    for (int i = 0; i < s.depth && used < kLineBufferSize - 1; ++i) {
        s.line[used++] = '\t';
        s.line[used] = 0;
    }
    // Without any prefix the caller's text goes out directly, uncopied and not cut to the line
    // buffer.
    const char* line = text;
    if (used > 0) {
        Append(used, "%s", text);
        line = s.line;
    }
    // Errors look the same whatever style the caller passed.
    if (error) {
        bold = TRUE;
        colour = 1;
    }

    // Any other output value, TKX_LOG_OUTPUT_NONE included, drops the finished line here.
    if (s.output == TKX_LOG_OUTPUT_WORDPAD) {
        TKX_LogWriteWordPad(s.fileName, line, bold, colour, italic);
    } else if (s.output == TKX_LOG_OUTPUT_FILE) {
        if (s.scramble) {
            // Scrambling works in place, and the line may be the caller's constant text, so it is
            // done on a copy that includes the terminator.
            std::vector<char> copy(line, line + std::strlen(line) + 1);
            TKX_ScrambleLogText(copy.data());
            TKX_LogWriteFile(s.fileName, copy.data(), bold, colour, italic);
        } else {
            TKX_LogWriteFile(s.fileName, line, bold, colour, italic);
        }
    }
}

// va_start has to be called in the variadic function itself, so each entry point is generated as a
// thin wrapper that passes its va_list on.
#define TKX_LOG_ENTRY(function, bold, colour, error)                             \
    void function(int level, const GUID* category, const char* format, ...)      \
    {                                                                            \
        va_list args;                                                            \
        va_start(args, format);                                                  \
        LogFormatted(level, category, bold, colour, error, format, args);        \
        va_end(args);                                                            \
    }

// Only TKX_LogError sets the error flag. TKX_LogBoldColor1 has the same bold and colour, but its
// lines are tagged L.
TKX_LOG_ENTRY(TKX_LogMsg, FALSE, 0, FALSE)
TKX_LOG_ENTRY(TKX_LogError, TRUE, 1, TRUE)
TKX_LOG_ENTRY(TKX_LogBold, TRUE, 0, FALSE)
TKX_LOG_ENTRY(TKX_LogColor2, FALSE, 2, FALSE)
TKX_LOG_ENTRY(TKX_LogBoldColor1, TRUE, 1, FALSE)
TKX_LOG_ENTRY(TKX_LogBoldColor2, TRUE, 2, FALSE)
TKX_LOG_ENTRY(TKX_LogBoldColor3, TRUE, 3, FALSE)
#undef TKX_LOG_ENTRY

void TKX_Log(const char* format, ...)
{
    // Level 0 passes every category maximum that is not negative.
    va_list args;
    va_start(args, format);
    LogFormatted(0, &TKX_LOG_DEF, FALSE, 0, FALSE, format, args);
    va_end(args);
}

// Writes class name, context and message as one line at the given level. A null exception is
// accepted and reported as an unknown CException; the exception is not deleted here, so that
// remains the caller's job.
void TKX_LogException(int level, const GUID* category, CException* exception, const CString& context)
{
    const char* className = exception ? exception->GetRuntimeClass()->m_lpszClassName : "CException";
    char message[256] = {0};
    // The null test comes first, so GetErrorMessage is called only on a real exception; the
    // fallback text also covers one that has no message to give.
    if (!exception || !exception->GetErrorMessage(message, sizeof message))
        std::snprintf(message, sizeof message, "%s", "Unknown exception type");
    CString line;
    line.Format("< %s >: %s: %s\n", className, static_cast<const char*>(context), message);
    // The line is data: a '%' in the context or the message is written as it stands.
    TKX_LogBoldColor1(level, category, "%s", static_cast<const char*>(line));
}

void TKX_LogInit() { TKX_RegisterBuiltinLogCategories(); }

void TKX_LogTerm() { TKX_RemoveLogCategories(); }

void TKX_RegisterBuiltinLogCategories()
{
    LogState& s = State();
    if (s.builtinsRegistered)
        return;
    // The flag makes repeated calls harmless, and it is independent of the list: emptying the list
    // does not clear it.
    s.builtinsRegistered = TRUE;
    TKX_AddLogCategory(TKX_LOG_DEF, "DEF");
    TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
    TKX_AddLogCategory(TKX_LOG_TRACE, "Trace");
    TKX_AddLogCategory(TKX_LOG_PROF, "PROF");
}

// Resets just the flag. Without this, registering again after TKX_RemoveLogCategories would do
// nothing; if the categories are still in the list, TKX_AddLogCategory skips them.
void TKX_ForgetBuiltinLogCategories() { State().builtinsRegistered = FALSE; }

void TKX_AddLogCategory(const GUID& identifier, const char* name)
{
    // The first registration of an identifier wins, and a later one with another name is ignored.
    if (TKX_FindLogCategory(identifier))
        return;
    State().categories.Add(new ZLogCategory(identifier, name));
}

void TKX_RemoveLogCategories() { State().categories.DeleteAll(); }

// Searches the list from the start by the whole identifier and skips null entries. Null means
// unregistered, which is how TKX_LogWrite knows to drop a line.
ZLogCategory* TKX_FindLogCategory(const GUID& identifier)
{
    ZOrderedArray& categories = State().categories;
    for (int i = 0; i < static_cast<int>(categories.GetSize()); ++i) {
        ZLogCategory* category = static_cast<ZLogCategory*>(categories.GetAt(i));
        if (category && IsEqualGUID(category->m_guid, identifier))
            return category;
    }
    return nullptr;
}

// The value is stored unchecked, and scrambling affects only the file output.
void TKX_SetLogOutput(int output, BOOL scramble)
{
    State().output = output;
    State().scramble = scramble;
}

// The directory is added at each write, so a new name takes effect with the next line.
void TKX_SetLogFile(const char* name) { State().fileName = name; }

void TKX_ShowLogTag(BOOL show) { State().showTag = show; }

void TKX_LogIndent(int delta)
{
    int& depth = State().depth;
    // Computed wide so that a huge delta cannot overflow.
    long long next = static_cast<long long>(depth) + delta;
    // Steps below zero are not remembered: from depth 1, a delta of -3 gives 0, and a following +1
    // gives 1.
    depth = next < 0 ? 0 : (next > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(next));
}

void TKX_ClearLog(const char* name)
{
    LogState& s = State();
    // A null name means the current log file. What is cleared depends on the selected output, so
    // with none selected nothing happens.
    const CString fileName = name ? CString(name) : s.fileName;
    if (s.output == TKX_LOG_OUTPUT_WORDPAD)
        TKX_ClearWordPadLog(fileName);
    else if (s.output == TKX_LOG_OUTPUT_FILE)
        TKX_ClearLogFile(fileName);
}

void TKX_LogWriteFile(const char* name, const char* line, BOOL, int, BOOL)
{
    // The file is opened and closed for every line, so that it is complete after a crash.
    const CString path = LogFilePath(name);
    CFile file;
    try {
        // modeCreate empties an existing file, so it is used only when there is none; otherwise
        // the file is opened as it is and the line goes to its end. CFile::Open reports failure by
        // returning FALSE, while seeking, writing and closing throw, so both ways are handled.
        if (TKX_FileExists(path)) {
            if (!file.Open(path, CFile::modeWrite | CFile::shareDenyNone))
                return;
            file.SeekToEnd();
        } else if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) {
            return;
        }
        // Neither a terminator nor a line break is added; a line ends only where the caller's text
        // has its own newline.
        file.Write(line, static_cast<UINT>(std::strlen(line)));
        file.Close();
    } catch (CException* e) {
        e->Delete();  // a line that cannot be written is lost
    }
}

void TKX_ClearLogFile(const char* name)
{
    const CString path = LogFilePath(name);
    CFile file;
    try {
        // modeCreate empties an existing file and creates a missing one, so after success an empty
        // file is there either way.
        if (file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone))
            file.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

// WordPad is a Windows program: there is no window to write to here, so the WordPad output
// drops its lines and has nothing to clear.
void TKX_LogWriteWordPad(const char*, const char*, BOOL, int, BOOL) {}
void TKX_ClearWordPadLog(const char*) {}
HWND TKX_FindWordPadEdit(const char*) { return nullptr; }

void TKX_ScrambleLogText(char* text)
{
    if (!text)
        return;
    // The key moves 32 to 126 up to 160 to 254: 'A', 0x41, becomes 0xC1. No changed byte can
    // become zero, so the text keeps its length and its terminator; newlines and the tabs of the
    // indentation stay readable.
    for (char* p = text; *p; ++p)
        if (TKX_ScrambleCharTest(*p, TRUE))
            *p = static_cast<char>(static_cast<unsigned char>(*p) + TKX_LOG_SCRAMBLE_KEY);
}

bool TKX_ScrambleCharTest(char character, BOOL scrambling)
{
    // Where char is signed, scrambled bytes would be negative and fail the range tests below,
    // hence the unsigned copy.
    const unsigned char c = static_cast<unsigned char>(character);
    if (c == '\n')
        return false;
    if (scrambling)
        return c >= 32 && c <= 126;
    // For reading back, the test is on the shifted range, 160 to 254, which does not overlap the
    // plain one.
    return c >= 32 + TKX_LOG_SCRAMBLE_KEY && c <= 126 + TKX_LOG_SCRAMBLE_KEY;
}
