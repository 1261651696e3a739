#pragma once
// Reads the elements of one name out of an application manifest's XML text: their attributes and
// their text. Enough XML for the flat, comment-free elements a manifest's checks look at.
#include <map>
#include <string>
#include <vector>

struct TXmlElement {
  std::map<std::string, std::string> Attributes;
  std::string Text;  // up to the closing tag, empty for a self-closing element
};

std::vector<TXmlElement> ElementsNamed(const std::string& Xml, const std::string& Name);
