#pragma once
#include <string>

namespace content {

// Writes a short silent test video: frames of width x height (even, at least 16) at fps,
// MPEG-4 part 2 in the container the file name asks for (".mp4", ".avi", ...), or
// MPEG-1 video for ".mpg" / ".mpeg" (which needs a standard rate such as 24, 25 or 30).
// Frame i has a grey background that brightens from frame to frame (level
// testVideoGreyLevel(i, frames)) and an orange bar sliding across its middle third.
// With sound, a soft two-note chord lasts as long as the pictures (AAC in ".mp4", ".mov"
// and ".m4v", MPEG audio layer 2 elsewhere; 44.1 kHz stereo).
bool writeTestVideo(const std::string& path, int width, int height, int frames, int fps, bool withSound = false);

// Background grey of frame i of a video made by writeTestVideo.
int testVideoGreyLevel(int frame, int frames);

}  // namespace content
