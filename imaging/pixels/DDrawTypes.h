// DirectDraw's surface description and blit-effect blocks, which pixel descriptors and blit
// effects keep their parameters in; the DirectX stand-in defines them.
#pragma once

#include "platform/directx/DDraw.h"
