// ZCodedBlock: the abstract reader of one coded block held in memory.
#pragma once

#include "platform/base/WinTypes.h"

class ZCodedBlock {
public:
    virtual ~ZCodedBlock() = default;

    // 0 when the block is valid and now attached, else 1 (nothing attached).
    virtual int Attach(const BYTE* block) = 0;
    virtual DWORD GetUnpackedSize() = 0;
    virtual DWORD GetPackedSize() = 0;
    // Decodes the attached block into dst: 0 success, 1 failure.
    virtual int Unpack(BYTE* dst) = 0;
    virtual const BYTE* GetDataPointer() = 0;
};
