// EEntryObject2D: one custom object of the course's custom data, with the numbers read from its
// OBJECTS value and the sizes of its first image.
#pragma once

#include "platform/afx/CString.h"
#include "platform/base/WinTypes.h"

// Object kinds of the OBJECTS value; any other number is taken as an other object.
enum { TKX_OBJECT2D_TREE = 1, TKX_OBJECT2D_OTHER = 3 };
// Flag bit set when the value's flag number is 1.
constexpr DWORD TKX_OBJECT2D_FLAG_BIT3 = 0x8;

struct EEntryObject2D {
    CString m_strKey;       // the OBJECTS key as written: the first view's image file
    CString m_strBaseName;  // the key's file title without its last character
    int m_nType = 0;        // 1 tree, 2, or 3 other
    DWORD m_dwFlags = 0;
    double m_dHeight = 0.0;  // 0.2 to 60.0
    double m_dWidth = 0.0;   // 0.05 to 60.0
    int m_nImageHeight = 0;  // pixels of the key's image
    int m_nImageWidth = 0;
    int m_nViewCount = 0;
    int m_nCanopy = 0;  // trees only
    int m_nHorizontalAnchor = 0;
    int m_nExtraValue = 0;
};
