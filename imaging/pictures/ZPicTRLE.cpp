// ZPicTRLE: the run-length picture's sizes, copies and record.
#include "imaging/pictures/ZPicTRLE.h"

#include "imaging/dib/ZDIB.h"

IMPLEMENT_SERIAL(ZPicTRLE, ZPic, VERSIONABLE_SCHEMA | 1)

ZPicTRLE::ZPicTRLE() : ZPicBytes(1) {}

int ZPicTRLE::FromDIB(ZDIB& dib)
{
    Free();
    TakeSizes(dib);
    // The bitmap file is written and dropped: this picture has no coder to keep it in.
    DWORD size = 0;
    delete[] TKX_SaveDIBToMemory(dib, &size);
    return 0;
}

int ZPicTRLE::ToDIB(ZDIB&) { return m_pBytes && m_dwSize ? 0 : -1; }

ZPic* ZPicTRLE::Clone() { return TKX_ClonePicture(*this); }

ZPicTRLE& ZPicTRLE::operator=(const ZPicTRLE& other)
{
    CopyFrom(other);
    return *this;
}
