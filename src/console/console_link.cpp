/*
 * Implements a console link endpoint around a table of live channels that is shared by pointer.
 * Channels call Register and Unregister, and workers find a channel's shared core by id or by peer
 * and channel number. Send delivers datagrams on the main thread, posting them there when called
 * from elsewhere; posted tasks hold the table weakly and check the closing flag again. Global
 * lazily opens the global channel, and the unknown-request handler is swapped under its own lock.
 */
#include "console/console_link.h"

#include <stdexcept>
#include <vector>

#include "console/global_channel.h"
#include "console/vcomm.h"

namespace kyt::console {

ConsoleLink::ConsoleLink(Services services, platform::InterfaceAddress interfaceAddress, LinkTiming timing)
    : services_(services),
      interface_(CarrierInterface(interfaceAddress)),
      timing_(timing),
      ownNode_(NodeOfIpv4(interface_.Address)),
      table_(std::make_shared<Table>()) {}

ConsoleLink::~ConsoleLink() {
  // The closing flag is set before the global channel is destroyed, so its handlers return at once
  // instead of working on a link that is being torn down.
  Close();
  global_.reset();
}

TVComm& ConsoleLink::Global() {
  if (!global_) global_ = OpenGlobalChannel(*this);
  return *global_;
}

void ConsoleLink::Close() { table_->Closing.store(true); }

bool ConsoleLink::Closing() const { return table_->Closing.load(); }

void ConsoleLink::SetUnknownRequestHandler(UnknownRequestHandler handler) {
  std::lock_guard lock(handlerMutex_);
  unknownRequest_ = std::move(handler);
}

void ConsoleLink::TellUnknownRequest(const IpxNode& requester, std::uint8_t channelNumber) const {
  UnknownRequestHandler handler;
  {
    std::lock_guard lock(handlerMutex_);
    // The handler is copied under the lock and called outside it, so a handler may call
    // SetUnknownRequestHandler without deadlocking.
    handler = unknownRequest_;
  }
  if (handler) handler(requester, channelNumber);
}

std::uint32_t ConsoleLink::NewChannelId() {
  std::lock_guard lock(table_->Mutex);
  // Ids start at 1 and go up by one with each channel.
  return table_->NextId++;
}

void ConsoleLink::Register(TVComm& channel, std::shared_ptr<ChannelCore> core) {
  std::lock_guard lock(table_->Mutex);
  const std::uint32_t id = core->Id;
  // Registering an id that already exists replaces its entry.
  table_->Entries[id] = {std::move(core), &channel};
}

void ConsoleLink::Unregister(std::uint32_t id) {
  std::lock_guard lock(table_->Mutex);
  table_->Entries.erase(id);
}

std::shared_ptr<ChannelCore> ConsoleLink::FindChannel(std::uint32_t id) const {
  std::lock_guard lock(table_->Mutex);
  const auto found = table_->Entries.find(id);
  return found == table_->Entries.end() ? nullptr : found->second.Core;
}

std::shared_ptr<ChannelCore> ConsoleLink::FindAnswering(const IpxNode& peer, std::uint8_t channelNumber) const {
  std::lock_guard lock(table_->Mutex);
  for (const auto& [id, entry] : table_->Entries) {
    // Channel number 0 never matches, so a request for channel 0 finds no answering channel.
    if (entry.Core->ChannelNumber != 0 && entry.Core->ChannelNumber == channelNumber && entry.Core->PeerNode == peer)
      return entry.Core;
  }
  return nullptr;
}

void ConsoleLink::Send(std::uint32_t id, std::span<const std::uint8_t> bytes, const IpxAddress& destination) {
  if (Closing()) return;
  if (services_.Dispatcher.IsMainThread()) {
    SendFromMainThread(*table_, id, bytes, destination);
    return;
  }
  // The task holds the table weakly: once the link is gone, queued datagrams go nowhere.
  services_.Dispatcher.Post([weakTable = std::weak_ptr<Table>(table_), id,
                             data = std::vector<std::uint8_t>(bytes.begin(), bytes.end()), destination] {
    if (const auto table = weakTable.lock()) SendFromMainThread(*table, id, data, destination);
  });
}

void ConsoleLink::SendFromMainThread(const Table& table, std::uint32_t id, std::span<const std::uint8_t> bytes,
                                     const IpxAddress& destination) {
  // The flag is checked again because a task posted before Close may run after it.
  if (table.Closing.load()) return;
  TVComm* channel = nullptr;
  {
    std::lock_guard lock(table.Mutex);
    const auto found = table.Entries.find(id);
    if (found != table.Entries.end()) channel = found->second.Channel;
  }
  // Channels are destroyed on this thread only, so one found here stays alive for this call.
  if (channel) channel->Socket().Send(bytes, destination);
}

}  // namespace kyt::console
