#pragma once

// The names a record's answer is written with, wherever it is written.

#include "vek/vek.h"

// vekscan's own reason, beside libvek's: a CSV field whose quote never
// closed, which runs to the end of the input, is malformed whatever it holds.
inline constexpr unsigned kUnclosedQuote = 256;

// The names of the reasons, in the order rows give them: a not-valid
// number's rules, then why a record is malformed (exactly one of those).
inline constexpr int kReasonCount = 9;
inline constexpr unsigned kReasonBits[kReasonCount] = {
    VEK_AREA,  VEK_GROUP,          VEK_SERIAL,          VEK_NOT_ISSUED, VEK_POCKETBOOK,
    VEK_BLANK, VEK_TOO_FEW_DIGITS, VEK_TOO_MANY_DIGITS, kUnclosedQuote};
inline constexpr const char* kReasonNames[kReasonCount] = {
    "area",  "group",          "serial",          "not-issued",    "pocketbook",
    "blank", "too-few-digits", "too-many-digits", "unclosed-quote"};
// Every set of reason bits is below this.
inline constexpr unsigned kReasonSets = 512;
inline constexpr const char* kVerdictNames[] = {"valid", "not-valid", "malformed"};
// By VEK_TODAY_*.
inline constexpr int kTodayCount = 7;
inline constexpr const char* kTodayNames[kTodayCount] = {
    "malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"};

// Whether the whole group had been issued before the holder's birth: unknown
// when the date is missing or unreadable, or the number is not issued.
enum class BeforeBirth { unknown, yes, no };
inline constexpr const char* kBeforeBirthNames[] = {"", "yes", "no"};
