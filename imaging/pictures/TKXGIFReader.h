// The memory GIF reader: walks a GIF file's blocks to a chosen image, reads its colour map and
// decodes its LZW data (plain or interlaced) into rows of colour indexes or RGB samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx/Afx.h"

// Failure codes of the reader (kept in gif_source_struct::error).
enum : int {
    kGIFErrorNone = 0,
    kGIFErrorBadCodeSize = 1,  // the LZW minimum code size lies outside 2 ... 8
    kGIFErrorNotGIF = 4,       // no "GIF" signature
    kGIFErrorBadSize = 5,      // an image of width or height 0, or above the size cap
    kGIFErrorTooShort = 42,    // the file ends inside a block
};

struct gif_source_struct {
    // The largest image (width x height pixels) the reader decodes.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

    const BYTE* data = nullptr;
    DWORD length = 0;
    DWORD position = 0;
    int wantedImage = 0;  // -1: only count the images
    int imageCount = 0;
    BOOL endSeen = FALSE;
    int error = kGIFErrorNone;

    // The map the image uses (its local one, else the global one); entries past its length
    // are black.
    BYTE colormap[3][256] = {};
    int colormapLength = 0;
    BYTE globalColormap[3][256] = {};

    std::vector<BYTE> buffer;  // one output row
    unsigned screenWidth = 0, screenHeight = 0;
    int screenColormapLength = 0;
    int screenAspect = 0;
    int hasGlobalColormap = 0;
    unsigned image_width = 0, image_height = 0;
    BOOL is_interlaced = FALSE;
    BOOL expandRGB = FALSE;

    // LZW state.
    BYTE code_buf[260] = {};
    int last_byte = 0, last_bit = 0, cur_bit = 0;
    BOOL out_of_blocks = FALSE;
    BOOL ended = FALSE;  // the end code was met: every later pixel is 0
    int input_code_size = 0;
    int clear_code = 0, end_code = 0;
    int code_size = 0, limit_code = 0, max_code = 0;
    BOOL first_time = TRUE;
    int oldcode = 0, firstcode = 0;
    uint16_t symbol_head[4096] = {};
    BYTE symbol_tail[4096] = {};
    BYTE symbol_stack[4096] = {};
    BYTE* sp = nullptr;

    // Interlaced images are read whole first, then given in display order.
    std::vector<BYTE> interlaced_image;
    BOOL interlacedLoaded = FALSE;
    unsigned cur_row_number = 0, pass2_offset = 0, pass3_offset = 0, pass4_offset = 0;
};

// A reader over the bytes (not copied; they must outlive it) for image `wantedImage`.
std::unique_ptr<gif_source_struct> jinit_read_gif_mem(const BYTE* data, DWORD length, int wantedImage);
// Reads up to the wanted image and prepares its decoding. FALSE with `error` set for a file
// that is not GIF or ends early, a bad code size or image size; FALSE with `endSeen` set when
// the trailer (or an unknown block) comes first. In counting mode, imageCount holds the count.
BOOL start_input_gif(gif_source_struct& source);
// The next output row, top row first: width indexes, or width RGB triples with expandRGB.
// Null with `error` set when the data ends inside a block.
const BYTE* get_pixel_rows(gif_source_struct& source);
// Nothing to release beyond the source itself.
void finish_input_gif(gif_source_struct& source);
// The stored row of the whole interlaced image that output row `row` shows.
unsigned TKX_InterlacedRow(const gif_source_struct& source, unsigned row);

class ZDIB;

// Decodes the image the started reader stands at into the bitmap: 8 bits (colour indexes,
// the table from the image's colour map, or the ramp i -> (i, i, i) with `rampTable`), 16 bits
// (rgb16Format 1: 5-5-5, 2: 5-6-5) or 24 bits. With frameControl[2] set, the key is index
// frameControl[4] (8 bits) or that index's colour in the output format. FALSE, the bitmap
// unchanged, for a bad depth or format, an image too large, or data that ends inside a block.
BOOL TKX_DecodeGIFImage(gif_source_struct& source, WORD outputBits, DWORD rgb16Format, BOOL rampTable,
                        const DWORD frameControl[6], ZDIB& dib);
