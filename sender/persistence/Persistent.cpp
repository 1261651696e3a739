#include "sender/persistence/Persistent.h"

#include "sender/persistence/TextDecoding.h"

const TPropInfo* FindProperty(const TPersistent& Instance, std::string_view Name) {
  for (const TPropInfo& Info : Instance.Properties())
    if (SameTextAscii(Info.Name, Name)) return &Info;
  return nullptr;
}

TPersistent& TCollection::Add() {
  FItems.push_back(CreateItem());
  return *FItems.back();
}
