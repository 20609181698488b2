#pragma once

// The sound the program makes and the pause between sounds: all it asks of
// the machine for the alert.

// Starts a tone of hz hertz, or changes the pitch of the one sounding.
void tone_sound(int hz);

// Stops the tone.
void tone_silence();

// Waits ms milliseconds, whatever sound there is.
void wait_milliseconds(int ms);
