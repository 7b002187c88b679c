// CString operations over a std::string of 8-bit characters.
#include "platform/afx/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/Resources.h"

namespace {

// Implements an 8-bit string whose state is a single std::string, which keeps the length and may
// hold zero bytes. Arguments are made tame before they reach it: most null pointers become the
// empty string through Safe, and signed positions and counts are cut to range through Clamp. The
// relational operators all rest on Compare, so they see text only up to the first zero. Direct
// buffer access has an order: get the buffer, write into it, then call ReleaseBuffer before
// relying on the length again.
const char kWhiteSpace[] = " \t\n\v\f\r";

// Works on the ASCII ranges alone, independent of the locale; bytes from 0x80 up pass through
// unchanged.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// strcmp and strcoll promise only the sign of their result, so it is reduced to -1, 0 or 1.
inline int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
inline const char* Safe(const char* s) { return s ? s : ""; }

// Clamps a signed index/count pair to [0, size].
inline size_t Clamp(long long v, size_t size)
{
    // The negative test must precede the unsigned cast, which would turn -1 into a huge value and
    // give `size` instead of 0. With size 5: -1 gives 0, 3 gives 3, 9 gives 5.
    if (v < 0)
        return 0;
    return static_cast<unsigned long long>(v) > size ? size : static_cast<size_t>(v);
}

}  // namespace

CString::CString(const char* text) : m_str(Safe(text)) {}

CString::CString(const unsigned char* text) : m_str(Safe(reinterpret_cast<const char*>(text))) {}

CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        m_str.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text)
{
    m_str = Safe(text);
    return *this;
}

