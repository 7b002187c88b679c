// The ball-lie tables' values.
#include "course/lie/EBallLie.h"

// Holds the constant data that links lies, surfaces and parameters by position. A lie's first
// number is the zero-based row of its surface in g_lieSurfaceTable, so {2, ...} means "tee", and
// the sixteen values of a surface follow the order of kLieParameterTable. Moving a surface row
// therefore means renumbering the lies, and moving a parameter means reordering every value list.
// Several lies may share a row: "in hazard", "out of bounds" and "in the hole" use row 10, heavy
// rough.
const ELieRecord kLieTable[kLieCount] = {
    {2, 0, {0, 0, 0, 0, 0, 1, 1, 1}, "in tee area"},
    {3, 0, {0, 0, 0, 0, 0, 1, 1, 1}, "in the fairway"},
    {4, 0, {1, 1, 0, 0, 0, 1, 1, 1}, "in light rough"},
    {10, 0, {0, 1, 1, 0, 0, 1, 0, 1}, "in heavy rough"},
    {6, 0, {1, 1, 0, 0, 0, 1, 1, 1}, "in desert rough"},
    {5, 0, {1, 1, 0, 0, 0, 1, 1, 1}, "in sandy rough"},
    {7, 0, {1, 0, 0, 0, 0, 1, 1, 1}, "in desert"},
    {8, 0, {0, 0, 0, 0, 0, 1, 1, 1}, "in topsoil"},
    {9, 0, {0, 0, 0, 0, 0, 1, 1, 1}, "in dirt"},
    {12, 0, {0, 0, 0, 0, 0, 1, 0, 1}, "in the sand"},
    {11, 0, {0, 0, 0, 1, 0, 0, 0, 1}, "in the water"},
    {13, 0, {0, 0, 0, 0, 1, 0, 0, 0}, "on the cartpath"},
    {10, 0, {0, 0, 0, 1, 0, 0, 0, 0}, "in hazard"},
    {10, 0, {0, 0, 0, 1, 0, 0, 0, 0}, "out of bounds"},
    {10, 0, {0, 0, 0, 1, 0, 0, 0, 0}, "in obstruction"},
    {10, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "in the hole"},
    {1, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "on the fringe"},
    {0, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "on the green"},
    {0, 0, {0, 0, 0, 0, 1, 0, 0, 0}, "on wrong green"},
    {22, 0, {0, 0, 0, 1, 0, 0, 0, 0}, "in lava"},
    {4, 0, {0, 1, 0, 0, 0, 1, 1, 1}, "in the rough"},
    {24, 23, {0, 0, 0, 0, 0, 0, 0, 1}, "plugged"},
    {23, 0, {0, 0, 0, 0, 0, 0, 0, 0}, "teed up"},
};

// The row number is the index into a surface's values. "LieSlideCoeff" (4) and "SlideCoeff" (10)
// are separate entries: sand has 1 for the first and 0.8 for the second. Both ends of a range are
// allowed values.
const ELieParameter kLieParameterTable[kLieParameterCount] = {
    {0.0, 1.0, "LieLoBounceRestitution"},
    {0.0, 1.0, "LieHiBounceRestitution"},
    {0.0, 1.0, "LieLoBounceEraticity"},
    {0.0, 1.0, "LieHiBounceEraticity"},
    {0.0, 1.0, "LieSlideCoeff"},
    {0.0, 1.0, "LieChipRestitution"},
    {0.0, 1.0, "restitution_normal"},
    {0.0, 1.0, "restitution_ortho"},
    {0.0, 1.0, "restitution_spin"},
    {0.0, 1.0, "hardness"},
    {0.0, 1.0, "SlideCoeff"},
    {0.0, 1.0, "RollCoeff"},
    {0.0, 1.0, "SpinCoeff"},
    {0.0, 1.0, "BrakeCoeff"},
    {0.0, 1.0, "DampnessCoeff"},
    {0.0, 0.01, "thickness"},
};

