// CString: the 8-bit string of the framework, a value type with the framework's operations
// (search, trimming, case, formatting with vsprintf rules, direct buffer access).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/base/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    CString(const char* text);  // a null pointer gives the empty string
    CString(const unsigned char* text);
    CString(const char* text, int length);  // exactly `length` bytes (zeros included)
    CString(char ch, int repeat = 1);
    explicit CString(const std::string& text) : m_str(text) {}

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(const char* text);
    CString& operator=(const unsigned char* text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty();

    // Characters; an index outside the string reads as 0 and writes nothing.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    operator const char*() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Comparisons stop at the first zero byte, like the C library's.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;  // ASCII letters compared as lower case
    int Collate(const char* text) const;        // the current locale's collation order
    int CollateNoCase(const char* text) const;

    // Extraction; positions and counts are clamped to the string.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Case and order (ASCII letters only, as in the C locale).
    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    // Editing; each returns what the framework's does (a count or the new length).
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Trimming: without an argument white space, else one character or any of a set.
    void TrimLeft();
    void TrimLeft(char target);
    void TrimLeft(const char* targets);
    void TrimRight();
    void TrimRight(char target);
    void TrimRight(const char* targets);
    void Trim() { TrimRight(); TrimLeft(); }

    // Searching; -1 when absent. `start` is a zero-based index.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int start) const;
    int Find(const char* sub) const { return Find(sub, 0); }
    int Find(const char* sub, int start) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // Formatting with the C library's vsprintf rules; any length of output.
    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);

    // The string resource `id` of the program's module (its text up to the first zero);
    // FALSE, leaving the string as it was, when there is none or it is empty.
    BOOL LoadString(UINT id);

    // Direct buffer access: the buffer holds at least minLength characters and a zero;
    // ReleaseBuffer(-1) takes the length up to the first zero.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void FreeExtra();
    char* LockBuffer();
    void UnlockBuffer() {}
    int GetAllocLength() const { return static_cast<int>(m_str.capacity()); }

private:
    std::string m_str;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const char* b);
bool operator>(const char* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const char* b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const char* b);
bool operator>=(const char* a, const CString& b);