CString& CString::operator=(const unsigned char* text)
{
    m_str = Safe(reinterpret_cast<const char*>(text));
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

void CString::Empty()
{
    // clear alone normally keeps the capacity; shrink_to_fit asks for the memory back.
    m_str.clear();
    m_str.shrink_to_fit();
}

char CString::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_str.size())
        return 0;
    return m_str[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && static_cast<size_t>(index) < m_str.size())
        m_str[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& other)
{
    m_str += other.m_str;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    m_str += Safe(text);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
CString operator+(const CString& a, const char* b) { return CString(a.m_str + Safe(b)); }
CString operator+(const char* a, const CString& b) { return CString(Safe(a) + b.m_str); }
CString operator+(const CString& a, char b) { return CString(a.m_str + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_str); }

int CString::Compare(const char* text) const { return Sign(std::strcmp(m_str.c_str(), Safe(text))); }

int CString::CompareNoCase(const char* text) const
{
    // Bytes are compared as unsigned, so 0x80 and up sort after ASCII, as with strcmp.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(Safe(text));
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        // Testing for a difference first also settles unequal lengths: "ab" against "ABC" meets 0
        // against 'c' and gives -1. Equal bytes that are zero then mean both ended together.
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int CString::Collate(const char* text) const { return Sign(std::strcoll(m_str.c_str(), Safe(text))); }

int CString::CollateNoCase(const char* text) const
{
    // Lowers copies of both sides, then collates them. Only ASCII case is folded; other letters
    // are left to the locale's order.
    CString a(*this), b(text);
    a.MakeLower();
    b.MakeLower();
    return a.Collate(b);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // `start` is clamped first so that size minus start cannot wrap and substr cannot throw. On
    // "hello", Mid(3, 10) gives start 3 and n 2, so "lo". A negative `first` becomes 0 without
    // shortening the count: Mid(-2, 3) gives "hel".
    size_t start = Clamp(first, m_str.size());
    size_t n = Clamp(count, m_str.size() - start);
    return CString(m_str.substr(start, n));
}

CString CString::Left(int count) const { return CString(m_str.substr(0, Clamp(count, m_str.size()))); }

CString CString::Right(int count) const
{
    size_t n = Clamp(count, m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}

CString CString::SpanIncluding(const char* charSet) const
{
    // A null set counts as empty and gives an empty result here, while SpanExcluding then returns
    // the text up to its first zero.
    return Left(static_cast<int>(std::strspn(m_str.c_str(), Safe(charSet))));
}

CString CString::SpanExcluding(const char* charSet) const
{
    return Left(static_cast<int>(std::strcspn(m_str.c_str(), Safe(charSet))));
}

void CString::MakeUpper() { std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiUpper); }
void CString::MakeLower() { std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiLower); }
void CString::MakeReverse() { std::reverse(m_str.begin(), m_str.end()); }

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (char& c : m_str)
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    size_t oldLen = oldText ? std::strlen(oldText) : 0;
    // An empty search text would match at `pos` forever, since `pos` advances by oldLen.
    if (oldLen == 0)
        return 0;
    std::string repl = Safe(newText);
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_str.find(oldText, pos, oldLen);
        if (hit == std::string::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += repl;
        // The search resumes behind the match in the old text, so inserted text is never searched
        // again and matches don't overlap. Replacing "aa" by "b" in "aaa" gives "ba" and returns
        // 1.
        pos = hit + oldLen;
        ++count;
    }
    if (count) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    // std::remove only moves the kept characters forward; erase then cuts off the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char ch)
{
    // The clamp keeps insert from throwing: a negative index prepends, one past the end appends.
    m_str.insert(Clamp(index, m_str.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    if (text)
        m_str.insert(Clamp(index, m_str.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // On "hello", Delete(3, 10) removes 2 characters and returns 3. A negative count removes
    // nothing.
    size_t start = Clamp(index, m_str.size());
    m_str.erase(start, Clamp(count, m_str.size() - start));
    return GetLength();
}

void CString::TrimLeft() { TrimLeft(kWhiteSpace); }
void CString::TrimRight() { TrimRight(kWhiteSpace); }

void CString::TrimLeft(char target)
{
    size_t n = m_str.find_first_not_of(target);
    // npos means that every character is a target, or that the string is empty, so everything
    // goes.
    m_str.erase(0, n == std::string::npos ? m_str.size() : n);
}

void CString::TrimRight(char target)
{
    size_t n = m_str.find_last_not_of(target);
    // `n` is the last character to keep, hence n + 1.
    m_str.erase(n == std::string::npos ? 0 : n + 1);
}

void CString::TrimLeft(const char* targets)
{
    if (!targets || !*targets)
        return;
    size_t n = m_str.find_first_not_of(targets);
    m_str.erase(0, n == std::string::npos ? m_str.size() : n);
}

void CString::TrimRight(const char* targets)
{
    if (!targets || !*targets)
        return;
    size_t n = m_str.find_last_not_of(targets);
    m_str.erase(n == std::string::npos ? 0 : n + 1);
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    size_t hit = m_str.find(ch, static_cast<size_t>(start));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub)
        return -1;
    // A start past the end gives -1. An empty `sub` matches at `start` itself: in "abc", start 3
    // gives 3 and start 4 gives -1.
    if (start < 0)
        start = 0;
    size_t hit = m_str.find(sub, static_cast<size_t>(start));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(char ch) const
{
    size_t hit = m_str.rfind(ch);
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(const char* charSet) const
{
    if (!charSet || !*charSet)
        return -1;
    size_t hit = m_str.find_first_of(charSet);
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    if (!format) {
        m_str.clear();
        return;
    }
    char small[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass gets its own copy of `args`.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();  // an encoding error: nothing sensible to keep
        return;
    }
    // vsnprintf returns the full length without the zero, even when it cut the output. So 511
    // characters still fit, while 512 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    std::string out(static_cast<size_t>(n), '\0');
    va_copy(copy, args);
    // The extra byte is the string's own terminator slot, where vsnprintf writes its zero. Output
    // is built outside m_str, so an argument may point into this string's text.
    std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    m_str.swap(out);
}

char* CString::GetBuffer(int minLength)
{
    // Only ever grows the string, and GetLength counts the zero padding until ReleaseBuffer. With
    // "abc", GetBuffer(10) makes the length 10; after writing "hello" and its zero,
    // ReleaseBuffer() makes it 5.
    if (minLength > 0 && static_cast<size_t>(minLength) > m_str.size())
        m_str.resize(static_cast<size_t>(minLength), '\0');
    return m_str.data();
}

char* CString::GetBufferSetLength(int length)
{
    // Unlike GetBuffer, this can also shorten the string; zero or less empties it.
    m_str.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // An explicit length can only cut: 50 on a 10-character buffer leaves 10.
    size_t n = newLength < 0 ? std::strlen(m_str.c_str()) : Clamp(newLength, m_str.size());
    m_str.resize(n);
}

void CString::FreeExtra() { m_str.shrink_to_fit(); }

char* CString::LockBuffer() { return m_str.data(); }

// The right-hand CString converts to a char pointer, so three bytes 'a', 0, 'b' equal "a".
bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
// With the pointer on the left the operands are swapped, so the test is mirrored: a < b becomes
// b.Compare(a) > 0.
bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }

BOOL CString::LoadString(UINT id)
{
    if (id == 0 || id > 0xFFFF)
        return FALSE;
    // Each string is looked up as a resource of its own under `id` and read as 8-bit text, not as
    // a Win32 block of sixteen counted UTF-16 strings.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCE(id), RT_STRING);
    if (!found)
        return FALSE;
    const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const DWORD size = SizeofResource(nullptr, found);
    if (!text || size == 0)
        return FALSE;
    // The search is bounded by the resource size because the data may hold no zero; then all of it
    // is the text. Six bytes of "Open" and two zeros give length 4.
    const void* zero = std::memchr(text, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
    if (length == 0)
        return FALSE;
    m_str.assign(text, length);
    return TRUE;
}
