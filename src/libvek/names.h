#pragma once

// The names of libvek's verdicts, reasons and today's answers: the one table
// that vek_verdict_name and the others serve, and that vekscan's rows, the
// page and the bindings write answers with.

#include "vek/vek.h"

// By VEK_VALID ...
inline constexpr const char* kVerdictNames[VEK_VERDICT_COUNT] = {"valid", "not-valid",
                                                                 "malformed"};
// Reason k is the bit 1 << k, in the order rows give them: a not-valid
// number's rules, then why a text is malformed.
inline constexpr const char* kVekReasonNames[VEK_REASON_COUNT] = {
    "area", "group", "serial", "not-issued", "pocketbook", "blank", "too-few-digits",
    "too-many-digits"};
// By VEK_TODAY_*.
inline constexpr const char* kTodayNames[VEK_TODAY_COUNT] = {
    "malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"};

static_assert(VEK_AREA == 1u << 0 && VEK_GROUP == 1u << 1 && VEK_SERIAL == 1u << 2 &&
                  VEK_NOT_ISSUED == 1u << 3 && VEK_POCKETBOOK == 1u << 4 &&
                  VEK_BLANK == 1u << 5 && VEK_TOO_FEW_DIGITS == 1u << 6 &&
                  VEK_TOO_MANY_DIGITS == 1u << (VEK_REASON_COUNT - 1),
              "reason k is the bit 1 << k");
