#pragma once
// log's view of the programs' trail files (platform/TrailFile.h): their lines merged by the time
// each begins with, the last Count of them. A line without a time (cut, or damaged) stays after
// the line before it in its file.
#include <cstddef>
#include <string>
#include <vector>

// Files: the files' contents, each file's lines in the order written (a program's older half
// before its newer one). Lines end with "\r\n" or "\n".
std::vector<std::string> TrailTail(const std::vector<std::string>& Files, std::size_t Count);
