// make-sample-course: writes a sample older-edition course (course file, hole files, custom data)
// into one folder and a "txtrobj.dat" into another, for trying the converter without a course
// of one's own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CourseFixture.h"

namespace {

// The exit code 2 marks a wrong command line, so a script can tell it from the 1 that main returns
// when a folder or file cannot be written.
int Usage()
{
    std::fprintf(stderr,
                 "usage: make-sample-course [--holes N] [--no-custom] COURSE_FOLDER DATA_FOLDER\n"
                 "  writes COURSE_FOLDER/Pine.kmx with its hole files and custom data (Pine.INI),\n"
                 "  and DATA_FOLDER/txtrobj.dat; N is 1 to 18 (default 18)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int holes = 18;
    bool custom = true;
    std::string folders[2];
    int nFolders = 0;
    for (int i = 1; i < argc; ++i) {
        // A "--holes" that is the last word fails the i + 1 test and, as it starts with '-', ends
        // in the usage message. An unknown option or a third folder ends there too.
        if (std::strcmp(argv[i], "--holes") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the range check after the loop
            // refuses that.
            holes = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-custom") == 0) {
            custom = false;
        } else if (argv[i][0] != '-' && nFolders < 2) {
            folders[nFolders++] = argv[i];
        } else {
            return Usage();
        }
    }
    if (nFolders != 2 || holes < 1 || holes > 18)
        return Usage();
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so only false together
    // with an error code counts as a failure.
    for (const std::string& f : folders)
        if (!std::filesystem::create_directories(f, ec) && ec) {
            std::fprintf(stderr, "make-sample-course: cannot make the folder %s: %s\n", f.c_str(), ec.message().c_str());
            return 1;
        }
    const std::string course = tkx::test::WriteFixtureCourse(folders[0], tkx::test::SampleCourse(holes, custom));
    const std::string table = (std::filesystem::path(folders[1]) / "txtrobj.dat").string();
    // An empty course path means the course was not written; the table is then not tried.
    if (course.empty() || !tkx::test::WriteTxtrObj(table)) {
        std::fprintf(stderr, "make-sample-course: cannot write the sample course\n");
        return 1;
    }
    std::printf("Sample course: %s (%d holes%s)\n", course.c_str(), holes, custom ? ", with custom data" : "");
    std::printf("Sky and horizon table: %s\n", table.c_str());
    return 0;
}
