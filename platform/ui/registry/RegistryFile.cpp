// Keys and values in memory, and the reading and writing of the hive file's text.
#include "platform/ui/registry/RegistryFile.h"

#include <cstdio>

#include "platform/ui/registry/WinReg.h"

namespace tkx::registry {

// Turns the bytes of a hive file into a tree of keys, and a tree back into text. ParseHive empties
// the root and hands the bytes to Parser, which first cuts them into lines and then goes through
// these in order: a section line picks the current key, making the missing ones on its path, and a
// value line sets a value in that key. WriteHive walks the tree through WriteKey and WriteValue,
// which choose for each value a form that keeps its bytes. Lookups and the order of subkeys both
// rest on FoldName, so names must go through it before they are compared.
std::string FoldName(const std::string& name)
{
    std::string folded(name);
    // Only a to z change, whatever the locale; bytes above 0x7F stay as they are. Folding upwards
    // also settles the order of subkeys: 'B' (0x42) sorts before '_' (0x5F), so "ab" comes before
    // "a_".
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// Null when there is no such subkey. The map keeps ownership, so the pointer holds until that
// entry is removed; adding other subkeys does not move the key.
Key* Key::Subkey(const std::string& name) const
{
    auto it = subkeys.find(FoldName(name));
    return it == subkeys.end() ? nullptr : it->second.get();
}

Key& Key::MakeSubkey(const std::string& name)
{
    // operator[] puts an empty pointer in the map for a new name, so it must be filled before
    // returning. A key that exists keeps its first spelling. The name is not checked here: Section
    // tests it before it calls.
    std::unique_ptr<Key>& slot = subkeys[FoldName(name)];
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = name;
    }
    return *slot;
}

// Folds each stored name in turn, as values are kept in a vector for their order and have no
// index. The pointer leads into that vector, so adding or deleting a value may leave it dangling.
Value* Key::FindValue(const std::string& name)
{
    const std::string folded = FoldName(name);
    for (Value& v : values)
        if (FoldName(v.name) == folded)
            return &v;
    return nullptr;
}

// Casting const away is harmless here, as the other overload changes nothing; it keeps the search
// in one place.
const Value* Key::FindValue(const std::string& name) const { return const_cast<Key*>(this)->FindValue(name); }

bool Key::SetValue(const std::string& name, DWORD type, const std::vector<BYTE>& data)
{
    // An existing value keeps its place and its first spelling; only type and data are replaced.
    // Setting "COUNT" over "Count" leaves the name "Count". The same type with the same bytes
    // counts as no change.
    if (Value* v = FindValue(name)) {
        if (v->type == type && v->data == data)
            return false;
        v->type = type;
        v->data = data;
        return true;
    }
    values.push_back(Value{name, type, data});
    return true;
}

bool Key::DeleteValue(const std::string& name)
{
    const std::string folded = FoldName(name);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (FoldName(it->name) == folded) {
            // Erasing makes the iterator invalid, so the loop has to end here; SetValue adds no
            // second value under an equal name.
            values.erase(it);
            return true;
        }
    return false;
}

// Copies the whole branch, each subkey by recursion, so that no key is shared with the source. The
// map's names are already folded and are taken over as they are.
std::unique_ptr<Key> Key::Clone() const
{
    auto copy = std::make_unique<Key>();
    copy->name = name;
    copy->values = values;
    for (const auto& [folded, sub] : subkeys)
        copy->subkeys[folded] = sub->Clone();
    return copy;
}

namespace {

bool HasControl(const std::string& s)
{
    // The bytes are read as unsigned: with a signed char, those from 0x80 up would be negative,
    // fall below 0x20 and make every non-ASCII name a bad one.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

}  // namespace

bool IsValidKeyName(const std::string& name)
{
    // A backslash would be taken for a separator when Section splits the path, and a line feed
    // would cut the section's line in two. A ']' is allowed, as Section looks for the last one.
    // 255 bytes pass, 256 do not.
    return !name.empty() && name.size() <= kMaxKeyNameLength && name.find('\\') == std::string::npos &&
           !HasControl(name);
}

// Empty is valid, being the default value, and a backslash is too, since WriteQuoted escapes it.
bool IsValidValueName(const std::string& name) { return name.size() <= kMaxValueNameLength && !HasControl(name); }

namespace {

// Gives -1 for anything else, including the '\0' that Peek returns at the end of a line, so
// callers need no separate test for the end.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of the file being read, with a position in it.
struct Cursor {
    // A reference, not a copy: the line must outlive the cursor, and a cursor cannot be assigned
    // to another line.
    const std::string& text;
    size_t at = 0;
    bool End() const { return at >= text.size(); }
    // '\0' can stand for the end because Run refuses text with a zero byte.
    char Peek() const { return End() ? '\0' : text[at]; }
    void SkipBlanks()
    {
        while (!End() && IsBlank(text[at]))
            ++at;
    }
    // Moves on only when the whole word is there, so forms can be tried one after another.
    // compare() stops at the end of the text, where a short rest simply differs.
    bool Take(const char* word)
    {
        size_t n = std::char_traits<char>::length(word);
        if (text.compare(at, n, word) != 0)
            return false;
        at += n;
        return true;
    }
    bool OnlyBlanksLeft()
    {
        SkipBlanks();
        return End();
    }
};

// A quoted text: "\\" and "\"" stand for a backslash and a quote; any other backslash is itself.
bool ReadQuoted(Cursor& c, std::string& out)
{
    if (c.Peek() != '"')
        return false;
    ++c.at;
    out.clear();
    while (!c.End()) {
        char ch = c.text[c.at++];
        if (ch == '"')
            return true;
        // A text that ends in a backslash needs it doubled: in "C:\" the last two characters read
        // as an escaped quote, and the text has no end.
        if (ch == '\\' && (c.Peek() == '\\' || c.Peek() == '"'))
            ch = c.text[c.at++];
        out.push_back(ch);
    }
    return false;
}

// Escapes every backslash, even where ReadQuoted would take a lone one, so that none can join with
// the character after it.
void WriteQuoted(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (char ch : text) {
        if (ch == '\\' || ch == '"')
            out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
}

struct Parser {
    const std::string& hiveName;
    Key& root;
    std::string& error;
    std::vector<std::string> lines;
    // Counts from 0 and is shared: Run steps it, HexBytes moves it over continuation lines, and
    // Fail reports it plus one.
    size_t lineIndex = 0;

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& why)
    {
        error = why + " (line " + std::to_string(lineIndex + 1) + ")";
        return false;
    }

    bool Section(const std::string& line, Key*& current)
    {
        // The last bracket closes the section, so "[HKEY_CURRENT_USER\a]b]" names the key "a]b".
        size_t close = line.rfind(']');
        if (close == std::string::npos || close == 0)
            return Fail("a section without its closing bracket");
        for (size_t i = close + 1; i < line.size(); ++i)
            if (!IsBlank(line[i]))
                return Fail("text after a section");
        const std::string path = line.substr(1, close - 1);
        // Two backslashes in a row give an empty part, which IsValidKeyName refuses below. The
        // first part is the hive's own name and makes no key, hence the size less one in the depth
        // test.
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            size_t cut = path.find('\\', start);
            parts.push_back(path.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
            if (cut == std::string::npos)
                break;
            start = cut + 1;
        }
        if (FoldName(parts[0]) != FoldName(hiveName))
            return Fail("a section outside " + hiveName);
        if (parts.size() - 1 > kMaxKeyDepth)
            return Fail("keys nested too deeply");
        Key* key = &root;
        for (size_t i = 1; i < parts.size(); ++i) {
            if (!IsValidKeyName(parts[i]))
                return Fail("an invalid key name");
            // Keys made before a bad part stay in the tree for the moment; ParseHive drops them
            // all when the parse fails. A section that comes twice leads to the same key and adds
            // to it.
            key = &key->MakeSubkey(parts[i]);
        }
        current = key;
        return true;
    }

    // "hex:" or "hex(N):" bytes "xx,xx,...", continued on the next line after a trailing '\'.
    bool HexBytes(Cursor& first, std::vector<BYTE>& data)
    {
        Cursor* c = &first;
        std::unique_ptr<Cursor> next;
        for (;;) {
            c->SkipBlanks();
            // The end of a line without a continuation ends the list, so "hex:" alone gives a
            // value of no bytes.
            if (c->End())
                return true;
            if (c->Peek() == '\\') {
                ++c->at;
                if (!c->OnlyBlanksLeft())
                    return Fail("text after a line continuation");
                if (lineIndex + 1 >= lines.size())
                    return Fail("a continuation at the end of the file");
                // Moving the shared index makes Run go on after the last continued line and lets
                // errors name the line they are in.
                ++lineIndex;
                // A new cursor is made for each line since a Cursor cannot be reassigned. The
                // lines themselves no longer change by now, so its reference holds.
                next = std::make_unique<Cursor>(Cursor{lines[lineIndex]});
                c = next.get();
                continue;
            }
            int hi = HexDigit(c->Peek());
            if (hi < 0)
                return Fail("a bad hex byte");
            ++c->at;
            // One digit is a byte too: "7" gives 0x07, and "2c" gives 2 * 16 + 12 = 44.
            int value = hi;
            int lo = HexDigit(c->Peek());
            if (lo >= 0) {
                ++c->at;
                value = hi * 16 + lo;
            }
            if (data.size() >= kMaxValueSize)
                return Fail("a value too large");
            data.push_back(static_cast<BYTE>(value));
            c->SkipBlanks();
            if (c->Peek() == ',') {
                ++c->at;
                // A comma must be followed by another byte or by a continuation; a line that just
                // stops after it was probably cut short.
                c->SkipBlanks();
                if (c->End())
                    return Fail("a hex list ending in a comma");
            } else if (!c->End() && c->Peek() != '\\') {
                return Fail("a bad hex list");
            }
        }
    }

    bool ValueLine(const std::string& line, Key* current)
    {
        if (!current)
            return Fail("a value before any section");
        Cursor c{line};
        std::string name;
        // '@' leaves the name empty, which is the key's default value.
        if (c.Peek() == '@') {
            ++c.at;
        } else if (!ReadQuoted(c, name)) {
            return Fail("a bad value name");
        }
        if (!IsValidValueName(name))
            return Fail("an invalid value name");
        c.SkipBlanks();
        if (!c.Take("="))
            return Fail("a value without '='");
        c.SkipBlanks();
        DWORD type = 0;
        std::vector<BYTE> data;
        if (c.Peek() == '"') {
            std::string text;
            if (!ReadQuoted(c, text) || !c.OnlyBlanksLeft())
                return Fail("a bad string value");
            // The closing zero is added below, so the text itself has to stay one byte under the
            // limit.
            if (text.size() >= kMaxValueSize)
                return Fail("a value too large");
            type = REG_SZ;
            data.assign(text.begin(), text.end());
            data.push_back(0);
        } else if (c.Take("dword:")) {
            DWORD v = 0;
            int digits = 0;
            // More than eight digits would push the first ones out of v; the count taken along the
            // way refuses such a number afterwards. "dword:7" gives the bytes 07 00 00 00, lowest
            // first.
            for (; !c.End() && HexDigit(c.Peek()) >= 0; ++c.at, ++digits)
                v = v * 16 + static_cast<DWORD>(HexDigit(c.Peek()));
            if (digits < 1 || digits > 8 || !c.OnlyBlanksLeft())
                return Fail("a bad dword value");
            type = REG_DWORD;
            data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                    static_cast<BYTE>(v >> 24)};
        } else if (c.Take("hex")) {
            type = REG_BINARY;
            if (c.Take("(")) {
                // The type is in hexadecimal: "hex(b)" means 11, REG_QWORD. Numbers without a name
                // are kept as well.
                DWORD t = 0;
                int digits = 0;
                for (; !c.End() && HexDigit(c.Peek()) >= 0; ++c.at, ++digits)
                    t = t * 16 + static_cast<DWORD>(HexDigit(c.Peek()));
                if (digits < 1 || digits > 8 || !c.Take(")"))
                    return Fail("a bad value type");
                type = t;
            }
            if (!c.Take(":"))
                return Fail("a bad hex value");
            if (!HexBytes(c, data))
                return false;
        } else {
            return Fail("a value of unknown form");
        }
        // A name that comes twice in a key takes the later line's type and data.
        current->SetValue(name, type, data);
        return true;
    }

