#include "http/connection_admission.h"

#include <netinet/in.h>

#include <cstring>

namespace checkpass::server {

std::optional<ClientAddress> ClientAddress::Of(const sockaddr* address, socklen_t length) {
  ClientAddress key;
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    // Kept as the IPv4-mapped IPv6 form, so that both spellings count as one client.
    key.bytes[10] = key.bytes[11] = 0xff;
    std::memcpy(key.bytes.data() + 12, &v4->sin_addr, 4);
    return key;
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    std::memcpy(key.bytes.data(), &v6->sin6_addr, 16);
    return key;
  }
  return std::nullopt;
}

std::size_t ClientAddressHash::operator()(const ClientAddress& address) const {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, address.bytes.data(), 8);
  std::memcpy(&low, address.bytes.data() + 8, 8);
  return static_cast<std::size_t>((high * 0x9e3779b97f4a7c15u) ^ low);
}

ConnectionAdmission::ConnectionAdmission(unsigned max_connections, unsigned max_per_address)
    : max_connections_(max_connections), max_per_address_(max_per_address) {}

bool ConnectionAdmission::Admit(const ClientAddress& address) {
  const std::lock_guard lock(mutex_);
  unsigned& unsettled = per_address_[address];
  if (unsettled >= max_per_address_) return false;
  ++unsettled;
  ++open_;
  return true;
}

void ConnectionAdmission::Settle(const ClientAddress& address) {
  const std::lock_guard lock(mutex_);
  ForgetUnsettled(address);
}

void ConnectionAdmission::Release(const ClientAddress& address, bool settled) {
  {
    const std::lock_guard lock(mutex_);
    if (!settled && !ForgetUnsettled(address)) return;
    --open_;
  }
  room_.notify_one();
}

bool ConnectionAdmission::ForgetUnsettled(const ClientAddress& address) {
  const auto found = per_address_.find(address);
  if (found == per_address_.end()) return false;
  if (--found->second == 0) per_address_.erase(found);
  return true;
}

bool ConnectionAdmission::HasRoom(std::size_t leaving) const {
  const std::lock_guard lock(mutex_);
  return open_ < max_connections_ + leaving;
}

bool ConnectionAdmission::WaitForRoom(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return room_.wait_for(lock, limit, [this] { return stopping_ || open_ < max_connections_; }) &&
         !stopping_;
}

bool ConnectionAdmission::stopping() const {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

void ConnectionAdmission::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
}

std::size_t ConnectionAdmission::open_connections() const {
  const std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace checkpass::server
