#pragma once
// The game's sound functions: every effect and music goes through here, so the two volume settings and the
// "current looping music" are honoured everywhere.

float GetSfxVol();
float GetMusVol();
void SetSfxVol(float v);
void SetMusVol(float v);
void PreloadSfx();
// All bits set when effects are off.
unsigned int PlayEffect(const char* name);
void PlayMusic(const char* name, bool loop);
void ResumeMusic();
void StopMusic();
// Both volumes back to full and no current music, as in a new process; no audio call is made.
void ResetSound();
