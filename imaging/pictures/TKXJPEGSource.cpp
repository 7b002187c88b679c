// libjpeg glue: the memory source, the jumping error exit, warnings to the log, and the decode
// set-up (8-bit quantisation, 16-bit 5-5-5 or 5-6-5, 24-bit) shared by the JPEG classes.
#include "imaging/pictures/TKXJPEGSource.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "foundation/log/TKXLog.h"
#include "foundation/resource/ZResourceBlock.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/pictures/TKXDecodeBitmap.h"
#include "imaging/pictures/TKXPixelConverters.h"
#include "platform/gdi/WinGdi.h"

namespace {

// libjpeg's "Empty input file" message code.
const int kEmptyInput = 41;
// Work memory libjpeg may take for one decode (whole-image buffers of progressive files and
// two-pass quantisation); beyond it the decode fails.
const long kMaxWorkMemory = 1L << 30;

// Connects libjpeg to JPEG bytes in memory and turns them into a bitmap target. Both entry points
// zero the decompressor, install the error handlers and enter a steps function, which sets its
// jump point before calling the library. From there the order is create, attach the source, read
// the header, choose the output, and check the size; the decoder goes on to allocate the target
// and read scanlines. A fatal libjpeg error at any of these steps lands back at the jump point,
// where the decompressor is destroyed. The two loaders at the end supply the bytes from a resource
// or a file.
struct MemorySource {
    jpeg_source_mgr pub;
    const BYTE* data;
    DWORD length;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The source hands over the whole file at once, so libjpeg asks for more only when the data is cut
// short. The error exit jumps away; the return value merely satisfies the signature.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    cinfo->err->msg_code = kEmptyInput;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    return FALSE;
}

void SkipInputData(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // Skipping exactly the remaining bytes is allowed, one more is a cut file. The test for n <= 0
    // above keeps a negative count from turning into a huge unsigned one.
    if (static_cast<unsigned long>(n) > src->bytes_in_buffer) {
        cinfo->err->msg_code = kEmptyInput;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
        return;
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= static_cast<size_t>(n);
}

// The library's struct must stay the first member: ErrorExit receives a pointer to it and casts
// that back to reach the jump buffer.
struct JumpingError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JumpingError*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data that libjpeg gets past) go to the log, not to standard error.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    TKX_LogMsg(1, &TKX_LOG_TKX, "ZPicJPEG: %s\n", text);
}

void InstallErrors(jpeg_decompress_struct& cinfo, JumpingError& error)
{
    // jpeg_std_error fills in every handler, so the two replacements have to follow it. All this
    // happens before jpeg_create_decompress, which can itself report errors.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = ErrorExit;
    error.pub.output_message = OutputMessage;
}

// Chooses the output and quantisation after the header read; false for colour models that
// are not decoded (CMYK, YCCK) or an unknown depth or 16-bit format.
bool SetupDecode(jpeg_decompress_struct& cinfo, const TKX_JPEGSettings& s, TKX_PixelConverter* convert)
{
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        return false;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    *convert = TKX_ChooseConverter(s.outputBits, s.rgb16Format, grey);
    if (!*convert)
        return false;
    if (s.outputBits == 8) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = static_cast<int>(std::min<DWORD>(s.desiredColours, 256));
        cinfo.dither_mode = s.dither > 0 ? JDITHER_FS : JDITHER_NONE;
        // A colour map that is already present makes libjpeg map colour output to it instead of
        // choosing its own colours. The map comes from the image pool and goes away with the
        // decompressor.
        if (s.palette) {
            // Kept within 1 to 256 to fit the arrays. With a 16-entry palette the other 240
            // colours stay black, and the count set below keeps libjpeg from using them.
            const int entries = std::clamp<int>(s.palette->GetEntryCount(), 1, 256);
            PALETTEENTRY colours[256] = {};
            GetPaletteEntries(s.palette->GetHandle(), 0, static_cast<UINT>(entries), colours);
            cinfo.colormap = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, 256, 3);
            for (int i = 0; i < 256; ++i) {
                cinfo.colormap[0][i] = colours[i].peRed;
                cinfo.colormap[1][i] = colours[i].peGreen;
                cinfo.colormap[2][i] = colours[i].peBlue;
            }
            cinfo.actual_number_of_colors = entries;
        }
    }
    return true;
}

