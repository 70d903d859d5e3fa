// F12 screenshots of the raylib stand-in: the window's back buffer saved as a PNG file.
#pragma once

#include <filesystem>
#include <vector>

namespace Talvine::RaylibStandin {

// The window's back buffer (width x height) as RGBA rows, top row first, alpha forced opaque.
std::vector<unsigned char> readBackBuffer(int width, int height);

// Saves the window's back buffer (width x height) as screenshotNNN.png in directory, numbering
// the files of this process from 000.
void takeScreenshot(const std::filesystem::path& directory, int width, int height);

}  // namespace Talvine::RaylibStandin
