// Test checks shared by the course store and writer tests: what the course model holds after
// reading a fixture course, compared with the fixture's description (header-only, GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChunkWriter.h"
#include "KelmCourseRecords.h"
#include "KelmHoleRecords.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartArea.h"
#include "course/parts/EPartHole.h"
#include "course/parts/EPartObject2D.h"
#include "course/parts/EPartPoint.h"
#include "course/parts/EPartSound.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Exceptions.h"

namespace tkx::test {

// What a call throws: its class, message and (for file exceptions) cause, OS error and file.
struct ThrownInfo {
    std::string className;  // empty when nothing was thrown
    std::string message;
    // Archive exceptions fill this and fileName too, with isFileException left false and osError
    // 0; any other CException class leaves it at -1.
    int cause = -1;
    LONG osError = 0;
    std::string fileName;
    bool isFileException = false;
};

// Runs f once and turns a thrown CException pointer into plain values, so a test can compare them
// after the exception object is gone. If f returns normally, the result keeps its defaults and
// className is empty. Anything not thrown as a CException pointer, such as std::invalid_argument,
// passes through to the caller.
template <class F>
ThrownInfo ThrownBy(F&& f)
{
    ThrownInfo t;
    try {
        f();
    } catch (CException* e) {
        t.className = e->GetRuntimeClass()->m_lpszClassName;
        char text[1024] = "";
        e->GetErrorMessage(text, sizeof text);
        t.message = text;
        if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
            auto* f = static_cast<CFileException*>(e);
            t.isFileException = true;
            t.cause = f->m_cause;
            t.osError = f->m_lOsError;
            t.fileName = static_cast<const char*>(f->m_strFileName);
        } else if (e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
            t.cause = static_cast<CArchiveException*>(e)->m_cause;
            t.fileName = static_cast<const char*>(static_cast<CArchiveException*>(e)->m_strFileName);
        }
        // MFC exceptions are thrown by pointer, and the catcher has to release them. This comes
        // last because everything above still reads from e.
        e->Delete();
    }
    return t;
}

// An 8-bit bitmap's pixels, rows top first, without row padding.
inline std::vector<uint8_t> DibPixels(const ZDIB& dib)
{
    // The result stays empty for a bitmap without bits or with another depth, so a comparison with
    // a non-empty picture fails instead of reading pixels in the wrong format.
    std::vector<uint8_t> out;
    if (!dib.GetBits() || dib.GetBitCount() != 8)
        return out;
    const LONG w = dib.GetWidth(), h = dib.GetHeight(), pitch = dib.GetPitch();
    // A positive biHeight means the last picture row comes first in memory. With h = 3, picture
    // row 0 is then read from memory row 2, and row 2 from memory row 0.
    const bool bottomUp = dib.GetHeader()->biHeight > 0;
    for (LONG y = 0; y < h; ++y) {
        const BYTE* row = dib.GetBits() + size_t(bottomUp ? h - 1 - y : y) * size_t(pitch);
        // Rows start pitch bytes apart but only w bytes are copied, which drops the padding: a row
        // of width 5 with pitch 8 gives 5 bytes.
        out.insert(out.end(), row, row + w);
    }
    return out;
}

// Compares size and colour indices only; the palette is not looked at. A pixel mismatch reports
// just `what`, without the differing values.
inline void ExpectPicture(const ZDIB& dib, const ChunkPicture& picture, const std::string& what)
{
    EXPECT_EQ(dib.GetWidth(), picture.width) << what;
    EXPECT_EQ(dib.GetHeight(), picture.height) << what;
    EXPECT_TRUE(DibPixels(dib) == picture.pixels) << what;
}

inline void ExpectCourseInfo(const EPartCourseInfo& info, const KelmCourseInfo& k)
{
    // The box has no default to compare with, so a fixture without one ends this function here,
    // before the optional is dereferenced. The caller goes on running, as with every ASSERT in a
    // helper.
    ASSERT_TRUE(k.boundingBox);
    EXPECT_DOUBLE_EQ(info.m_rcBounds.left, (*k.boundingBox)[0]);
    EXPECT_DOUBLE_EQ(info.m_rcBounds.top, (*k.boundingBox)[1]);
    EXPECT_DOUBLE_EQ(info.m_rcBounds.right, (*k.boundingBox)[2]);
    EXPECT_DOUBLE_EQ(info.m_rcBounds.bottom, (*k.boundingBox)[3]);
    // The expected title is name if present, else thingName, else empty. SampleKelmCourseInfo()
    // sets both, so "Pine Valley" is expected and not "Pine Valley Thing".
    EXPECT_STREQ(info.m_strThingName, k.name.value_or(k.thingName.value_or("")).c_str());
    // From here on a value missing from the fixture is expected as 0, or as an empty text, in the
    // model.
    EXPECT_EQ(info.m_nNumHoles, k.numHoles.value_or(0));
    EXPECT_EQ(info.m_nBaseAltitude, k.baseAltitude.value_or(0));
    EXPECT_EQ(info.m_nSlope, k.slope.value_or(0));
    EXPECT_EQ(info.m_nRating, k.rating.value_or(0));
    EXPECT_EQ(info.m_nFileID, k.fileID.value_or(0));
    EXPECT_EQ(info.m_nVersion, k.version.value_or(0));
    EXPECT_EQ(info.m_nFlag, k.flag.value_or(0));
    EXPECT_EQ(info.m_nSky, k.sky.value_or(0));
    EXPECT_EQ(info.m_nHorizon, k.horizon.value_or(0));
    EXPECT_DOUBLE_EQ(info.m_dHorizonRotation, k.horizonRotation.value_or(0.0));
    EXPECT_STREQ(info.m_strDescription, k.description.value_or("").c_str());
    EXPECT_STREQ(info.m_strSkyN, k.skyN.value_or("").c_str());
    EXPECT_STREQ(info.m_strHorizonN, k.horizonN.value_or("").c_str());
    EXPECT_STREQ(info.m_strDesignerN, k.designerN.value_or("").c_str());
    EXPECT_STREQ(info.m_strDesignerD, k.designerD.value_or("").c_str());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.m_nDistance[i], k.distance[i].value_or(0)) << i;
        EXPECT_EQ(info.m_nPar[i], k.par[i].value_or(0)) << i;
    }
}

