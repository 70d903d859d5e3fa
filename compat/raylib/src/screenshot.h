// F12 screenshots of the raylib stand-in: the window's back buffer saved as a PNG file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Talvine::RaylibStandin {

// The window's back buffer (width x height) as RGBA rows, top row first, alpha forced opaque.
std::vector<unsigned char> readBackBuffer(int width, int height);

// Writes RGBA rows, top row first, as a PNG file; logs raylib's file lines and says whether it worked.
bool writePng(const std::string& path, int width, int height, const unsigned char* rgba);

// Saves the window's back buffer (width x height) as screenshotNNN.png in directory, numbering
// the files of this process from 000.
void takeScreenshot(const std::filesystem::path& directory, int width, int height);

} // namespace Talvine::RaylibStandin
