#pragma once
// A report's lines as the tests read them: joined, and searched with every run of blanks and line
// ends taken as one blank, so that a wrapped line reads as one.
#include <string>

template <typename TReport>
std::string Text(const TReport& Report) {
  std::string Joined;
  for (const std::string& Line : Report.Lines) Joined += Line + "\n";
  return Joined;
}

inline std::string Squeezed(const std::string& Text) {
  std::string Result;
  for (const char C : Text)
    if (C != ' ' && C != '\n')
      Result += C;
    else if (!Result.empty() && Result.back() != ' ')
      Result += ' ';
  return Result;
}

template <typename TReport>
bool Has(const TReport& Report, const std::string& Part) {
  return Squeezed(Text(Report)).find(Squeezed(Part)) != std::string::npos;
}

// How often Part stands in the report, read the same way.
template <typename TReport>
std::size_t Count(const TReport& Report, const std::string& Part) {
  std::size_t Found = 0;
  const std::string Whole = Squeezed(Text(Report));
  for (std::size_t At = Whole.find(Part); At != std::string::npos; At = Whole.find(Part, At + 1)) ++Found;
  return Found;
}
