#pragma once

// Two tones, 750 Hz then 500 Hz, a quarter of a second each: what vek
// sounds for a pocketbook number.
void play_alert_tone();
