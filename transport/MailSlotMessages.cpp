#include "transport/MailSlotMessages.h"

TMailSlotMessage& TMailSlotMessages::Add() { return FItems.emplace_back(); }

void TMailSlotMessages::Delete(int Index) { FItems.erase(FItems.begin() + Index); }
