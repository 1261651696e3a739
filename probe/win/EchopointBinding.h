#pragma once
// The adapters as echopoint sees them, the listen setting it reads, and the address it binds at
// its start, chosen by echopoint's own code.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalAddresses.h"
#include "transport/ReceiverBinding.h"

struct TEchopointBinding {
  std::vector<TAdapter> Adapters;  // with the names users see
  std::u16string SettingValue;     // as the setup wrote it
  TListenSetting Setting;          // none also where the value is neither a network nor a name
  // The adapter and the address of it that echopoint binds, and why; none: it binds to any address.
  std::optional<std::size_t> Adapter;
  std::optional<std::size_t> Address;
  TChoiceReason Reason = TChoiceReason::First;

  bool Binds(std::size_t AdapterIndex, std::size_t AddressIndex) const {
    return Adapter == AdapterIndex && Address == AddressIndex;
  }
  // The bound adapter's name in UTF-8; empty when echopoint binds to any address.
  std::string AdapterName() const;
};

// Needs Winsock started. Raises EOSError.
TEchopointBinding EchopointBinding();

// An adapter that is up (or of unknown state) and not loopback, with its first IPv4 address:
// where echoprobe listens and asks.
struct TJoinable {
  std::string Name;  // UTF-8
  std::string AddressText;
  in_addr Address;
};

std::vector<TJoinable> JoinableAdapters(const std::vector<TAdapter>& Adapters);
