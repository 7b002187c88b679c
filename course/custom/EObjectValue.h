// EObjectValue: the numbers of an OBJECTS value, "%f,%f,%d,%d,%d,%d,%d" read left to right by a
// bounded reader of our own (no locale, no overflow) that takes what sscanf takes.
#pragma once

struct EObjectValue {
    // The number a missing integer field keeps.
    static constexpr int kMissing = -9999;

    float m_fFirst = 0.0f;   // height
    float m_fSecond = 0.0f;  // width
    // Positions 3 to 7: the type, then four numbers whose meaning follows the type.
    int m_nNumbers[5] = {0, kMissing, kMissing, kMissing, kMissing};

    // Reads the fields in order; each skips leading white space, and a ',' must follow every
    // field but the last. Reading stops at the first field that is not there; the fields not
    // read keep their values. The count of fields read (0 to 7).
    // A float is [sign] digits [. digits] or [sign] . digits, with an exponent e[sign]digits
    // taken only when digits follow; it is rounded to the nearest float, a value beyond the
    // float range giving an infinity and one below it zero. An integer is [sign] digits,
    // held to the int range.
    int Read(const char* text);
};
