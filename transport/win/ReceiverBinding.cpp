#include "transport/win/ReceiverBinding.h"

std::optional<std::size_t> ReceiverBinding(const std::vector<TLocalAddress>& List) {
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].Family == AF_INET) return I;
  return std::nullopt;
}