// Outside the frames that set a jump point, so that its pointers live in registers.
[[gnu::noinline]] void ConvertRow(TKX_PixelConverter convert, const BYTE* src, BYTE* dst, unsigned count)
{
    TKX_ConvertPixels(convert, src, dst, count);
}

// Needs the output dimensions to be calculated already. The product is formed in 64 bits so that
// it cannot wrap; 8192 x 8192 is exactly the cap and passes.
bool SizeAllowed(const jpeg_decompress_struct& cinfo)
{
    const uint64_t pixels = uint64_t(cinfo.output_width) * cinfo.output_height;
    return pixels > 0 && pixels <= kJPEGMaxPixels;
}

// The steps that libjpeg may leave by its error exit; only plain data lives in this frame.
bool ReadHeaderSteps(jpeg_decompress_struct& cinfo, JumpingError& error, const BYTE* data, DWORD length,
                     const TKX_JPEGSettings& s, LONG* width, LONG* height)
{
    // Reached a second time through ErrorExit, then with a nonzero result. Since the caller zeroed
    // cinfo, destroying it is harmless even when creation failed before the memory manager
    // existed.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The memory manager is made by jpeg_create_decompress, so the limit can be set only after it,
    // and before the header read starts allocating.
    cinfo.mem->max_memory_to_use = kMaxWorkMemory;
    TKX_JPEGMemorySource(&cinfo, data, length);
    jpeg_read_header(&cinfo, TRUE);
    TKX_PixelConverter convert = nullptr;
    bool ok = SetupDecode(cinfo, s, &convert);
    if (ok) {
        jpeg_calc_output_dimensions(&cinfo);
        ok = SizeAllowed(cinfo);
        *width = static_cast<LONG>(cinfo.output_width);
        *height = static_cast<LONG>(cinfo.output_height);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool DecodeSteps(jpeg_decompress_struct& cinfo, JumpingError& error, const BYTE* data, DWORD length,
                 const TKX_JPEGSettings& s, TKX_DecodeTarget& target)
{
    // The target belongs to the caller and is reached by reference, so it survives the jump;
    // freeing it drops a partly decoded picture.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        target.Free();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxWorkMemory;
    TKX_JPEGMemorySource(&cinfo, data, length);
    jpeg_read_header(&cinfo, TRUE);
    TKX_PixelConverter convert = nullptr;
    bool ok = SetupDecode(cinfo, s, &convert);
    if (ok) {
        jpeg_calc_output_dimensions(&cinfo);
        // The pixel cap is tested first, so an oversized picture never reaches the allocation.
        // Create applies its own byte cap as well.
        ok = SizeAllowed(cinfo) && target.Create(s.outputBits, s.rgb16Format, cinfo.output_width, cinfo.output_height);
    }
    if (!ok) {
        jpeg_destroy_decompress(&cinfo);
        target.Free();
        return false;
    }
#ifdef JCS_EXTENSIONS
    // 24-bit colour: libjpeg writes the bitmap's own blue-green-red rows, straight into it.
    const bool direct = s.outputBits == 24 && cinfo.out_color_space == JCS_RGB;
    // Changed after SetupDecode and before the start, because jpeg_start_decompress fixes the
    // colour conversion. Grey pictures keep their single component and go through the converter
    // even at 24 bits.
    if (direct)
        cinfo.out_color_space = JCS_EXT_BGR;
#else
    const bool direct = false;
#endif
    jpeg_start_decompress(&cinfo);
    if (cinfo.quantize_colors) {
        // Read only after the start, when libjpeg has settled the colour map, whether it chose the
        // colours or was given them.
        RGBQUAD* table = target.ColorTable();
        const int n = cinfo.actual_number_of_colors;
        if (!table || !cinfo.colormap || n < 1 || n > 256) {
            jpeg_destroy_decompress(&cinfo);
            target.Free();
            return false;
        }
        for (int i = 0; i < n; ++i) {
            // A grey map has only one component, so its value is repeated for blue, green and red.
            if (cinfo.out_color_components == 3)
                table[i] = RGBQUAD{cinfo.colormap[2][i], cinfo.colormap[1][i], cinfo.colormap[0][i], 0};
            else
                table[i] = RGBQUAD{cinfo.colormap[0][i], cinfo.colormap[0][i], cinfo.colormap[0][i], 0};
        }
    }
    if (direct) {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = target.Row(cinfo.output_scanline);
            // If no row comes back the loop stops early, and jpeg_finish_decompress then reports
            // the missing scanlines through the error exit, so the decode still fails.
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // One row of samples: one byte per pixel for quantised or grey output, three for RGB. Being in
    // the image pool, it is also released when an error jumps out.
    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                   cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Saved before the read, which advances output_scanline; otherwise each row would land one
        // line too low.
        const unsigned y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, buffer, 1) != 1)
            break;
        ConvertRow(convert, buffer[0], target.Row(y), cinfo.output_width);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// Keeps a pointer to the bytes, which must outlive the decompressor's use of them. The manager is
// allocated once in the permanent pool and reused if the same decompressor is given another
// source.
void TKX_JPEGMemorySource(j_decompress_ptr cinfo, const BYTE* data, DWORD length)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.next_input_byte = data;
    src->pub.bytes_in_buffer = data ? length : 0;
    src->data = data;
    src->length = length;
}

BOOL TKX_JPEGReadHeader(const BYTE* data, DWORD length, const TKX_JPEGSettings& settings, LONG* width, LONG* height)
{
    if (settings.outputBits != 8 && settings.outputBits != 16 && settings.outputBits != 24)
        return FALSE;
    if (!data || !length)
        return FALSE;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JumpingError error;
    InstallErrors(cinfo, error);
    // Local results, so that the caller's width and height change only on success.
    LONG w = 0, h = 0;
    if (!ReadHeaderSteps(cinfo, error, data, length, settings, &w, &h))
        return FALSE;
    *width = w;
    *height = h;
    return TRUE;
}

// An earlier picture in the target is dropped first, even if the input turns out to be empty.
BOOL TKX_JPEGDecode(const BYTE* data, DWORD length, const TKX_JPEGSettings& settings, TKX_DecodeTarget& target)
{
    target.Free();
    if (!data || !length)
        return FALSE;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JumpingError error;
    InstallErrors(cinfo, error);
    return DecodeSteps(cinfo, error, data, length, settings, target);
}

BYTE* TKX_ReadJPEGResource(UINT id, DWORD* size)
{
    *size = 0;
    ZResourceBlock resource(id, "JPEG");
    const BYTE* data = static_cast<const BYTE*>(resource.GetData());
    if (!data || !resource.GetSize())
        return nullptr;
    BYTE* copy = new (std::nothrow) BYTE[resource.GetSize()];
    if (!copy)
        return nullptr;
    // Copied because the resource object ends with this function, while the caller keeps the
    // bytes.
    std::memcpy(copy, data, resource.GetSize());
    *size = resource.GetSize();
    return copy;
}

BYTE* TKX_ReadJPEGFile(CFile& file, DWORD* size)
{
    *size = 0;
    file.SeekToBegin();
    const DWORD length = static_cast<DWORD>(file.GetLength());
    if (!length)
        return nullptr;
    BYTE* bytes = new (std::nothrow) BYTE[length];
    if (!bytes)
        return nullptr;
    // A short read counts as failure: the block is deleted and the size stays 0, so no partial
    // file is returned.
    if (file.Read(bytes, length) != length) {
        delete[] bytes;
        return nullptr;
    }
    *size = length;
    return bytes;
}

