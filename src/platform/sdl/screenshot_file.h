#pragma once
// Where an F12 screenshot goes: a new file of its own in the save folder.
#include <cstdio>
#include <ctime>
#include <string>

namespace quorvex {

struct ScreenshotFile {
    std::FILE* stream = nullptr;  // open for writing; null when no file could be made
    std::string path;
};

// Makes screenshot-YYYYMMDD-HHMMSS.png in `dir` for a shot taken at `when` (local time),
// or, when that name is taken (a second shot in the same second), the same name with -2,
// -3, ... before the extension. Each is created exclusively: a file already there is never
// written over, nor a link there followed.
[[nodiscard]] ScreenshotFile create_screenshot_file(const std::string& dir, std::time_t when);

}  // namespace quorvex
