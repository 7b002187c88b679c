// The widgets' default font and its record.
#include "framework/widgets/ZWidgetText.h"

#include <cstring>

#include "platform/afx/Archive.h"

// Supplies the font a new label starts with, and stores or loads a LOGFONT field by field in one
// fixed order, 5 * 4 + 8 + 32 = 60 bytes.
LOGFONTA TKX_DefaultWidgetFont()
{
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    font.lfHeight = 14;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

void TKX_SerializeWidgetFont(CArchive& ar, LOGFONTA& f)
{
    if (ar.IsStoring()) {
        ar << f.lfHeight << f.lfWidth << f.lfEscapement << f.lfOrientation << f.lfWeight;
        ar << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet << f.lfOutPrecision << f.lfClipPrecision
           << f.lfQuality << f.lfPitchAndFamily;
        ar.Write(f.lfFaceName, LF_FACESIZE);
        return;
    }
    ar >> f.lfHeight >> f.lfWidth >> f.lfEscapement >> f.lfOrientation >> f.lfWeight;
    ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet >> f.lfOutPrecision >> f.lfClipPrecision >>
        f.lfQuality >> f.lfPitchAndFamily;
    // Read reports missing bytes through its count, so a cut-off name is turned into an exception
    // here.
    if (ar.Read(f.lfFaceName, LF_FACESIZE) != LF_FACESIZE)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // A stored name may fill all 32 bytes; this keeps at most 31 characters.
    f.lfFaceName[LF_FACESIZE - 1] = 0;
}
