// Named unit, angle, time and speed factors shared by the library, as compile-time values.
#pragma once

namespace tkx::detail {
inline constexpr double kPi = 3.14159265358979323846;
}

inline constexpr double kInvPi = 1.0 / tkx::detail::kPi;
inline constexpr double kInchesPerCm = 1.0 / 2.54;
inline constexpr double kYardsPerMeter = 1.0 / 0.9144;
inline constexpr double kFeetPerMeter = 1.0 / 0.3048;
// Formed as pi times the reciprocal of 180, as the stored factor always was.
inline constexpr double kRadiansPerDegree = tkx::detail::kPi * (1.0 / 180.0);
inline constexpr double kDegreesPerRadian = 180.0 / tkx::detail::kPi;
inline constexpr double kTwoPi = 2.0 * tkx::detail::kPi;
inline constexpr double kInvTwoPi = 1.0 / (2.0 * tkx::detail::kPi);
inline constexpr double kMinutesPerSecond = 1.0 / 60.0;
inline constexpr double kHoursPerSecond = 1.0 / 3600.0;
inline constexpr double kDaysPerSecond = 1.0 / 86400.0;
inline constexpr double kMetersPerMile = 5280.0 * 0.3048;
// Derived factors, computed from the ones above.
inline constexpr double kMpsPerMph = kMetersPerMile / 3600.0;
inline constexpr double kMphPerMps = 3600.0 / kMetersPerMile;
inline constexpr double kRpmPerRadPerSec = 60.0 * kInvTwoPi;
inline constexpr double kRadPerSecPerRpm = kMinutesPerSecond * kTwoPi;