// Parameter values shared by several surfaces. Surfaces with no values of their own take
// those of the surface nearest in kind, which keeps every value inside its range: fringe and
// tee play as fairway, light rough as the light roughs (sandy rough to dirt), tree trunk and
// rock as cartpath (hard), treetop and bush as heavy rough (soft), cup wall as flagpole, cup
// bottom as green, lava as water.
#define LIE_GREEN 1, 0.85, 0, 0, 1, 1, 0.6, 1, 0.9, 0.1, 0.5, 0.83, 0.5, 0.95, 0.9, 0.002
// A list must hold exactly sixteen numbers. One too many does not compile, but one too few does,
// and the last parameter silently becomes 0.
#define LIE_FAIRWAY 1, 0.85, 0, 0, 1, 1, 0.6, 0.9, 0.7, 0.35, 0.6, 0.65, 0.6, 0.95, 0.9, 0.002
#define LIE_LIGHT_ROUGH 0.93, 0.83, 0, 0.5, 0.6, 1, 0.5, 0.8, 0.35, 0.25, 0.75, 0.5, 0.5, 0.97, 0.9, 0.0035
#define LIE_HEAVY_ROUGH 0.92, 0.8, 0, 0.6, 0.5, 1, 0.4, 0.75, 0.2, 0.2, 0.8, 0.45, 0.5, 1, 0.9, 0.004
#define LIE_WATER 0.88, 0.85, 0, 0.6, 0, 1, 0, 0, 0, 0, 0.9, 0.01, 0.9, 1, 0, 0.005
#define LIE_SAND 0.87, 0.75, 0, 0.9, 1, 0.8, 0.2, 0.2, 0, 0, 0.8, 0.3, 0.2, 1, 0, 0.005
#define LIE_CARTPATH 0.95, 0.85, 0, 0.2, 0.5, 1, 0.9, 0.95, 0.9, 0.99, 0.4, 0.99, 0.2, 0, 0, 0.001
#define LIE_FLAGPOLE 0.88, 0.85, 0, 0.6, 0.4, 1, 0.4, 0.8, 0.4, 0.5, 0.5, 0.7, 0.5, 0, 0, 0.0001
// The thickness of 0.01 is the greatest its range allows; the other lists stay at 0.005 or below.
#define LIE_TEED_UP 1, 1, 0, 0, 1, 1, 0.7, 0.9, 0.5, 0.99, 0.8, 0.99, 0.2, 0, 0, 0.01
#define LIE_PLUGGED 0.75, 0.4, 0, 0.9, 0.9, 0.6, 0.2, 0.2, 0, 0, 0.9, 0.3, 0.2, 1, 0, 0.005

// Rows that share a value list can still differ in flags and number: water has 257 and 30, lava 1
// and 20. The number does not identify a row, as green, fringe and cup rim all have 12. The table
// is not const, so its values can be changed while the program runs.
ELieSurface g_lieSurfaceTable[kLieSurfaceCount] = {
    {{LIE_GREEN}, 1, 12, "green"},
    {{LIE_FAIRWAY}, 1, 12, "fringe"},
    {{LIE_FAIRWAY}, 1, 10, "tee"},
    {{LIE_FAIRWAY}, 1, 10, "fairway"},
    {{LIE_LIGHT_ROUGH}, 1, 25, "light rough"},
    {{LIE_LIGHT_ROUGH}, 1, 7, "sandy rough"},
    {{LIE_LIGHT_ROUGH}, 1, 7, "desert rough"},
    {{LIE_LIGHT_ROUGH}, 1, 7, "desert"},
    {{LIE_LIGHT_ROUGH}, 1, 7, "topsoil"},
    {{LIE_LIGHT_ROUGH}, 1, 7, "dirt"},
    {{LIE_HEAVY_ROUGH}, 1, 6, "heavy rough"},
    {{LIE_WATER}, 257, 30, "water"},
    {{LIE_SAND}, 257, 26, "sand"},
    {{LIE_CARTPATH}, 1, 5, "cartpath"},
    {{LIE_CARTPATH}, 0, 35, "tree trunk"},
    {{LIE_HEAVY_ROUGH}, 0, 34, "treetop"},
    {{LIE_HEAVY_ROUGH}, 0, 4, "bush"},
    {{LIE_CARTPATH}, 0, 24, "rock"},
    {{LIE_FLAGPOLE}, 0, 11, "flagpole"},
    {{LIE_GREEN}, 0, 12, "cup rim"},
    {{LIE_FLAGPOLE}, 0, 37, "cup wall"},
    {{LIE_GREEN}, 1, 37, "cup bottom"},
    {{LIE_WATER}, 1, 20, "lava"},
    {{LIE_TEED_UP}, 0, 0, "teed up"},
    {{LIE_PLUGGED}, 257, 0, "plugged"},
};

#undef LIE_GREEN
#undef LIE_FAIRWAY
#undef LIE_LIGHT_ROUGH
#undef LIE_HEAVY_ROUGH
#undef LIE_WATER
#undef LIE_SAND
#undef LIE_CARTPATH
#undef LIE_FLAGPOLE
#undef LIE_TEED_UP
#undef LIE_PLUGGED
