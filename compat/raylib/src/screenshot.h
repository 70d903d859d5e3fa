// F12 screenshots of the raylib stand-in, and the PNG files of ExportImage.
#pragma once

#include <string>
#include <vector>

namespace Talvine::RaylibStandin {

// The window's back buffer (width x height) as RGBA rows, top row first, alpha forced opaque.
std::vector<unsigned char> readBackBuffer(int width, int height);

// Writes RGBA rows, top row first, as a PNG file, through raylib's file saving (or the
// callback of SetSaveFileDataCallback); logs as ExportImage does and says whether it worked.
bool exportPng(const std::string& path, int width, int height, const unsigned char* rgba);

// Saves the window's back buffer (width x height) as screenshotNNN.png in directory, numbering
// the screenshots of this process from 000, and logs whether the file is there afterwards.
void takeScreenshot(const std::string& directory, int width, int height);

} // namespace Talvine::RaylibStandin
