// The ids of the dialog tests' own resources (resources/DialogTest.tkres).
#pragma once

namespace dialog_test {

// Numbers the dialog templates, controls and strings that the dialog tests load and look up. A
// value here must match the one in the resource file, or the lookup finds nothing.
constexpr unsigned kValues = 7001, kProgress = 7002, kPageGeneral = 7003, kPageLimits = 7004, kNumbers = 7005;
constexpr int kName = 7101, kCount = 7102, kFlag = 7103, kSmall = 7104, kMedium = 7105, kLarge = 7106, kCodec = 7107,
              kList = 7108, kThrow = 7109;
constexpr int kPrompt = 7201, kBar = 7202;
constexpr int kPageCodec = 7301, kLimit = 7401;
constexpr int kInt = 7501, kUInt = 7502, kLong = 7503, kDouble = 7504, kFloat = 7505;
constexpr unsigned kLimitsCaption = 7601, kNotice = 7602, kSheetCaption = 7603;

}  // namespace dialog_test
