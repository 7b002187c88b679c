// Saving a picture by name when it cannot be saved: FALSE, and the message box each picture
// class shows (the file is not created, or there is nothing to write).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TempDir.h"
#include "imaging/pictures/ZGIF.h"
#include "imaging/pictures/ZJPEGDecompress.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/pictures/ZPicGIF.h"
#include "imaging/pictures/ZPicJPEG.h"
#include "platform/ui/harness/UiHarness.h"

namespace {

struct SaveCase {
    const char* name;
    std::function<BOOL(const char*)> save;
    const char* missingFolderMessage;  // null: the name is confirmed in the save dialog first
    const char* nothingToWriteMessage;
};

}  // namespace

TEST(PictureSaveFailure, EachClassReportsWhatWentWrong)
{
    const SaveCase cases[] = {
        {"ZGIF", [](const char* p) { ZGIF g; return g.Save(p); }, "Failed to open file", "Failed to save file"},
        {"ZJPEGDecompress", [](const char* p) { ZJPEGDecompress j; return j.Save(p); }, "Failed to open file",
         "Failed to save file"},
        {"ZPicGIF", [](const char* p) { ZPicGIF g; return g.Save(p); }, nullptr, "ZPicGIF::Save: Failed to save file."},
        {"ZPicBMP", [](const char* p) { ZPicBMP b; return b.Save(p); }, nullptr, "ZPicBMP::Save: Failed to save file."},
        {"ZPicJPEG", [](const char* p) { ZPicJPEG j; return j.Save(p); }, nullptr, "ZPicJPEG::Save: Failed to save file."},
    };
    tkx::test::TempDir dir;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missingFolderMessage) {
            tkx::ui::UiHarness ui;
            ui.AnswerMessageBox(IDOK, c.missingFolderMessage);
            EXPECT_FALSE(c.save((dir / "no-such-folder/picture").c_str()));
            EXPECT_EQ(ui.PendingAnswers(), 0u);
            EXPECT_TRUE(ui.Unanswered().empty());
        }
        tkx::ui::UiHarness ui;
        const std::string path = dir / (std::string(c.name) + ".out");
        if (!c.missingFolderMessage)
            ui.AnswerFileDialog(IDOK, path);  // these always confirm the name in the save dialog
        ui.AnswerMessageBox(IDOK, c.nothingToWriteMessage);
        EXPECT_FALSE(c.save(path.c_str()));
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        EXPECT_TRUE(ui.Unanswered().empty());
    }
}
