#!/usr/bin/env bash
# Sets up, builds and runs the main job: the converter turns a sample older-edition course, made
# by the project's own tool, into a newer-edition ".course" file from the command line ("/pt"),
# without a display; then the file written is listed by independent readers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Converter make-sample-course
root="$PWD"
work="$root/build/sample"
rm -rf "$work"
mkdir -p "$work/registry" "$work/data/Courses"

# The sample course (18 holes with custom data) and the data folder's "txtrobj.dat".
./build/make-sample-course "$work/course" "$work/data"

# The converter finds the data folder through the registry value "LocalDataPath"; this run keeps
# its registry in a folder of its own, so that the user's settings are left alone.
cat > "$work/registry/HKEY_CURRENT_USER.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Quillmark\\Heronmoor Open\\1.0\\Installation]
"LocalDataPath"="$work/data/"
EOF
export TKX_REGISTRY_DIR="$work/registry"

course="$work/data/Courses/Pine.course"
./build/converter/Converter /pt "$work/course/Pine.kmx" "$course"

echo
echo "Converted course: $course"
echo "Converter log:    $root/build/converter/Converter.log"
echo
echo "Streams of the course file (python3-olefile, strict):"
/usr/bin/python3 - "$course" <<'EOF'
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
for entry in sorted(ole.listdir()):
    print("  %-40s %8d bytes" % ("/".join(entry), ole.get_size(entry)))
EOF
echo
echo "The same file listed by gsf:"
gsf list "$course" | sed 's/^/  /'
