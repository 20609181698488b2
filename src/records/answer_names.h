#pragma once

// The names a record's answer is written with, wherever it is written.

#include "libvek/names.h"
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
    kVekReasonNames[0], kVekReasonNames[1], kVekReasonNames[2],
    kVekReasonNames[3], kVekReasonNames[4], kVekReasonNames[5],
    kVekReasonNames[6], kVekReasonNames[7], "unclosed-quote"};
static_assert(kReasonCount == VEK_REASON_COUNT + 1, "libvek's reasons, then vekscan's own");
// Every set of reason bits is below this.
inline constexpr unsigned kReasonSets = 512;
static_assert((VEK_AREA | VEK_GROUP | VEK_SERIAL | VEK_NOT_ISSUED | VEK_POCKETBOOK | VEK_BLANK |
               VEK_TOO_FEW_DIGITS | VEK_TOO_MANY_DIGITS | kUnclosedQuote) < kReasonSets,
              "every set of reasons has its count");
// kVerdictNames and kTodayNames are libvek's.
inline constexpr int kTodayCount = VEK_TODAY_COUNT;

// Whether the number was issued before the holder's birth: yes when the
// dates show its whole group issued before the birth date, no when they show
// its first numbers issued on or after it; unknown ("") when the date is
// missing or unreadable, the number is not issued, or the dates cannot tell.
enum class BeforeBirth { unknown, yes, no };
inline constexpr const char* kBeforeBirthNames[] = {"", "yes", "no"};
