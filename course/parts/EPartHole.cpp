// EPartHole: defaults, the header rows and the two hole records with their lists of parts.
#include "course/parts/EPartHole.h"

#include <memory>

#include "course/parts/EPartFactory.h"
#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "platform/afx/Archive.h"

namespace {

// How many hole records are being loaded inside one another.
int g_nLoadDepth = 0;

// Holds one level of g_nLoadDepth while a hole record is being loaded; the destructor gives the
// level back on a normal return and when an exception leaves the load.
class NestingGuard {
public:
    explicit NestingGuard(const CArchive& ar)
    {
        // Checked before the increment because the destructor does not run for a constructor that
        // throws. With kMaxNesting 8 the eighth nested load enters at depth 7 and the ninth is
        // refused at 8.
        if (g_nLoadDepth >= EPartHole::kMaxNesting)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        ++g_nLoadDepth;
    }
    ~NestingGuard() { --g_nLoadDepth; }
    // A copy would lower the depth twice for one increment.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

template <class T>
void Xfer(CArchive& ar, T& value)
{
    // The type of the member passed in sets the width in the record, so changing a field's type
    // changes the format.
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void XferPoint(CArchive& ar, EPoint2D& point)
{
    if (ar.IsStoring())
        WritePoint2D(ar, point);
    else
        ReadPoint2D(ar, point);
}

// A new default part of the type just read; a type that names no part is damaged data.
std::unique_ptr<EPart> NewPart(CArchive& ar)
{
    WORD type = 0;
    ar >> type;
    // Asks for the factory each time: a hole loaded as a part releases the singleton before its
    // parent's next part is made.
    std::unique_ptr<EPart> part(EPartFactory::GetInstance()->CreatePart(type));
    if (!part)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    return part;
}

}  // namespace

EPartHole::EPartHole() : EPart(kTypeHole)
{
    // 640 yards as 620 + 20 and 212 yards as 2 x 106, less 1.0 each.
    m_rcBounds = {0.0, 0.0, (620.0 * kCourseYard + 20.0 * kCourseYard) - 1.0, (2.0 * (106.0 * kCourseYard)) - 1.0};
}

EPartHole::~EPartHole() { m_parts.DeleteAll(); }

void EPartHole::ComputeBounds() {}

void EPartHole::CopySetByte()
{
    for (int i = 1; i < kSets; ++i)
        m_nSetBytes[i] = m_nSetBytes[0];
}

// One list of rows serves storing and loading, so their order is the format. Callers pass older as
// true only when loading, since ReadPString and ar.Read have no storing side.
void EPartHole::SerializeHeaderFields(CArchive& ar, bool older)
{
    Xfer(ar, m_nFirstByte);
    XferPoint(ar, m_ptFirst);
    Xfer(ar, m_dFirst);
    for (int i = 0; i < kSets; ++i) {
        Xfer(ar, m_nSetWords[i]);
        Xfer(ar, m_nSetBytes[i]);
        XferPoint(ar, m_ptSets[i]);
    }
    Xfer(ar, m_nSecondByte);
    Xfer(ar, m_nPairByte1);
    Xfer(ar, m_nPairByte2);
    Xfer(ar, m_dPairDouble);
    for (EPoint2D& p : m_ptThree)
        XferPoint(ar, p);
    Xfer(ar, m_nFirstWord);
    for (BYTE& b : m_nByteMap)
        Xfer(ar, b);
    for (BYTE& b : m_nFiveBytes)
        Xfer(ar, b);
    if (older) {
        ReadPString(ar, m_strPair1);
        ReadPString(ar, m_strPair2);
    } else {
        Xfer(ar, m_strPair1);
        Xfer(ar, m_strPair2);
    }
    for (BYTE& b : m_nThreeBytes)
        Xfer(ar, b);
    Xfer(ar, m_nLoneByte);
    Xfer(ar, m_nLastByte1);
    Xfer(ar, m_nLastByte2);
    if (older) {
        // The older header has four more bytes here; they are read and dropped so that m_ptLast
        // starts at the right place.
        BYTE skipped[4];
        if (ar.Read(skipped, 4) != 4)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    XferPoint(ar, m_ptLast);
    Xfer(ar, m_dLast);
    for (DWORD& w : m_nLastWords)
        Xfer(ar, w);
}

void EPartHole::SerializeHeader(CArchive& ar) { SerializeHeaderHMO(ar); }

void EPartHole::SerializeHeaderKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    EPart::SerializeKelm(ar);
    SerializeHeaderFields(ar, true);
    CopySetByte();
}

void EPartHole::SerializeHeaderHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    SerializeHeaderFields(ar, false);
    if (ar.IsLoading())
        CopySetByte();
}

void EPartHole::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    NestingGuard nesting(ar);
    EPart::SerializeKelm(ar);
    SerializeHeaderFields(ar, true);
    LoadPartsKelm(ar);
    EPartFactory::ReleaseInstance();
    CopySetByte();
    // Comes after the last insertion, since each one clears the cached positions.
    m_parts.CachePositions();
}

void EPartHole::SerializeHMO(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeHeaderHMO(ar);
        StoreParts(ar);
        EPartFactory::ReleaseInstance();
        return;
    }
    // Taken before the first read, so a hole that is too deep fails without using up bytes of its
    // record.
    NestingGuard nesting(ar);
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    SerializeHeaderFields(ar, false);
    LoadPartsHMO(ar);
    EPartFactory::ReleaseInstance();
    CopySetByte();
    m_parts.CachePositions();
}

void EPartHole::StoreParts(CArchive& ar)
{
    // Counted from the list; m_nPartCount only remembers what a load read.
    ar << static_cast<DWORD>(m_parts.GetCount());
    for (POSITION pos = m_parts.GetHeadPosition(); pos;) {
        EPart* part = m_parts.GetNextPart(pos);
        ar << part->GetType();
        part->SerializeHMO(ar);
    }
}

void EPartHole::LoadPartsKelm(CArchive& ar)
{
    // No count: the end of the data is how the list ends, and is not reported.
    for (;;) {
        try {
            std::unique_ptr<EPart> part = NewPart(ar);
            part->SerializeKelm(ar);
            m_parts.InsertOrdered(part.get());
            // Released only once the list has the part: if reading or inserting throws, the
            // unique_ptr still deletes it.
            part.release();
        } catch (CArchiveException* e) {
            // An MFC exception caught by pointer has to be freed by the catcher.
            e->Delete();
            return;
        }
    }
}

void EPartHole::LoadPartsHMO(CArchive& ar)
{
    // Outside the try, so a record that ends before its count fails as a whole.
    ar >> m_nPartCount;
    // The cast makes counts from 2^31 up negative: 0xFFFFFFFF becomes -1 and no part is read.
    // m_nPartCount keeps the stored number even when parts fail.
    for (int i = 0; i < static_cast<int>(m_nPartCount); ++i) {
        try {
            std::unique_ptr<EPart> part = NewPart(ar);
            part->SerializeHMO(ar);
            m_parts.AddTail(part.get());
            part.release();
        } catch (CArchiveException* e) {
            // A damaged part is lost and the next is read from where the archive stands; once
            // the data has ended nothing more can be read.
            const bool ended = e->m_cause == CArchiveException::endOfFile;
            TKX_LogException(0, &GUID_LogCourse, e, "EPartHole::SerializeHMO: Reading bad course data");
            e->Delete();
            if (ended)
                return;
        }
    }
}
