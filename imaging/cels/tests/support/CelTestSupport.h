// Test helpers for cels and cel specs: a little-endian byte writer for expected records and
// loading stored bytes into an existing object (beside the bitmap tests' record helpers).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace tkx::test {

// Builds expected record bytes field by field.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& u16(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        return *this;
    }
    ByteWriter& u32(unsigned long v)
    {
        u16(static_cast<unsigned>(v & 0xFFFF));
        return u16(static_cast<unsigned>((v >> 16) & 0xFFFF));
    }
    ByteWriter& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // An archive string shorter than 255 bytes.
    ByteWriter& str(const std::string& s)
    {
        bytes.push_back(static_cast<unsigned char>(s.size()));
        return text(s);
    }
    // The tag of a class met for the first time: 0xFFFF, schema, name length, name.
    ByteWriter& newClass(const std::string& name, unsigned schema = 1)
    {
        u16(0xFFFF).u16(schema).u16(static_cast<unsigned>(name.size()));
        return text(name);
    }
};

// The object loaded from stored bytes (of `required` or derived); a thrown exception fails.
inline std::unique_ptr<CObject> LoadStored(const Bytes& bytes, CRuntimeClass* required)
{
    CObject* made = nullptr;
    EXPECT_EQ(LoadRecord(bytes, required, &made), "");
    return std::unique_ptr<CObject>(made);
}

// Reads a stored object's bytes into an existing object, as the archive would: its class, the
// object counted, then its record. Exceptions pass on.
inline void LoadInto(CObject& object, const Bytes& bytes)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.ReadClass(object.GetRuntimeClass());
    ar.MapObject(&object);
    object.Serialize(ar);
}

}  // namespace tkx::test