// The fixture's parts in the order a hole keeps them: descending type, areas by ascending
// layer, a later area before earlier ones of its layer, other parts in stored order.
inline std::vector<const KelmPart*> OrderedFixtureParts(const KelmHole& hole)
{
    // These pointers refer into hole.parts, so the hole must outlive the result and its parts must
    // not be changed meanwhile. Raw parts are left out, which also means that a raw part carrying
    // the area type cannot reach std::get below.
    std::vector<const KelmPart*> parts;
    for (const KelmPart& p : hole.parts)
        if (!std::holds_alternative<KelmRawPart>(p))
            parts.push_back(&p);
    // Positions are sorted instead of the pointers because the tie rule for areas needs to know
    // which part was stored later.
    std::vector<size_t> index(parts.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = i;
    auto layer = [&](size_t i) { return std::get<KelmAreaPart>(*parts[i]).layer; };
    // For example, a stored sound, area A on layer 2, area B on layer 1, area C on layer 1 and a
    // point come out as C, B, A, point, sound. Layers compare as signed values, so -1 comes before
    // 0.
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        const uint16_t ta = KelmPartType(*parts[a]), tb = KelmPartType(*parts[b]);
        if (ta != tb)
            return ta > tb;
        if (ta == EPart::kTypeArea && layer(a) != layer(b))
            return layer(a) < layer(b);
        // Equal parts of other types give false both ways, and the stable sort then keeps their
        // stored order.
        return ta == EPart::kTypeArea && a > b;
    });
    std::vector<const KelmPart*> out;
    for (size_t i : index)
        out.push_back(parts[i]);
    return out;
}

inline void ExpectPoint(const EPoint2D& p, const KelmPoint& k, const std::string& what)
{
    EXPECT_DOUBLE_EQ(p.x, k.x) << what;
    EXPECT_DOUBLE_EQ(p.y, k.y) << what;
}