    bool Run(const char* bytes, size_t size)
    {
        if (size > kMaxHiveFileSize)
            return Fail("a file too large");
        std::string line;
        for (size_t i = 0; i < size; ++i) {
            char ch = bytes[i];
            if (ch == '\0') {
                // Lines are still being collected here, so the index is set to the one in progress
                // for the message.
                lineIndex = lines.size();
                return Fail("a zero byte");
            }
            if (ch == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(std::move(line));
                // A string that was moved from has no certain content, so it is cleared before the
                // next line.
                line.clear();
            } else {
                line.push_back(ch);
            }
        }
        // The last line counts even without a line feed.
        if (!line.empty()) {
            if (line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
        }
        bool header = false;
        Key* current = nullptr;
        for (lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
            const std::string& text = lines[lineIndex];
            size_t first = 0;
            while (first < text.size() && IsBlank(text[first]))
                ++first;
            if (first == text.size())
                continue;
            const std::string body = text.substr(first);
            // The header must be the first line that is not blank; even a comment before it is
            // refused. A file of blank lines never gets here and reads as an empty hive.
            if (!header) {
                if (body.compare(0, 8, "REGEDIT4") != 0 || body.find_first_not_of(" \t", 8) != std::string::npos)
                    return Fail("no REGEDIT4 header");
                header = true;
                continue;
            }
            if (body[0] == ';')
                continue;
            if (body[0] == '[') {
                if (!Section(body, current))
                    return false;
            } else if (body[0] == '"' || body[0] == '@') {
                if (!ValueLine(body, current))
                    return false;
            } else {
                return Fail("a line of unknown form");
            }
        }
        return true;
    }
};

void WriteValue(std::string& out, const Value& v)
{
    if (v.name.empty())
        out += '@';
    else
        WriteQuoted(out, v.name);
    out += '=';
    const auto& d = v.data;
    // The quoted form always gains one closing zero when read, so it fits only data that ends in
    // one and has no control character before it. Other strings are written as hex(1).
    if (v.type == REG_SZ && !d.empty() && d.back() == 0) {
        std::string text(d.begin(), d.end() - 1);
        if (text.find('\0') == std::string::npos && !HasControl(text)) {
            WriteQuoted(out, text);
            out += '\n';
            return;
        }
    }
    char buf[32];
    if (v.type == REG_DWORD && d.size() == 4) {
        // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would
        // run into the sign bit.
        DWORD x = static_cast<DWORD>(d[0]) | static_cast<DWORD>(d[1]) << 8 | static_cast<DWORD>(d[2]) << 16 |
                  static_cast<DWORD>(d[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x\n", static_cast<unsigned>(x));
        out += buf;
        return;
    }
    if (v.type == REG_BINARY) {
        out += "hex:";
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
        out += buf;
    }
    for (size_t i = 0; i < d.size(); ++i) {
        // The comma goes before each byte but the first, as HexBytes refuses a list that ends in
        // one.
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned>(d[i]));
        out += buf;
    }
    out += '\n';
}

void WriteKey(std::string& out, const Key& key, const std::string& path, bool isRoot)
{
    // The root gets a section only when it has values; any other key gets one even when empty, or
    // it would be lost on reading.
    if (!isRoot || !key.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& v : key.values)
            WriteValue(out, v);
        out += '\n';
    }
    // The order comes from the folded names, the path from the spelling each key was made with.
    for (const auto& [folded, sub] : key.subkeys)
        WriteKey(out, *sub, path + "\\" + sub->name, false);
}

}  // namespace

bool ParseHive(const char* data, size_t size, const std::string& hiveName, Key& root, std::string& error)
{
    root = Key();
    root.name = hiveName;
    Parser parser{hiveName, root, error, {}, 0};
    if (!parser.Run(data, size)) {
        // Sections before the bad line have already filled the tree, so it is emptied again: the
        // caller gets all of a file or nothing.
        root = Key();
        root.name = hiveName;
        return false;
    }
    return true;
}

std::string WriteHive(const Key& root, const std::string& hiveName)
{
    std::string out = "REGEDIT4\n\n";
    WriteKey(out, root, hiveName, true);
    return out;
}

}  // namespace tkx::registry
