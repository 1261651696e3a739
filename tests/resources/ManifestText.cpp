#include "ManifestText.h"

#include <cctype>

namespace {

bool IsSpace(char C) { return std::isspace(static_cast<unsigned char>(C)) != 0; }

// Reads name="value" pairs from Pos up to the end of the opening tag; returns whether it closes itself.
bool ReadAttributes(const std::string& Xml, std::size_t& Pos, std::map<std::string, std::string>& Attributes) {
  while (Pos < Xml.size()) {
    while (Pos < Xml.size() && IsSpace(Xml[Pos])) ++Pos;
    if (Xml.compare(Pos, 2, "/>") == 0) return Pos += 2, true;
    if (Xml[Pos] == '>') return ++Pos, false;
    const std::size_t Equals = Xml.find('=', Pos);
    const std::size_t Open = Xml.find_first_of("\"'", Equals);
    const std::size_t Close = Xml.find(Xml[Open], Open + 1);
    std::string Name = Xml.substr(Pos, Equals - Pos);
    while (!Name.empty() && IsSpace(Name.back())) Name.pop_back();
    Attributes[Name] = Xml.substr(Open + 1, Close - Open - 1);
    Pos = Close + 1;
  }
  return true;
}

}  // namespace

std::vector<TXmlElement> ElementsNamed(const std::string& Xml, const std::string& Name) {
  std::vector<TXmlElement> Found;
  const std::string Open = "<" + Name;
  for (std::size_t Pos = Xml.find(Open); Pos != std::string::npos; Pos = Xml.find(Open, Pos)) {
    Pos += Open.size();
    if (Pos < Xml.size() && !IsSpace(Xml[Pos]) && Xml[Pos] != '/' && Xml[Pos] != '>') continue;
    TXmlElement Element;
    if (!ReadAttributes(Xml, Pos, Element.Attributes)) {
      const std::size_t End = Xml.find("</" + Name, Pos);
      Element.Text = Xml.substr(Pos, End - Pos);
    }
    Found.push_back(std::move(Element));
  }
  return Found;
}
