#pragma once

// Sounds of game 3 whose file names carry numbers.
namespace game3 {

// 1 when "language" is 1 (Korean), else 0: the last number of most voice files.
int languageIndex();
// The "language" setting itself, 0..2 (English, Korean, Chinese).
int language();
// Formats the file name (128 bytes at most) and plays it once as a sound effect; returns its id.
unsigned playEffectf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace game3
