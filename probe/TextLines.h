#pragma once
// Lines of echoprobe's reports: UTF-8 text with its words wrapped to a console's width.
#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t LineWidth = 79;  // a console's 80 columns, less the cursor's

// Characters, not bytes, of UTF-8 text.
std::size_t Width(const std::string& Text);

// Text right after Head, its words wrapped at LineWidth onto lines that start with Indent blanks.
void AddWrapped(std::vector<std::string>& Lines, const std::string& Text, std::string Head = "",
                std::size_t Indent = 0);
