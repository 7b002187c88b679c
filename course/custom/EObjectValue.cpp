// EObjectValue: the scanner of the OBJECTS value's float and integer fields.
#include "course/custom/EObjectValue.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpace(const char*& p)
{
    while (IsSpace(*p))
        ++p;
}

// A float field at p; p moves past it when one is there.
bool ReadFloat(const char*& p, float& out)
{
    SkipSpace(p);
    const char* s = p;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    const char* mantissa = s;
    // The decimal place of the first non-zero digit (1 for 1 to 9, 0 for .1 to .9, and so on):
    // with the exponent it tells an overflow from an underflow.
    int64_t magnitude = 0;
    bool nonZero = false;
    int intDigits = 0, fracDigits = 0;
    for (; IsDigit(*s); ++s, ++intDigits)
        if (nonZero || *s != '0') {
            nonZero = true;
            magnitude += magnitude < 1000000 ? 1 : 0;
        }
    if (*s == '.') {
        ++s;
        for (; IsDigit(*s); ++s, ++fracDigits)
            if (!nonZero) {
                if (*s != '0')
                    nonZero = true;
                else if (magnitude > -1000000)
                    --magnitude;
            }
    }
    if (intDigits == 0 && fracDigits == 0)
        return false;
    const char* mantissaEnd = s;
    int64_t exponent = 0;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        bool expNegative = false;
        if (*e == '+' || *e == '-')
            expNegative = *e++ == '-';
        if (IsDigit(*e)) {
            for (; IsDigit(*e); ++e)
                if (exponent < 1000000)
                    exponent = exponent * 10 + (*e - '0');
            if (expNegative)
                exponent = -exponent;
            mantissaEnd = e;
        }
    }
    float value = 0.0f;
    const std::from_chars_result r = std::from_chars(mantissa, mantissaEnd, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        value = nonZero && magnitude + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (r.ec != std::errc() || r.ptr != mantissaEnd)
        return false;
    out = negative ? -value : value;
    p = mantissaEnd;
    return true;
}

// An integer field at p, held to the int range; p moves past it when one is there.
bool ReadInt(const char*& p, int& out)
{
    SkipSpace(p);
    const char* s = p;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!IsDigit(*s))
        return false;
    int64_t value = 0;
    for (; IsDigit(*s); ++s)
        if (value <= static_cast<int64_t>(INT_MAX) + 1)
            value = value * 10 + (*s - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = static_cast<int>(value);
    p = s;
    return true;
}

}  // namespace

int EObjectValue::Read(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    int count = 0;
    for (int field = 0; field < 7; ++field) {
        if (field > 0) {
            if (*p != ',')
                break;
            ++p;
        }
        const bool ok = field == 0 ? ReadFloat(p, m_fFirst)
                        : field == 1 ? ReadFloat(p, m_fSecond)
                                     : ReadInt(p, m_nNumbers[field - 2]);
        if (!ok)
            break;
        ++count;
    }
    return count;
}
