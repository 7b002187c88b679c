// Fuzz target: the custom-data INI read, validated and handed out, over any INI text, in a folder
// holding a few small pictures (good and damaged) and a sound that its entries may name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CustomDataFiles.h"
#include "TempDir.h"
#include "course/custom/ECourseCustomData.h"
#include "course/info/ECustomObject2D.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Exceptions.h"

namespace {

// The course folder, made once: the INI is rewritten for every input.
struct CourseFolder {
    tkx::test::TempDir dir;
    std::string ini = dir / "Course.INI";

    CourseFolder()
    {
        using namespace tkx::test;
        for (const char* n : {"Oak1.pcx", "Oak2.pcx", "OakT.pcx", "Dusk1.pcx", "Dusk2.pcx", "Dusk3.pcx"})
            WritePcxFile(dir / n, 4, 3);
        WritePcxFile(dir / "Grass.pcx", 256, 256);
        for (char row = '1'; row <= '7'; ++row)
            for (char column = '1'; column <= '3'; ++column)
                WritePcxFile(dir / (std::string("H") + row + column + ".pcx"), 1, 1);
        PcxImage cut = PcxPattern(9, 9);
        cut.truncateCodedData = 4;
        WritePcxFile(dir / "Cut1.pcx", cut);
        PcxImage fourBit = PcxPattern(4, 4);
        fourBit.bitsPerPixel = 4;
        WritePcxFile(dir / "Four1.pcx", fourBit);
        PcxImage wide = PcxPattern(2, 2);
        wide.width = -3;
        WritePcxFile(dir / "Neg1.pcx", wide);
        WriteFile(dir / "Text1.pcx", std::string(300, 'x'));
        WriteWavFile(dir / "Crowd.wav", 64);
        // The log formats every line of its category; nothing is written out.
        TKX_AddLogCategory(TKX_LOG_INI, "INI");
    }
};

// Removed with its files when the program ends.
CourseFolder& Folder()
{
    static CourseFolder folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CourseFolder& folder = Folder();
    tkx::test::WriteFile(folder.ini, std::vector<unsigned char>(data, data + size));
    try {
        ECourseCustomData custom(folder.ini.c_str());
        ZDIB dib;
        CString name;
        custom.HasEntries();
        for (int i = 0; i <= custom.GetNumTerrains(); ++i)
            custom.GetTerrain(dib, i, name);
        for (int i = 0; i <= custom.GetNumObjects2D(); ++i) {
            const ECustomObject2D record = custom.GetObject2D(i);
            for (int n = -1; n <= custom.GetNumObjectImages(i); ++n)
                custom.GetObjectImage(dib, i, n, name);
        }
        for (int i = 0; i <= custom.GetNumSkies(); ++i)
            for (int n = 0; n <= custom.GetNumSkyImages(); ++n)
                custom.GetSkyImage(dib, i, n, name);
        for (int i = 0; i <= custom.GetNumHorizons(); ++i)
            for (int n = 0; n <= custom.GetNumHorizonImages(); ++n)
                custom.GetHorizonImage(dib, i, n, name);
        for (int i = 0; i <= custom.GetNumSounds(); ++i) {
            ZByteBuffer* sound = nullptr;
            try {
                custom.GetSound(sound, i, name);
            } catch (CException* e) {
                e->Delete();
            }
            delete sound;
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
