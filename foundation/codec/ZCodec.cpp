// The shared block release of the codecs.
#include "foundation/codec/ZCodec.h"

void ZCodec::FreeBuffer(BYTE* block) { delete[] block; }
