// The names the page shows answers and counts by, taken from libvek's table
// (and vekscan's one reason of its own): the page keeps no list of its own.

#include <string>

#include "engine.h"
#include "records/answer_names.h"

void count_entries(const Tally& tally, CountEntry (&entries)[kCountEntries]) {
  std::size_t n = 0;
  entries[n++] = {"records", "", static_cast<double>(tally.records)};
  for (int k = 0; k < VEK_VERDICT_COUNT; ++k) {
    entries[n++] = {"verdict", kVerdictNames[k], static_cast<double>(tally.verdicts[k])};
  }
  std::uint64_t reasons[kReasonCount];
  reason_counts(tally, reasons);
  for (int k = 0; k < kReasonCount; ++k) {
    entries[n++] = {"reason", kReasonNames[k], static_cast<double>(reasons[k])};
  }
  for (int k = 0; k < kTodayCount; ++k) {
    entries[n++] = {"today", kTodayNames[k], static_cast<double>(tally.today[k])};
  }
  for (BeforeBirth b : {BeforeBirth::yes, BeforeBirth::no}) {
    int k = static_cast<int>(b);
    entries[n++] = {"before_birth", kBeforeBirthNames[k],
                    static_cast<double>(tally.before_birth[k])};
  }
  entries[n++] = {"born_unreadable", "", static_cast<double>(tally.born_unreadable)};
}

void append_json_names(std::string* json, const char* key, const char* const* names, int count) {
  *json += "\"";
  *json += key;
  *json += "\":[";
  for (int k = 0; k < count; ++k) {
    if (k > 0) *json += ",";
    *json += "\"";
    *json += names[k];
    *json += "\"";
  }
  *json += "]";
}

extern "C" {

// As JSON: the verdicts by VEK_VALID..., the reasons with their bits and how
// many of them, first, are libvek's (the rest are records'), today by
// VEK_TODAY_*, before birth by its values, and the counts web_scan_count gives.
EMSCRIPTEN_KEEPALIVE const char* web_names() {
  static std::string json;
  if (!json.empty()) return json.c_str();
  json = "{";
  append_json_names(&json, "verdicts", kVerdictNames, VEK_VERDICT_COUNT);
  json += ",";
  append_json_names(&json, "reasons", kReasonNames, kReasonCount);
  json += ",\"reason_bits\":[";
  for (int k = 0; k < kReasonCount; ++k) {
    json += (k > 0 ? "," : "") + std::to_string(kReasonBits[k]);
  }
  json += "],\"libvek_reasons\":" + std::to_string(VEK_REASON_COUNT) + ",";
  append_json_names(&json, "today", kTodayNames, kTodayCount);
  json += ",";
  append_json_names(&json, "before_birth", kBeforeBirthNames, 3);
  json += ",\"counts\":[";
  CountEntry entries[kCountEntries];
  count_entries(Tally{}, entries);
  for (std::size_t k = 0; k < kCountEntries; ++k) {
    json += std::string(k > 0 ? "," : "") + "[\"" + entries[k].of + "\",\"" + entries[k].name +
            "\"]";
  }
  json += "]}";
  return json.c_str();
}

}  // extern "C"
