// ZLZ77Block: the reader of one "LZ77" block in memory, as LZ pictures keep their images.
#pragma once

#include "foundation/codec/ZCodedBlock.h"

class ZLZ77Block : public ZCodedBlock {
public:
    ZLZ77Block() = default;

    int Attach(const BYTE* block) override;
    // Attaches a block of blockLen bytes: also 1 when its total size passes them.
    int Attach(const BYTE* block, DWORD blockLen);
    // The header's fields, 0 (and null) when nothing is attached.
    DWORD GetUnpackedSize() override;
    DWORD GetPackedSize() override;
    // 1 when dst is null, nothing is attached or the stream is damaged.
    int Unpack(BYTE* dst) override;
    const BYTE* GetDataPointer() override;

protected:
    // Called by Attach once a block is attached.
    virtual void OnAttach() {}

private:
    const BYTE* m_block = nullptr;
    const BYTE* m_header = nullptr;
};
