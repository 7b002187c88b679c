// The resource compiler: the source read line by line into templates, written in the
// compiled layouts; BMP files read for icons and bitmaps; the registering table generated.
#include "platform/ui/resources/ResourceCompiler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/base/Resources.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/WinControls.h"
#include "platform/ui/core/WinUserDefs.h"
#include "platform/ui/resources/ResourceFormat.h"

namespace tkx::resources {

namespace {

// Style, message and key names of the source, with their values.
struct Named {
    // Spelled in capitals, because the lookups capitalise the source word before comparing; an
    // entry with a small letter would never match.
    const char* name;
    DWORD value;
};

// Searched from the top by StyleValue, and the first match wins. Plain and extended styles share
// the one list, so whether a value lands in style or exStyle depends on where the word stands in
// the source, not on its prefix.
const Named kStyles[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
    {"WS_MINIMIZE", WS_MINIMIZE}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_MAXIMIZE", WS_MAXIMIZE},
    {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL}, {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY}, {"WS_EX_TOPMOST", WS_EX_TOPMOST},
    {"WS_EX_ACCEPTFILES", WS_EX_ACCEPTFILES}, {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT}, {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
    {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE}, {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},
    {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT}, {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
    {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_3DLOOK", DS_3DLOOK}, {"DS_FIXEDSYS", DS_FIXEDSYS},
    {"DS_NOFAILCREATE", DS_NOFAILCREATE}, {"DS_LOCALEDIT", DS_LOCALEDIT}, {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_NOIDLEMSG", DS_NOIDLEMSG}, {"DS_SETFOREGROUND", DS_SETFOREGROUND}, {"DS_CONTROL", DS_CONTROL}, {"DS_CENTER", DS_CENTER},
    {"DS_CENTERMOUSE", DS_CENTERMOUSE}, {"DS_CONTEXTHELP", DS_CONTEXTHELP},
    {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT}, {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_GRAYFRAME", SS_GRAYFRAME}, {"SS_WHITEFRAME", SS_WHITEFRAME}, {"SS_SIMPLE", SS_SIMPLE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
    {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT}, {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
    {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY}, {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_SUNKEN", SS_SUNKEN},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE}, {"BS_AUTO3STATE", BS_AUTO3STATE},
    {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD}, {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
    {"ES_NUMBER", ES_NUMBER},
    {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_MULTIPLESEL", LBS_MULTIPLESEL}, {"LBS_HASSTRINGS", LBS_HASSTRINGS},
    {"LBS_USETABSTOPS", LBS_USETABSTOPS}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT}, {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
    {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL}, {"LBS_STANDARD", LBS_STANDARD},
    {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS}, {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
    {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
    {"PBS_SMOOTH", PBS_SMOOTH}, {"PBS_VERTICAL", PBS_VERTICAL},
};

// The messages an INIT line may give by name; a message not listed here has to be written as a
// number.
const Named kMessages[] = {{"CB_ADDSTRING", CB_ADDSTRING}, {"LB_ADDSTRING", LB_ADDSTRING}};

// Several spellings may lead to one key. Letters, digits and F1 to F24 are missing here because
// Keys works them out before it searches this table.
const Named kKeys[] = {
    {"INSERT", VK_INSERT}, {"INS", VK_INSERT}, {"DELETE", VK_DELETE}, {"DEL", VK_DELETE},
    {"BACKSPACE", VK_BACK}, {"BACK", VK_BACK}, {"TAB", VK_TAB}, {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN},
    {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE}, {"SPACE", VK_SPACE}, {"HOME", VK_HOME}, {"END", VK_END},
    {"PAGEUP", VK_PRIOR}, {"PAGEDOWN", VK_NEXT}, {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT}, {"UP", VK_UP},
    {"DOWN", VK_DOWN},
};

// The classes CONTROL takes as a bare word. A class given as a quoted text is not checked against
// this list.
const char* const kControlClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// The first two are the style a control starts with before its own style words are applied; the
// third is added to a dialog that has a FONT line.
constexpr DWORD kWsChild = WS_CHILD, kWsVisible = WS_VISIBLE, kDsSetFont = DS_SETFONT;

// Changes only the ASCII letters and ignores the locale, so bytes of other characters pass through
// as they are. It works on its own copy, which leaves the caller's spelling free for error
// messages.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct Token {
    // The tokenizer fills in value for Number tokens alone. An Ordinal keeps just its text, since
    // that may be a defined name, and Control turns it into a number. A Number keeps its spelling
    // in text too, so that errors can quote it.
    enum Kind { Word, Number, Text, Ordinal } kind = Word;
    std::string text;     // a word, a text, or the name of an ordinal
    long long value = 0;  // a number, or the number of an ordinal
};

// The number counts source lines from 1. Lines without tokens are not stored, so it can differ
// from the position in lines_ and is the one to show in errors.
struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// Gives -1 for a character that is no hex digit; callers test for a negative result before using
// it.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A decimal or 0x number; false for anything else or a value beyond 32 bits.
bool ParseNumber(const std::string& s, long long& value)
{
    // On failure value is left untouched. A sign may stand before either form, so -0x10 gives -16,
    // and results run from -0xFFFFFFFF to 0xFFFFFFFF; callers narrow that range themselves.
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= s.size())
        return false;
    long long v = 0;
    // Needs at least one digit after the prefix. A bare 0x goes to the decimal branch instead and
    // is refused there at the x.
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        for (i += 2; i < s.size(); ++i) {
            int d = HexValue(s[i]);
            // Tested before the multiplication, so v is at most 0xFFFFFFFF when it grows and
            // cannot overflow a long long, however many digits follow.
            if (d < 0 || v > 0xFFFFFFFFLL)
                return false;
            v = v * 16 + d;
        }
    } else {
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9' || v > 0xFFFFFFFFLL)
                return false;
            v = v * 10 + (s[i] - '0');
        }
    }
    // Catches a value that passed the limit with its last digit, which the test inside the loop no
    // longer sees: 0x100000000 leaves the loop as 4294967296 and is refused here.
    if (v > 0xFFFFFFFFLL)
        return false;
    value = negative ? -v : v;
    return true;
}

// Reads the source in two steps: Tokenize fills lines_, then Run hands each statement to its
// method, with at_ as the shared cursor. When a method returns false the error text is already
// set, so callers simply pass the false on and the first error ends the run. An object serves one
// Run, because the cursor, names and seen ids are not reset.
class Compiler {
public:
    Compiler(const std::string& folder, const std::string& source, std::vector<CompiledResource>& out,
             std::string& error)
        : folder_(folder), source_(source), out_(out), error_(error)
    {
    }

    bool Run(const std::string& text)
    {
        // The whole source is split into tokens before a statement is looked at, so a bad
        // character near the end is reported ahead of a wrong statement near the start. From here
        // on lines_ does not change, which keeps the references and pointers to its lines valid.
        if (!Tokenize(text))
            return false;
        while (at_ < lines_.size()) {
            const Line& line = lines_[at_];
            const std::string keyword = KeywordOf(line);
            bool ok;
            if (keyword == "DEFINE")
                ok = Define(line);
            else if (keyword == "STRINGTABLE")
                ok = StringTable(line);
            else if (keyword == "MENU")
                ok = Menu(line);
            else if (keyword == "ACCELERATORS")
                ok = Accelerators(line);
            else if (keyword == "DIALOG")
                ok = Dialog(line);
            else if (keyword == "TOOLBAR")
                ok = ToolBar(line);
            else if (keyword == "ICON" || keyword == "BITMAP")
                ok = Picture(line, keyword == "ICON");
            else if (keyword == "VERSION")
                ok = Version(line);
            else
                ok = Fail(line, "unknown statement '" + keyword + "'");
            if (!ok)
                return false;
            // A statement's method leaves at_ on the last line it used, the END line for a block,
            // so one step leads to the next statement.
            ++at_;
        }
        return true;
    }

private:
    // Returns false in all cases, so that a caller can report and leave in one statement. The text
    // has the form source:12: missing a command id.
    bool Fail(const Line& line, const std::string& why)
    {
        error_ = source_ + ":" + std::to_string(line.number) + ": " + why;
        return false;
    }

    bool Tokenize(const std::string& text)
    {
        int number = 0;
        size_t start = 0;
        // The comparison includes text.size() so that a last line without a newline is still read.
        // After it start becomes size + 1 and the loop ends. A source ending in a newline gives
        // one more empty line, which is dropped below.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string raw = text.substr(start, end - start);
            // Lets sources with CR LF line ends through; a carriage return elsewhere outside
            // quotes is an unexpected character.
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            Line line;
            line.number = ++number;
            if (!TokenizeLine(raw, line))
                return false;
            if (!line.tokens.empty())
                lines_.push_back(std::move(line));
            start = end + 1;
        }
        return true;
    }

    bool TokenizeLine(const std::string& s, Line& line)
    {
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // A semicolon starts a comment that runs to the end of the line. One inside quotes
            // does not get here, as the text branch takes in everything up to the closing quote.
            if (c == ';')
                break;
            Token t;
            if (c == '"') {
                t.kind = Token::Text;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    char ch = s[i++];
                    if (ch == '"') {
                        closed = true;
                        break;
                    }
                    if (ch == '\\') {
                        // A backslash as the last character of the line leaves closed false, so it
                        // is reported as a missing closing quote.
                        if (i >= s.size())
                            break;
                        char e = s[i++];
                        switch (e) {
                        case 't': ch = '\t'; break;
                        case 'n': ch = '\n'; break;
                        case 'r': ch = '\r'; break;
                        case '\\': ch = '\\'; break;
                        case '"': ch = '"'; break;
                        // Takes exactly two hex digits and yields one byte, so \x41B reads as AB.
                        // A character of several bytes needs one escape for each byte.
                        case 'x': {
                            // A digit past the end of the line counts as -1, so a cut-off escape
                            // is refused without reading beyond the string.
                            int hi = i < s.size() ? HexValue(s[i]) : -1;
                            int lo = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
                            if (hi < 0 || lo < 0)
                                return Fail(line, "a bad \\x escape");
                            ch = static_cast<char>(hi * 16 + lo);
                            i += 2;
                            break;
                        }
                        default:
                            return Fail(line, std::string("an unknown escape \\") + e);
                        }
                    }
                    t.text.push_back(ch);
                }
                if (!closed)
                    return Fail(line, "a text without its closing quote");
                // Checked on the finished text, which catches a \x00 escape as well as a zero byte
                // standing in the source itself.
                if (t.text.find('\0') != std::string::npos)
                    return Fail(line, "a zero character in a text");
            } else if (c == '#') {
                // Accepts digits or a name after the sign without checking which; whether it
                // stands for a valid id is decided in Control, where the defined names are known.
                t.kind = Token::Ordinal;
                size_t j = ++i;
                while (i < s.size() && IsWordChar(s[i]))
                    ++i;
                t.text = s.substr(j, i - j);
                if (t.text.empty())
                    return Fail(line, "'#' without a number");
            } else if (IsWordChar(c) || c == '-') {
                // A minus is accepted only as the first character, and tokens need no space
                // between them, so 3-2 is read as the two numbers 3 and -2. A comma is not
                // accepted as a separator.
                size_t j = i++;
                while (i < s.size() && IsWordChar(s[i]))
                    ++i;
                t.text = s.substr(j, i - j);
                // The first character decides the kind. A word such as 3D is therefore a bad
                // number, and a name for DEFINE cannot begin with a digit.
                if ((c >= '0' && c <= '9') || c == '-') {
                    t.kind = Token::Number;
                    if (!ParseNumber(t.text, t.value))
                        return Fail(line, "a bad number '" + t.text + "'");
                }
            } else {
                return Fail(line, std::string("an unexpected character '") + c + "'");
            }
            line.tokens.push_back(std::move(t));
        }
        return true;
    }

    // Empty when the line starts with a number or a text, as lines in a string table or an
    // accelerator table do. Since Block looks at this word first, a string id given through a name
    // spelled end, in whatever case, would close the table instead.
    static std::string KeywordOf(const Line& line)
    {
        return line.tokens.empty() || line.tokens[0].kind != Token::Word ? std::string() : Upper(line.tokens[0].text);
    }

    // A number token, or a name made with DEFINE.
    bool Number(const Line& line, size_t index, long long min, long long max, long long& value, const char* what)
    {
        if (index >= line.tokens.size())
            return Fail(line, std::string("missing ") + what);
        const Token& t = line.tokens[index];
        // Defined names are matched with their case as written, unlike keywords, and exist only
        // from their DEFINE line onward, because definitions are stored as the statements run.
        if (t.kind == Token::Number) {
            value = t.value;
        } else if (t.kind == Token::Word && defines_.count(t.text)) {
            value = defines_[t.text];
        } else {
            return Fail(line, std::string("expected ") + what + ", found '" + t.text + "'");
        }
        // The limits are what make the callers' casts to WORD, short, int or UINT lossless, so
        // they must fit the type the value is stored in.
        if (value < min || value > max)
            return Fail(line, std::string(what) + " out of range: " + std::to_string(value));
        return true;
    }

    bool Text(const Line& line, size_t index, std::string& value, const char* what)
    {
        if (index >= line.tokens.size() || line.tokens[index].kind != Token::Text)
            return Fail(line, std::string("expected ") + what + " as a quoted text");
        value = line.tokens[index].text;
        return true;
    }

    // The count includes the keyword. Too few tokens pass here, so it is called together with the
    // readers that report a missing one.
    bool NoMore(const Line& line, size_t count)
    {
        if (line.tokens.size() > count)
            return Fail(line, "unexpected '" + line.tokens[count].text + "'");
        return true;
    }

    bool Id(const Line& line, size_t index, long long& id) { return Number(line, index, 1, 0xFFFF, id, "a resource id"); }

    // The type is a small integer carried in a pointer, so its address value is printed, not a
    // string behind it. A type value of 4 with id 100 becomes #4 and #100, remembered in seen_ as
    // #4/#100. Including the type lets a menu and a dialog share an id, while a repeat within one
    // type is refused.
    bool Add(const Line& line, LPCSTR type, long long id, std::vector<BYTE> bytes)
    {
        const std::string typeName = "#" + std::to_string(reinterpret_cast<uintptr_t>(type));
        const std::string name = "#" + std::to_string(id);
        if (!seen_.insert(typeName + "/" + name).second)
            return Fail(line, "a second resource " + name + " of the same type");
        out_.push_back(CompiledResource{typeName, name, std::move(bytes)});
        return true;
    }

    // The next line of a block; false at the end of the source.
    const Line* Next(const Line& opening)
    {
        // Steps first and then reads, as at_ still stands on the opening line or on the line
        // handed out last. When the source runs out, the error names the opening line, because
        // that is where the unclosed block can be found.
        if (++at_ >= lines_.size()) {
            Fail(opening, "a block without END");
            return nullptr;
        }
        return &lines_[at_];
    }

    // Hands each line of a block to `entry` with its keyword, up to the block's END; false when
    // the source ends first or a line is at fault.
    template <class Entry>
    bool Block(const Line& opening, Entry entry)
    {
        for (;;) {
            const Line* line = Next(opening);
            if (!line)
                return false;
            // A nested block read inside entry leaves at_ on its own END, so this loop goes on
            // with the line after it and the outer END still closes the outer block.
            const std::string keyword = KeywordOf(*line);
            if (keyword == "END")
                return NoMore(*line, 1);
            if (!entry(line, keyword))
                return false;
        }
    }

    // Stores a resource written by `write`; `tooLarge` says why it could not be.
    template <class T, class Writer>
    bool Store(const Line& opening, LPCSTR type, long long id, const T& value, Writer write, const char* tooLarge)
    {
        // The encoded bytes are collected here first, so a value the writer refuses adds no
        // resource and leaves its id unused. The error points at the opening line, since no single
        // line of the block is to blame.
        std::vector<BYTE> bytes;
        if (!write(value, bytes))
            return Fail(opening, tooLarge);
        return Add(opening, type, id, std::move(bytes));
    }

    bool Define(const Line& line)
    {
        long long value = 0;
        if (line.tokens.size() < 2 || line.tokens[1].kind != Token::Word)
            return Fail(line, "DEFINE needs a name");
        // The range covers both signed and unsigned 32-bit values, so -1 and 0xFFFFFFFF are both
        // accepted and stay different numbers. The value may itself be a name defined earlier.
        if (!Number(line, 2, -0x80000000LL, 0xFFFFFFFFLL, value, "a value") || !NoMore(line, 3))
            return false;
        // A second DEFINE of a name replaces the value for the statements after it; what was
        // compiled before keeps the old one.
        defines_[line.tokens[1].text] = value;
        return true;
    }

    bool StringTable(const Line& opening)
    {
        if (!NoMore(opening, 1))
            return false;
        // Each string becomes a resource of its own, stored as its bare bytes without a closing
        // zero. An id must therefore be unique over all string tables of the source, and an empty
        // string gives a resource of no bytes.
        return Block(opening, [&](const Line* line, const std::string&) {
            long long id = 0;
            std::string text;
            if (!Id(*line, 0, id) || !Text(*line, 1, text, "the string") || !NoMore(*line, 2))
                return false;
            return Add(*line, RT_STRING, id, std::vector<BYTE>(text.begin(), text.end()));
        });
    }

    bool MenuFlag(const Line& line, const std::string& word, tkx::ui::MenuItemTemplate& item)
    {
        const std::string w = Upper(word);
        if (w == "GRAYED")
            item.grayed = true;
        else if (w == "INACTIVE")
            item.inactive = true;
        else if (w == "CHECKED")
            item.checked = true;
        else if (w == "MENUBREAK")
            item.menuBreak = true;
        else if (w == "MENUBARBREAK")
            item.menuBarBreak = true;
        else if (w == "HELP")
            item.help = true;
        else
            return Fail(line, "unknown menu flag '" + word + "'");
        return true;
    }

    bool MenuItems(const Line& opening, std::vector<tkx::ui::MenuItemTemplate>& items, int depth)
    {
        // The menu itself is depth 1 and each POPUP adds one. Testing on entry limits the
        // recursion, whatever nesting the source holds.
        if (depth > kMaxMenuDepth)
            return Fail(opening, "menus nested too deeply");
        return Block(opening, [&](const Line* line, const std::string& keyword) {
            tkx::ui::MenuItemTemplate item;
            // The position of the first token after the fixed ones: 3 for ITEM with its text and
            // id, 2 for POPUP with its text. What follows from there has to be flags.
            size_t flagsFrom = 0;
            if (keyword == "SEPARATOR") {
                if (!NoMore(*line, 1))
                    return false;
                item.separator = true;
                items.push_back(item);
                return true;
            } else if (keyword == "ITEM") {
                long long id = 0;
                if (!Text(*line, 1, item.text, "the item's text") ||
                    !Number(*line, 2, 0, 0xFFFF, id, "a command id"))
                    return false;
                item.id = static_cast<UINT>(id);
                flagsFrom = 3;
            } else if (keyword == "POPUP") {
                if (!Text(*line, 1, item.text, "the popup's text"))
                    return false;
                item.popup = true;
                flagsFrom = 2;
            } else {
                return Fail(*line, "expected ITEM, POPUP, SEPARATOR or END");
            }
            for (size_t i = flagsFrom; i < line->tokens.size(); ++i) {
                const Token& flag = line->tokens[i];
                if (flag.kind != Token::Word)
                    return Fail(*line, "expected a menu flag, found '" + flag.text + "'");
                if (!MenuFlag(*line, flag.text, item))
                    return false;
            }
            // The flags are read first, as they stand on the POPUP line itself. The nested call
            // then reads the lines below up to the popup's END and moves at_ there, so the item is
            // complete before it is added to its parent.
            if (item.popup && !MenuItems(*line, item.items, depth + 1))
                return false;
            items.push_back(std::move(item));
            return true;
        });
    }

    bool Menu(const Line& opening)
    {
        long long id = 0;
        if (!Id(opening, 1, id) || !NoMore(opening, 2))
            return false;
        tkx::ui::MenuTemplate menu;
        if (!MenuItems(opening, menu.items, 1))
            return false;
        return Store(opening, RT_MENU, id, menu, WriteMenu, "a menu too large");
    }

    // Takes modifiers off the front until no plus is left. Ctrl+Shift+F5 shrinks to Shift+F5 and
    // then to F5, giving FVIRTKEY, FCONTROL and FSHIFT with the key VK_F1 + 4. Modifiers may come
    // in any order, and a repeated one changes nothing.
    bool Keys(const Line& line, const std::string& keys, ACCEL& accel)
    {
        accel.fVirt = FVIRTKEY;
        std::string rest = keys;
        for (;;) {
            // The search starts at the second character, so a plus at the very front is not taken
            // for the end of an empty modifier. A text of just + ends as an unknown key, and so
            // does the empty rest of Ctrl+.
            size_t plus = rest.find('+', 1);
            if (plus == std::string::npos)
                break;
            const std::string modifier = Upper(rest.substr(0, plus));
            if (modifier == "CTRL")
                accel.fVirt |= FCONTROL;
            else if (modifier == "SHIFT")
                accel.fVirt |= FSHIFT;
            else if (modifier == "ALT")
                accel.fVirt |= FALT;
            else
                return Fail(line, "unknown modifier '" + modifier + "'");
            rest = rest.substr(plus + 1);
        }
        const std::string key = Upper(rest);
        // The virtual-key codes of letters and digits are their capital ASCII codes, so the
        // character is used directly. The letter F alone is settled here, before the function
        // keys.
        if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
            accel.key = static_cast<WORD>(key[0]);
            return true;
        }
        if (key.size() >= 2 && key[0] == 'F') {
            long long n = 0;
            if (ParseNumber(key.substr(1), n) && n >= 1 && n <= 24) {
                // The codes from VK_F1 to VK_F24 follow one another, so the number is an offset:
                // F1 adds 0 and F24 adds 23.
                accel.key = static_cast<WORD>(VK_F1 + n - 1);
                return true;
            }
        }
        for (const Named& k : kKeys)
            if (key == k.name) {
                accel.key = static_cast<WORD>(k.value);
                return true;
            }
        return Fail(line, "unknown key '" + rest + "'");
    }

    bool Accelerators(const Line& opening)
    {
        long long id = 0;
        if (!Id(opening, 1, id) || !NoMore(opening, 2))
            return false;
        std::vector<ACCEL> table;
        const bool read = Block(opening, [&](const Line* line, const std::string&) {
            std::string keys;
            long long cmd = 0;
            ACCEL accel{};
            if (!Text(*line, 0, keys, "the keys") || !Number(*line, 1, 0, 0xFFFF, cmd, "a command id") ||
                !NoMore(*line, 2) || !Keys(*line, keys, accel))
                return false;
            accel.cmd = static_cast<WORD>(cmd);
            table.push_back(accel);
            return true;
        });
        if (!read)
            return false;
        // The number of entries is left to the writer, so the message has to fit a table that is
        // empty as well as one that is too long.
        return Store(opening, RT_ACCELERATOR, id, table, WriteAccelerators,
                     "an accelerator table needs one entry and at most 65535");
    }

    // Style words from `index` to the end of the line or to EXSTYLE: names, numbers, NOT name.
    bool Styles(const Line& line, size_t& index, DWORD& style)
    {
        // Applies the words from left to right onto the style the caller passes in, which keeps
        // its default bits. Starting from WS_CHILD and WS_VISIBLE, the words NOT WS_VISIBLE
        // WS_TABSTOP leave WS_CHILD and WS_TABSTOP. On success index stands at the end of the line
        // or on an EXSTYLE, and callers rely on that to tell the two apart.
        while (index < line.tokens.size()) {
            const Token& t = line.tokens[index];
            if (t.kind == Token::Word && Upper(t.text) == "EXSTYLE")
                return true;
            bool remove = false;
            // NOT covers only the one word after it, so the next style is added again unless it
            // has a NOT of its own.
            if (t.kind == Token::Word && Upper(t.text) == "NOT") {
                remove = true;
                if (++index >= line.tokens.size())
                    return Fail(line, "NOT without a style");
            }
            DWORD value = 0;
            if (!StyleValue(line, line.tokens[index], value))
                return false;
            // Removing clears each bit of the value, also for names that combine several. After
            // WS_CAPTION, NOT WS_BORDER leaves the WS_DLGFRAME half set.
            style = remove ? (style & ~value) : (style | value);
            ++index;
        }
        return true;
    }

    bool StyleValue(const Line& line, const Token& t, DWORD& value)
    {
        if (t.kind == Token::Number) {
            // A negative number wraps to its 32-bit pattern, so -1 sets all the bits.
            value = static_cast<DWORD>(t.value);
            return true;
        }
        if (t.kind == Token::Word) {
            const std::string name = Upper(t.text);
            // The built-in names come first and ignore case, so a DEFINE with the name of a style
            // has no effect here, although Number would use it.
            for (const Named& s : kStyles)
                if (name == s.name) {
                    value = s.value;
                    return true;
                }
            if (defines_.count(t.text)) {
                value = static_cast<DWORD>(defines_[t.text]);
                return true;
            }
        }
        return Fail(line, "unknown style '" + t.text + "'");
    }

    bool Short(const Line& line, size_t index, short& value, const char* what)
    {
        long long v = 0;
        if (!Number(line, index, -32768, 32767, v, what))
            return false;
        value = static_cast<short>(v);
        return true;
    }

    bool Control(const Line& line, tkx::ui::DialogTemplate& dialog)
    {
        tkx::ui::DialogItemTemplate item;
        if (line.tokens.size() < 2)
            return Fail(line, "CONTROL needs a class");
        const Token& cls = line.tokens[1];
        if (cls.kind == Token::Text) {
            item.className = cls.text;
        } else {
            const std::string name = Upper(cls.text);
            bool known = false;
            for (const char* c : kControlClasses)
                known = known || name == c;
            // The kind is tested as well as the name, because an ordinal written #BUTTON has the
            // same text as the bare word.
            if (cls.kind != Token::Word || !known)
                return Fail(line, "unknown control class '" + cls.text + "'");
            item.className = name;
        }
        if (line.tokens.size() < 3)
            return Fail(line, "CONTROL needs a text");
        const Token& text = line.tokens[2];
        if (text.kind == Token::Ordinal) {
            long long ordinal = 0;
            // The number form is tried before the defined names, so #120, #0x78 and a name defined
            // as 120 all give the same id. The value does not pass through Number, hence the range
            // test of its own below.
            if (!ParseNumber(text.text, ordinal)) {
                if (!defines_.count(text.text))
                    return Fail(line, "a bad resource id '#" + text.text + "'");
                ordinal = defines_[text.text];
            }
            if (ordinal < 1 || ordinal > 0xFFFF)
                return Fail(line, "a resource id out of range");
            item.textOrdinal = static_cast<WORD>(ordinal);
        } else if (text.kind == Token::Text) {
            item.text = text.text;
        } else {
            return Fail(line, "expected the control's text or #id");
        }
        long long id = 0;
        // The id is signed, so -1 is allowed while 0xFFFFFFFF is refused. The checks run in token
        // order, so the leftmost fault is the one reported.
        if (!Number(line, 3, -0x80000000LL, 0x7FFFFFFFLL, id, "a control id") || !Short(line, 4, item.x, "x") ||
            !Short(line, 5, item.y, "y") || !Short(line, 6, item.cx, "a width") || !Short(line, 7, item.cy, "a height"))
            return false;
        item.id = static_cast<int>(id);
        item.style = kWsChild | kWsVisible;
        // Tokens 0 to 7 are the keyword, class, text, id, x, y, width and height; the style words
        // begin right after them.
        size_t index = 8;
        if (!Styles(line, index, item.style))
            return false;
        // Styles stops before the end of the line only at an EXSTYLE, so a remaining token needs
        // no test before it is skipped. If the second call stops early as well, the line holds
        // EXSTYLE twice.
        if (index < line.tokens.size()) {
            ++index;  // EXSTYLE
            if (!Styles(line, index, item.exStyle))
                return false;
            if (index < line.tokens.size())
                return Fail(line, "a second EXSTYLE");
        }
        dialog.items.push_back(std::move(item));
        return true;
    }

    bool Dialog(const Line& opening)
    {
        long long id = 0;
        tkx::ui::DialogTemplate d;
        if (!Id(opening, 1, id) || !Short(opening, 2, d.x, "x") || !Short(opening, 3, d.y, "y") ||
            !Short(opening, 4, d.cx, "a width") || !Short(opening, 5, d.cy, "a height") ||
            !Text(opening, 6, d.caption, "the caption") || !NoMore(opening, 7))
            return false;
        // The lines of the block may come in any order. STYLE and EXSTYLE lines add to what
        // earlier ones set, CONTROL and INIT lines append in source order, and a repeated MENU,
        // CLASS or FONT point size replaces the earlier value.
        const bool read = Block(opening, [&](const Line* line, const std::string& keyword) {
            if (keyword == "STYLE" || keyword == "EXSTYLE") {
                size_t index = 1;
                DWORD& target = keyword == "STYLE" ? d.style : d.exStyle;
                if (!Styles(*line, index, target))
                    return false;
                // A STYLE line cannot go on with EXSTYLE the way a CONTROL line can; in a dialog
                // the extended styles need a line of their own.
                if (index < line->tokens.size())
                    return Fail(*line, "unexpected EXSTYLE");
            } else if (keyword == "FONT") {
                long long points = 0, weight = 0;
                if (!Number(*line, 1, 1, 0xFFFF, points, "a point size") || !Text(*line, 2, d.faceName, "the face"))
                    return false;
                size_t next = 3;
                // Weight and ITALIC are both optional, so the kind of the token decides. Only a
                // literal number is taken as the weight; a defined name in this place is reported
                // as unexpected. Without a weight, 0 is stored.
                if (next < line->tokens.size() && line->tokens[next].kind == Token::Number) {
                    if (!Number(*line, next, 0, 1000, weight, "a weight"))
                        return false;
                    ++next;
                }
                if (next < line->tokens.size() && line->tokens[next].kind == Token::Word &&
                    Upper(line->tokens[next].text) == "ITALIC") {
                    d.italic = true;
                    ++next;
                }
                if (!NoMore(*line, next))
                    return false;
                d.pointSize = static_cast<WORD>(points);
                d.weight = static_cast<WORD>(weight);
                // Set here so that the source need not name DS_SETFONT itself when it gives a
                // font.
                d.style |= kDsSetFont;
            } else if (keyword == "MENU") {
                long long menu = 0;
                if (!Id(*line, 1, menu) || !NoMore(*line, 2))
                    return false;
                d.menuId = static_cast<UINT>(menu);
            } else if (keyword == "CLASS") {
                if (!Text(*line, 1, d.className, "the class") || !NoMore(*line, 2))
                    return false;
            } else if (keyword == "CONTROL") {
                if (!Control(*line, d))
                    return false;
            } else if (keyword == "INIT") {
                tkx::ui::DialogInitEntry entry;
                long long control = 0;
                if (!Number(*line, 1, -0x80000000LL, 0x7FFFFFFFLL, control, "a control id"))
                    return false;
                entry.controlId = static_cast<int>(control);
                if (line->tokens.size() < 3)
                    return Fail(*line, "INIT needs a message");
                const Token& m = line->tokens[2];
                bool known = false;
                if (m.kind == Token::Number) {
                    entry.message = static_cast<UINT>(m.value);
                    known = true;
                }
                // Only the names of this table are understood; a message given through a DEFINE is
                // reported as unknown. The text goes into initData with the control's id, which is
                // not compared with the controls read so far.
                for (const Named& n : kMessages)
                    if (m.kind == Token::Word && Upper(m.text) == n.name) {
                        entry.message = n.value;
                        known = true;
                    }
                if (!known)
                    return Fail(*line, "unknown message '" + m.text + "'");
                if (!Text(*line, 3, entry.text, "the text") || !NoMore(*line, 4))
                    return false;
                d.initData.push_back(std::move(entry));
            } else {
                return Fail(*line, "expected STYLE, EXSTYLE, FONT, MENU, CLASS, CONTROL, INIT or END");
            }
            return true;
        });
        if (!read)
            return false;
        return Store(opening, RT_DIALOG, id, d, WriteDialog, "a dialog too large");
    }

    bool ToolBar(const Line& opening)
    {
        long long id = 0, width = 0, height = 0;
        if (!Id(opening, 1, id) || !Number(opening, 2, 1, 256, width, "an image width") ||
            !Number(opening, 3, 1, 256, height, "an image height") || !NoMore(opening, 4))
            return false;
        tkx::ui::ToolBarTemplate t;
        t.imageWidth = static_cast<int>(width);
        t.imageHeight = static_cast<int>(height);
        // Drops whatever buttons the template starts with, so the list holds just what the block
        // says.
        t.buttons.clear();
        const bool read = Block(opening, [&](const Line* line, const std::string& keyword) {
            if (keyword == "SEPARATOR") {
                if (!NoMore(*line, 1))
                    return false;
                // Zero marks a separator in the list, which is why a BUTTON id has to be at least
                // 1.
                t.buttons.push_back(0);
            } else if (keyword == "BUTTON") {
                long long cmd = 0;
                if (!Number(*line, 1, 1, 0xFFFF, cmd, "a command id") || !NoMore(*line, 2))
                    return false;
                t.buttons.push_back(static_cast<UINT>(cmd));
            } else {
                return Fail(*line, "expected BUTTON, SEPARATOR or END");
            }
            return true;
        });
        if (!read)
            return false;
        return Store(opening, RT_TOOLBAR, id, t, WriteToolBar, "a tool bar too large");
    }

    bool Picture(const Line& line, bool icon)
    {
        long long id = 0;
        std::string file;
        if (!Id(line, 1, id) || !Text(line, 2, file, "the file name") || !NoMore(line, 3))
            return false;
        // A relative name is joined to folder_, which is empty or ends in a slash: res/a.bmp with
        // the folder ui/ gives ui/res/a.bmp. An empty name stays empty, so the open fails and is
        // reported.
        const std::string path = (file.empty() || file[0] == '/') ? file : folder_ + file;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail(line, "cannot read " + path);
        // The extra parentheses around the first iterator keep the line from being parsed as the
        // declaration of a function.
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int width = 0, height = 0;
        std::vector<DWORD> pixels;
        std::string why;
        if (!ReadBmpFile(bytes, width, height, pixels, why))
            return Fail(line, path + ": " + why);
        std::vector<BYTE> out;
        if (icon) {
            tkx::ui::IconImage image;
            image.width = width;
            image.height = height;
            image.pixels.reserve(pixels.size());
            // BMP pixels arrive as 0x00RRGGBB without alpha, so pure magenta serves as the
            // transparent colour and becomes 0. The others are made opaque: 0x00102030 turns into
            // 0xFF102030, and black into 0xFF000000, which stays distinct from the transparent 0.
            for (DWORD v : pixels)
                image.pixels.push_back(v == 0x00FF00FFu ? 0u : (0xFF000000u | v));
            if (!WriteIcon(image, out))
                return Fail(line, path + ": an icon is at most 256 pixels wide and high");
            return Add(line, RT_ICON, id, std::move(out));
        }
        // Bitmaps have no transparent colour, so magenta stays magenta here and the top byte stays
        // 0.
        BitmapImage image{width, height, std::move(pixels)};
        if (!WriteBitmap(image, out))
            return Fail(line, path + ": a bitmap is at most 4096 pixels wide and high");
        return Add(line, RT_BITMAP, id, std::move(out));
    }

    // Needs exactly four numbers: Number reports a missing one and NoMore a fifth. Parts read
    // before a fault are already stored, which does no harm because the whole compile then fails.
    bool VersionParts(const Line& line, WORD (&parts)[4])
    {
        for (size_t i = 0; i < 4; ++i) {
            long long v = 0;
            if (!Number(line, 1 + i, 0, 0xFFFF, v, "a version part"))
                return false;
            parts[i] = static_cast<WORD>(v);
        }
        return NoMore(line, 5);
    }

    bool Version(const Line& opening)
    {
        long long id = 0;
        if (!Id(opening, 1, id) || !NoMore(opening, 2))
            return false;
        VersionInfo v;
        const bool read = Block(opening, [&](const Line* line, const std::string& keyword) {
            if (keyword == "FILEVERSION") {
                if (!VersionParts(*line, v.fileVersion))
                    return false;
            } else if (keyword == "PRODUCTVERSION") {
                if (!VersionParts(*line, v.productVersion))
                    return false;
            } else if (keyword == "VALUE") {
                std::string name, value;
                if (!Text(*line, 1, name, "the name") || !Text(*line, 2, value, "the value") || !NoMore(*line, 3))
                    return false;
                // Kept in source order, and a name given twice stays in the list twice.
                v.values.emplace_back(name, value);
            } else {
                return Fail(*line, "expected FILEVERSION, PRODUCTVERSION, VALUE or END");
            }
            return true;
        });
        if (!read)
            return false;
        return Store(opening, RT_VERSION, id, v, WriteVersion, "a version resource too large");
    }

    // Empty or ending in a slash, as CompileResources prepares it, so a file name can be appended
    // directly.
    std::string folder_;
    std::string source_;
    // Both references belong to the caller and must outlive the compiler; out_ grows as statements
    // succeed, so after a failure it can hold part of the resources.
    std::vector<CompiledResource>& out_;
    std::string& error_;
    std::vector<Line> lines_;
    size_t at_ = 0;
    std::map<std::string, long long> defines_;
    std::set<std::string> seen_;
};

// Builds a little-endian number from its highest byte down: 36 04 00 00 gives 0x436, or 1078. The
// reads are not checked here, so the caller must know that the bytes lie within the file, and more
// than 4 would not fit the result.
DWORD Le(const std::vector<BYTE>& b, size_t at, int bytes)
{
    DWORD v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

}  // namespace

bool CompileResources(const std::string& text, const std::string& folder, const std::string& sourceName,
                      std::vector<CompiledResource>& out, std::string& error)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    // Compiled into a list of its own, so a source with an error leaves the caller's out as it
    // was. On success the old contents of out are replaced, not added to.
    std::vector<CompiledResource> compiled;
    Compiler compiler(base, sourceName, compiled, error);
    if (!compiler.Run(text))
        return false;
    out = std::move(compiled);
    return true;
}

bool ReadBmpFile(const std::vector<BYTE>& file, int& width, int& height, std::vector<DWORD>& pixels, std::string& error)
{
    // The 54 bytes required here cover all the fixed header fields read below, the last of which
    // ends at byte 50, so those reads need no test of their own.
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const DWORD offBits = Le(file, 10, 4);
    const DWORD headerSize = Le(file, 14, 4);
    const LONG w = static_cast<LONG>(Le(file, 18, 4));
    const LONG h = static_cast<LONG>(Le(file, 22, 4));
    const WORD bpp = static_cast<WORD>(Le(file, 28, 2));
    const DWORD compression = Le(file, 30, 4);
    DWORD colours = Le(file, 46, 4);
    // Headers longer than 40 bytes are accepted and their further fields ignored. The upper limit
    // keeps the start of the colour table, 14 + headerSize, within the file.
    if (headerSize < 40 || headerSize > file.size() - 14) {
        error = "an unknown bitmap header";
        return false;
    }
    // This also refuses files that describe their pixels by colour masks, as they have a nonzero
    // value here. Thus 24 and 32-bit pixels can be read below as plain blue, green and red bytes.
    if (compression != 0) {
        error = "a compressed bitmap";
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        error = "an unsupported bit depth";
        return false;
    }
    const bool topDown = h < 0;
    // Widened before the sign is changed, since the most negative LONG has no positive counterpart
    // in its own type.
    const long long absH = topDown ? -static_cast<long long>(h) : h;
    // The limit on both sides also keeps the stride and the pixel count computed from them small
    // enough not to overflow.
    if (w < 1 || absH < 1 || w > kMaxBitmapSide || absH > kMaxBitmapSide) {
        error = "a bitmap size out of range";
        return false;
    }
    std::vector<DWORD> palette;
    if (bpp <= 8) {
        const DWORD most = 1u << bpp;
        // A count of 0 stands for the full table, 16 colours at 4 bits, and a count above that is
        // cut down to it.
        if (colours == 0 || colours > most)
            colours = most;
        const size_t at = 14 + headerSize;
        if (at + static_cast<size_t>(colours) * 4 > file.size()) {
            error = "a colour table beyond the file";
            return false;
        }
        // An entry is stored as blue, green, red and a spare byte, which read as a little-endian
        // number gives 0x00RRGGBB once the mask has cleared the spare byte.
        for (DWORD i = 0; i < colours; ++i)
            palette.push_back(Le(file, at + i * 4, 4) & 0x00FFFFFFu);
    }
    // Rows are padded to a multiple of 4 bytes. A width of 5 at 24 bits has 120 bits, and (120 +
    // 31) / 32 gives 4 words, so 16 bytes hold the 15 that are used.
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // The first test has to come first, because the subtraction in the second would wrap round if
    // offBits lay beyond the file.
    if (offBits > file.size() || stride * static_cast<size_t>(absH) > file.size() - offBits) {
        error = "pixels beyond the file";
        return false;
    }
    // The outputs are written from here on, yet a bad colour index can still end the reading
    // below; after a false result the caller must not use them.
    width = static_cast<int>(w);
    height = static_cast<int>(absH);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // The result runs from the top row down, while a file with a positive height stores the
        // bottom row first. With 3 rows, y = 0 then reads stored row 2.
        const size_t row = offBits + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            DWORD v = 0;
            if (bpp == 24 || bpp == 32) {
                // Three bytes are read at 32 bits as well, so the fourth byte of such a pixel,
                // possibly an alpha value, is dropped.
                v = Le(file, row + static_cast<size_t>(x) * (bpp / 8), 3);
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const BYTE byte = file[row + bit / 8];
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 starts
                // at bit 8 and shifts the second byte by 4 for its upper half, while x = 3 starts
                // at bit 12 and shifts by 0 for the lower half.
                const DWORD index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // Possible when the file declares fewer colours than its depth allows, such as
                // index 200 at 8 bits with a table of 16.
                if (index >= palette.size()) {
                    error = "a colour index beyond the colour table";
                    return false;
                }
                v = palette[index];
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = v;
        }
    }
    return true;
}

// Returns C++ source with one byte array for each resource, then a table of entries pointing at
// them. The origin is put into a line comment as it is, so it must not contain a newline.
std::string ResourceTableSource(const std::vector<CompiledResource>& resources, const std::string& origin)
{
    std::string src = "// Generated from " + origin + " by the resource compiler: resources of the program's own module.\n";
    src += "#include \"platform/base/Resources.h\"\n\nnamespace {\n\n";
    // Collected beside the arrays in the same loop and added after them, because the table may
    // only name arrays that are already declared.
    std::string entries;
    char hex[8];
    for (size_t i = 0; i < resources.size(); ++i) {
        const CompiledResource& r = resources[i];
        src += "const unsigned char kData" + std::to_string(i) + "[] = {";
        // An array cannot have an empty initialiser and no size, so a resource without bytes gets
        // one filler element. The entry below still records its length as 0.
        if (r.bytes.empty())
            src += "0";
        for (size_t k = 0; k < r.bytes.size(); ++k) {
            if (k % 24 == 0)
                src += "\n    ";
            // Five characters and the closing zero, so the buffer of 8 is large enough for any
            // byte.
            std::snprintf(hex, sizeof hex, "0x%02x,", r.bytes[k]);
            src += hex;
        }
        src += "\n};\n";
        // Type and name go between the quotes without escaping. Those made by Add are # and
        // digits, so they need none; names from elsewhere must not hold quotes or backslashes.
        entries += "    {\"" + r.type + "\", \"" + r.name + "\", kData" + std::to_string(i) + ", " +
                   std::to_string(r.bytes.size()) + "},\n";
    }
    // Without resources the table would be an array of no elements, which C++ does not allow, so
    // both it and the registrar are left out.
    if (!resources.empty()) {
        src += "\nconst tkx::resources::Entry kEntries[] = {\n" + entries + "};\n\n";
        // The registrar is an object at namespace scope in the generated source, so its
        // constructor receives the table during static initialisation, without a call from the
        // program.
        src += "const tkx::resources::Registrar kRegistrar(kEntries, sizeof kEntries / sizeof kEntries[0]);\n";
    }
    src += "\n}  // namespace\n";
    return src;
}

}  // namespace tkx::resources