// A hole read from the fixture's older record (or that hole stored and loaded again).
inline void ExpectHole(const EPartHole& hole, const KelmHole& k)
{
    // The fixture's bounds, skipped bytes and trailing bytes are not compared anywhere in this
    // function.
    EXPECT_STREQ(hole.m_strName, k.name.c_str());
    const KelmHoleHeader& h = k.header;
    EXPECT_EQ(hole.m_nFirstByte, h.firstByte);
    ExpectPoint(hole.m_ptFirst, h.firstPoint, "first point");
    EXPECT_DOUBLE_EQ(hole.m_dFirst, h.firstDouble);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hole.m_nSetWords[i], h.setWords[i]) << i;
        EXPECT_EQ(hole.m_nSetBytes[i], h.setBytes[0]) << i;  // every set byte takes set byte 0
        ExpectPoint(hole.m_ptSets[i], h.setPoints[i], "set point");
    }
    EXPECT_EQ(hole.m_nSecondByte, h.secondByte);
    EXPECT_EQ(hole.m_nPairByte1, h.pairByte1);
    EXPECT_EQ(hole.m_nPairByte2, h.pairByte2);
    EXPECT_DOUBLE_EQ(hole.m_dPairDouble, h.pairDouble);
    for (int i = 0; i < 3; ++i)
        ExpectPoint(hole.m_ptThree[i], h.threePoints[i], "three points");
    EXPECT_EQ(hole.m_nFirstWord, h.firstWord);
    EXPECT_TRUE(std::equal(h.byteMap, h.byteMap + 16, hole.m_nByteMap));
    EXPECT_TRUE(std::equal(h.fiveBytes, h.fiveBytes + 5, hole.m_nFiveBytes));
    EXPECT_STREQ(hole.m_strPair1, h.pairString1.c_str());
    EXPECT_STREQ(hole.m_strPair2, h.pairString2.c_str());
    EXPECT_TRUE(std::equal(h.threeBytes, h.threeBytes + 3, hole.m_nThreeBytes));
    EXPECT_EQ(hole.m_nLoneByte, h.loneByte);
    EXPECT_EQ(hole.m_nLastByte1, h.lastByte1);
    EXPECT_EQ(hole.m_nLastByte2, h.lastByte2);
    ExpectPoint(hole.m_ptLast, h.lastPoint, "last point");
    EXPECT_DOUBLE_EQ(hole.m_dLast, h.lastDouble);
    EXPECT_TRUE(std::equal(h.lastWords, h.lastWords + 5, hole.m_nLastWords));

    const std::vector<const KelmPart*> want = OrderedFixtureParts(k);
    // Equal counts keep the loop below from walking past the end of the hole's list. Raw parts are
    // not in `want`, so a hole that kept one would fail here.
    ASSERT_EQ(hole.GetParts().GetCount(), static_cast<int>(want.size()));
    POSITION pos = hole.GetParts().GetHeadPosition();
    for (const KelmPart* kp : want) {
        const EPart* part = hole.GetParts().GetNextPart(pos);
        // The static_casts below rely on this check: a differing type stops the function before
        // the part is treated as the wrong class.
        ASSERT_EQ(part->GetType(), KelmPartType(*kp));
        if (const auto* s = std::get_if<KelmSoundPart>(kp)) {
            const auto* p = static_cast<const EPartSound*>(part);
            EXPECT_STREQ(p->m_strName, s->name.c_str());
            ExpectPoint(p->m_ptCentre, s->centre, s->name);
            // The default is expected whatever radius the fixture stored.
            EXPECT_DOUBLE_EQ(p->m_dRadius, EPartSound::kDefaultRadius);
            // An id below kCustomStored is expected unchanged. From there up it becomes
            // kCustomSound if a file name is given, else 0; a KelmSoundPart left at its defaults
            // (0xFFFFFFFF, no file) is therefore expected as 0.
            const bool custom = s->soundId >= EPartSound::kCustomStored;
            EXPECT_EQ(p->m_nSoundID, !custom ? s->soundId : s->fileName.empty() ? 0u : EPartSound::kCustomSound);
            EXPECT_STREQ(p->m_strFileName, s->fileName.c_str());
            EXPECT_EQ(p->m_nExtra, s->extra);
        } else if (const auto* pt = std::get_if<KelmPointPart>(kp)) {
            const auto* p = static_cast<const EPartPoint*>(part);
            EXPECT_STREQ(p->m_strName, pt->name.c_str());
            ExpectPoint(p->m_ptPoint, pt->point, pt->name);
            // The expected edge comes from the point itself, not from the fixture's stored bounds:
            // x = 10 gives left = 9.
            EXPECT_DOUBLE_EQ(p->m_rcBounds.left, pt->point.x - 1.0);
        } else if (const auto* o = std::get_if<KelmObjectPart>(kp)) {
            const auto* p = static_cast<const EPartObject2D*>(part);
            EXPECT_STREQ(p->m_strName, o->name.c_str());
            ExpectPoint(p->m_ptCentre, o->centre, o->name);
            EXPECT_DOUBLE_EQ(p->m_dRadius, o->radius);
            EXPECT_DOUBLE_EQ(p->m_dSecond, o->second);
            EXPECT_EQ(p->m_nObjectID, o->objectId);
            EXPECT_EQ(p->m_nFirstByte, o->firstByte);
            EXPECT_EQ(p->m_nSecondByte, o->secondByte);
        } else if (const auto* a = std::get_if<KelmAreaPart>(kp)) {
            const auto* p = static_cast<const EPartArea*>(part);
            EXPECT_STREQ(p->m_strName, a->name.c_str());
            EXPECT_EQ(p->m_nValue, a->value);
            EXPECT_EQ(p->m_nLayer, a->layer);
            EXPECT_STREQ(p->m_strText, a->text.c_str());
            // Loading brings the polygon to its normal winding: the stored order or its reverse.
            const int n = p->m_polyControl.GetSize();
            ASSERT_EQ(n, static_cast<int>(a->polygon.size())) << a->name;
            // The direction is told from the first x alone, so a fixture polygon needs different x
            // values in its first and last points for a reversal to be recognised. With n = 4
            // reversed, stored point 0 is compared with control point 3. The n > 1 test also keeps
            // an empty polygon from being indexed.
            const bool reversed = n > 1 && p->m_polyControl[0].x != a->polygon[0].x;
            for (int i = 0; i < n; ++i)
                ExpectPoint(p->m_polyControl[reversed ? n - 1 - i : i], a->polygon[i], a->name);
            // The outline is expected to hold six points per control point, so 4 control points
            // give 24.
            EXPECT_EQ(p->m_polyOutline.GetSize(), 6 * n) << a->name;
        }
    }
}

}  // namespace tkx::test
