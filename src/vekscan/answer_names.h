#pragma once

// The names a record's answer is written with, wherever it is written.

#include "vek/vek.h"

// The names of the reasons, in the order rows give them.
inline constexpr int kReasonCount = 5;
inline constexpr unsigned kReasonBits[kReasonCount] = {VEK_AREA, VEK_GROUP, VEK_SERIAL,
                                                      VEK_NOT_ISSUED, VEK_POCKETBOOK};
inline constexpr const char* kReasonNames[kReasonCount] = {"area", "group", "serial",
                                                          "not-issued", "pocketbook"};
inline constexpr const char* kVerdictNames[] = {"valid", "not-valid", "malformed"};
// By VEK_TODAY_*.
inline constexpr int kTodayCount = 7;
inline constexpr const char* kTodayNames[kTodayCount] = {
    "malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"};

// Whether the whole group had been issued before the holder's birth: unknown
// when the date is missing or unreadable, or the number is not issued.
enum class BeforeBirth { unknown, yes, no };
inline constexpr const char* kBeforeBirthNames[] = {"", "yes", "no"};
