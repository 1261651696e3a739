#pragma once
// What the receiver chooses its binding from: every listed IPv4 address of the system's
// adapters, adapter by adapter in the system's order, with its adapter's name, index and kind.
#include <cstddef>
#include <vector>

#include "platform/LocalAddresses.h"
#include "transport/ReceiverBinding.h"

// Where a candidate comes from in the adapter list.
struct TCandidateSource {
  std::size_t Adapter;
  std::size_t Address;
};

// A tunnel by its type (VPNs, dial-up), else as the system counts it.
TAdapterKind AdapterKind(const TAdapter& Adapter);

// The candidates of Adapters; Sources, when given, gets where each comes from.
std::vector<TBindingCandidate> BindingCandidates(const std::vector<TAdapter>& Adapters,
                                                 std::vector<TCandidateSource>* Sources = nullptr);

// The candidates of this PC now. Needs Winsock started. Raises EOSError.
std::vector<TBindingCandidate> LocalCandidates();
