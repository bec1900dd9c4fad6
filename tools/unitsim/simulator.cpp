// SPDX-License-Identifier: MIT

#include "tools/unitsim/simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "tools/unitsim/unit_behaviour.h"
#include "tools/unitwire/unit_blocks.h"
#include "tools/unitwire/unit_commands.h"

namespace tesk::sim {
namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t kReceiveBuffer = 2048;  // beyond every datagram a unit accepts
constexpr int kMaxEvents = 64;
constexpr long long kRetryUs = 1000;
constexpr int kWildcardReceiveBuffer = 4 << 20;
constexpr int kUnitReceiveBuffer = 256 << 10;
constexpr std::size_t kLoggedUnits = 32;  // a broadcast to thousands names the first few
// Replies handed to the system per call in a burst: the most sendmmsg takes.
constexpr std::size_t kBurstBatch = 1024;
// The least a sending thread of a burst takes: below this, starting the
// thread costs more than it saves.
constexpr std::size_t kSmallestBurstShare = 128;
// A burst waits at most this long for room in the send buffer before it
// gives up on what is left (a link that carries nothing any more).
constexpr int kBurstStallMs = 2000;
constexpr int kWildcardSendBuffer = 64 << 20;

std::string MacText(const std::array<std::uint8_t, 6>& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

std::string Hex(const std::uint8_t* data, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (std::size_t i = 0; i < length; ++i) {
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 0x0F]);
  }
  return hex;
}

// Orders the pending replies as a min-heap: the earliest due on top.
bool Later(const Simulator::PendingReply& a, const Simulator::PendingReply& b) {
  return std::tie(a.dueUs, a.order) > std::tie(b.dueUs, b.order);
}

// Sockets for every unit address can run past the default descriptor limit.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

Simulator::Simulator(std::vector<SimUnit> units, SimulatorOptions options)
    : m_units(std::move(units)), m_options(std::move(options)) {}

Simulator::~Simulator() {
  for (auto& [address, endpoint] : m_byAddress) ::close(endpoint.fd);
  if (m_wildcard.fd >= 0) ::close(m_wildcard.fd);
  if (m_signals >= 0) ::close(m_signals);
  if (m_epoll >= 0) ::close(m_epoll);
}

long long Simulator::NowUs() const {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000 - m_startUs;
}

void Simulator::LogLine(const std::string& line) {
  std::fputs(line.c_str(), m_options.log);
  std::fputc('\n', m_options.log);
  std::fflush(m_options.log);
}

int Simulator::BindSocket(std::uint32_t address, std::uint16_t port, std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    *error = std::string("cannot create a socket: ") + std::strerror(errno);
    return -1;
  }
  // Every socket on the unit port must allow the others beside it.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Room for a burst: a whole fleet's worth of commands can arrive at once.
  const int buffer = address == 0 ? kWildcardReceiveBuffer : kUnitReceiveBuffer;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  if (address == 0) {
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // A burst leaves through this socket alone. A datagram handed to the
    // other end of a virtual link counts against the send buffer until it
    // is read there, so a buffer of the system's usual cap would hold the
    // burst back to the pace of the very reader it is to measure: as root
    // the cap is passed over.
    if (m_options.burst && ::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &kWildcardSendBuffer,
                                        sizeof kWildcardSendBuffer) != 0) {
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kWildcardSendBuffer, sizeof kWildcardSendBuffer);
    }
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    *error = "cannot bind " + unitwire::IpText(address) + ":" + std::to_string(port) + ": " +
             std::strerror(errno);
    ::close(fd);
    return -1;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = address;  // the wildcard socket is address 0
  ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
  return fd;
}

bool Simulator::Open(std::string* error) {
  RaiseDescriptorLimit();
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  m_startUs = static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;

  m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGUSR1);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  m_signals = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  if (m_epoll < 0 || m_signals < 0) {
    *error = std::string("cannot set up the event loop: ") + std::strerror(errno);
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = ~0ull;
  ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_signals, &ev);

  m_wildcard.fd = BindSocket(0, m_options.port, error);
  if (m_wildcard.fd < 0) return false;
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  ::getsockname(m_wildcard.fd, reinterpret_cast<sockaddr*>(&bound), &size);
  m_options.port = ntohs(bound.sin_port);
  if (m_options.replyPort == 0) m_options.replyPort = m_options.port;

  for (const SimUnit& u : m_units) AttachUnitAddress(u.announce.address);

  LogLine(json{{"event", "ready"},
               {"port", m_options.port},
               {"replyPort", m_options.replyPort},
               {"units", m_units.size()},
               {"unitSockets", m_byAddress.size()}}
              .dump());
  return true;
}

void Simulator::AttachUnitAddress(std::uint32_t address) {
  // A unit without an address of its own hears only broadcasts.
  if (address == 0 || address == kAddressBroadcast) return;
  if (m_unitsAt[address]++ > 0) return;
  std::string error;
  const int fd = BindSocket(address, m_options.port, &error);
  if (fd < 0) {
    LogLine(json{{"event", "warning"},
                 {"address", unitwire::IpText(address)},
                 {"message", error + "; units at this address hear only broadcasts"}}
                .dump());
    return;
  }
  m_byAddress[address] = Endpoint{fd, address};
}

void Simulator::DetachUnitAddress(std::uint32_t address) {
  const auto held = m_unitsAt.find(address);
  if (held == m_unitsAt.end() || --held->second > 0) return;
  m_unitsAt.erase(held);
  const auto endpoint = m_byAddress.find(address);
  if (endpoint == m_byAddress.end()) return;
  ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, endpoint->second.fd, nullptr);
  ::close(endpoint->second.fd);
  m_byAddress.erase(endpoint);
}

int Simulator::SocketFor(std::uint32_t address) const {
  const auto it = m_byAddress.find(address);
  return it != m_byAddress.end() ? it->second.fd : m_wildcard.fd;
}

int Simulator::Run() {
  epoll_event events[kMaxEvents];
  const long long endUs =
      m_options.lifetimeSeconds > 0 ? m_options.lifetimeSeconds * 1000000LL : -1;
  for (;;) {
    const long long now = NowUs();
    if (endUs >= 0 && now >= endUs) {
      LogLine(json{{"event", "stopped"}, {"reason", "lifetime ended"}}.dump());
      return 0;
    }
    // In microseconds until the next due reply or the end, rounded up to the
    // millisecond that epoll counts in, so that no reply leaves early.
    long long waitUs = -1;
    if (!m_pending.empty()) waitUs = std::max(0LL, m_pending.front().dueUs - now);
    if (endUs >= 0) waitUs = waitUs < 0 ? endUs - now : std::min(waitUs, endUs - now);
    const long long wait = waitUs < 0 ? -1 : (waitUs + 999) / 1000;
    const int n = ::epoll_wait(m_epoll, events, kMaxEvents, static_cast<int>(wait));
    if (n < 0 && errno != EINTR) {
      LogLine(json{{"event", "stopped"}, {"reason", std::strerror(errno)}}.dump());
      return 1;
    }
    for (int i = 0; i < n; ++i) {
      const std::uint64_t key = events[i].data.u64;
      if (key == ~0ull) {
        signalfd_siginfo info{};
        bool stop = false;
        while (::read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
          if (info.ssi_signo == SIGUSR1) {
            ApplyControl();
          } else {
            stop = true;
          }
        }
        if (!stop) continue;
        LogLine(json{{"event", "stopped"}, {"reason", "signal"}}.dump());
        return 0;
      }
      const auto address = static_cast<std::uint32_t>(key);
      if (address == 0) {
        Receive(m_wildcard);
      } else if (const auto it = m_byAddress.find(address); it != m_byAddress.end()) {
        Receive(it->second);
      }
    }
    SendDue(NowUs());
  }
}

void Simulator::ApplyControl() {
  if (m_options.controlFile.empty()) return;
  std::ifstream in(m_options.controlFile);
  std::string verb, macText;
  int applied = 0;
  std::vector<std::string> faults;
  while (in >> verb >> macText) {
    unsigned b[6];
    char tail = 0;
    if ((verb != "lock" && verb != "unlock") ||
        std::sscanf(macText.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5], &tail) != 6) {
      faults.push_back(verb + " " + macText);
      continue;
    }
    for (SimUnit& u : m_units) {
      bool same = true;
      for (int i = 0; i < 6; ++i) same = same && u.announce.mac[i] == b[i];
      if (!same) continue;
      u.status.locked = verb == "lock" ? 1 : 0;
      ++applied;
    }
  }
  json line{{"event", "control"}, {"applied", applied}};
  if (!faults.empty()) line["unread"] = faults;
  LogLine(line.dump());
}

void Simulator::Receive(Endpoint endpoint) {
  std::uint8_t buffer[kReceiveBuffer];
  // A set-network can move the last unit off this address, which closes
  // its socket: then there is nothing more to read here.
  while (endpoint.address == 0 || m_byAddress.count(endpoint.address) != 0) {
    sockaddr_in from{};
    iovec io{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(endpoint.fd, &msg, MSG_TRUNC);
    if (got < 0) return;  // drained (or a transient fault: the next event retries)

    std::uint32_t to = endpoint.address;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        to = info.ipi_addr.s_addr;
      }
    }
    const bool broadcast =
        endpoint.address == 0 &&
        (to == kAddressBroadcast ||
         std::find(m_options.broadcastAliases.begin(), m_options.broadcastAliases.end(), to) !=
             m_options.broadcastAliases.end());
    // A datagram longer than the buffer is seen at its real length, but only
    // the buffer's worth is read; no unit accepts anything that long.
    const auto length = static_cast<std::size_t>(got);
    Handle(buffer, std::min(length, sizeof buffer), from.sin_addr.s_addr, ntohs(from.sin_port), to,
           broadcast);
  }
}

void Simulator::Handle(const std::uint8_t* data, std::size_t length, std::uint32_t from,
                       std::uint16_t fromPort, std::uint32_t to, bool broadcast) {
  const Request request = Classify(data, length);
  json line{{"event", "received"},
            {"t_ms", NowUs() / 1000},
            {"from", unitwire::IpText(from) + ":" + std::to_string(fromPort)},
            {"to", unitwire::IpText(to)},
            {"broadcast", broadcast},
            {"length", length},
            {"type", request.type},
            {"name", unitwire::MessageName(request.type)}};

  std::vector<std::string> macs;
  std::size_t acted = 0;
  bool heard = false;
  const char* refusal = request.refusal;
  for (SimUnit& unit : m_units) {
    // A unit hears a broadcast, and whatever is sent to its own address.
    const bool hears = broadcast || (to != 0 && unit.announce.address == to);
    heard = heard || hears;
    if (!hears || !IsFor(unit, request)) continue;
    if (unit.downUntilUs > NowUs()) {
      refusal = "the unit is restarting";
      continue;
    }
    const std::uint32_t before = unit.announce.address;
    const UnitReaction r = Apply(unit, request);
    if (!r.acted) {
      refusal = r.refusal;
      continue;
    }
    ++acted;
    if (request.action == Action::kReboot && unit.rebootMs > 0) {
      unit.downUntilUs = NowUs() + 1000LL * unit.rebootMs;
    }
    if (macs.size() < kLoggedUnits) macs.push_back(MacText(unit.announce.mac));
    if (r.reply) {
      m_pending.push_back(PendingReply{NowUs() + 1000LL * unit.replyDelayMs, m_nextOrder++, before,
                                       from, *r.reply});
      std::push_heap(m_pending.begin(), m_pending.end(), Later);
    }
    if (r.addressChanged) {
      DetachUnitAddress(before);
      AttachUnitAddress(unit.announce.address);
    }
  }
  if (acted == 0 && refusal == nullptr) {
    refusal = heard ? "no unit with this identifier" : "no unit at this address";
  }
  line["action"] = acted > 0 ? ActionName(request.action) : "ignored";
  if (acted == 0) line["reason"] = refusal;
  line["unitCount"] = acted;
  line["units"] = macs;
  line["hex"] = Hex(data, length);
  LogLine(line.dump());
}

void Simulator::SendDue(long long nowUs) {
  if (m_options.burst) {
    std::vector<PendingReply> due;
    while (!m_pending.empty() && m_pending.front().dueUs <= nowUs) {
      std::pop_heap(m_pending.begin(), m_pending.end(), Later);
      due.push_back(std::move(m_pending.back()));
      m_pending.pop_back();
    }
    if (!due.empty()) SendBurst(due);
    return;
  }
  std::vector<PendingReply> retry;
  while (!m_pending.empty() && m_pending.front().dueUs <= nowUs) {
    std::pop_heap(m_pending.begin(), m_pending.end(), Later);
    PendingReply reply = std::move(m_pending.back());
    m_pending.pop_back();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_options.replyPort);
    to.sin_addr.s_addr = reply.toAddress;
    // The reply leaves from the address the unit had when it was asked; a
    // unit that has moved since answers from wherever it can.
    const ssize_t sent =
        ::sendto(SocketFor(reply.fromAddress), reply.bytes.data(), reply.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent >= 0) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
      // The socket's send buffer is full: try again in a moment, in order.
      reply.dueUs = nowUs + kRetryUs;
      retry.push_back(std::move(reply));
    } else {
      LogLine(json{{"event", "warning"},
                   {"to", unitwire::IpText(reply.toAddress)},
                   {"message", std::string("reply not sent: ") + std::strerror(errno)}}
                  .dump());
    }
  }
  for (PendingReply& r : retry) {
    m_pending.push_back(std::move(r));
    std::push_heap(m_pending.begin(), m_pending.end(), Later);
  }
}

namespace {

// One sender's share of a burst, handed to the system in calls of
// kBurstBatch.
struct BurstShare {
  std::size_t sent = 0;
  std::size_t failed = 0;
  std::string failure;  // the first refusal's reason
};

BurstShare SendShare(int fd, mmsghdr* messages, std::size_t count) {
  BurstShare share;
  while (share.sent + share.failed < count) {
    const std::size_t first = share.sent + share.failed;
    const auto batch = static_cast<unsigned>(std::min(kBurstBatch, count - first));
    const int n = ::sendmmsg(fd, messages + first, batch, 0);
    if (n > 0) {
      share.sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int fault = n < 0 ? errno : EIO;
    if (fault == EAGAIN || fault == EWOULDBLOCK || fault == ENOBUFS) {
      // The link holds what it cannot carry yet: wait for room, as a
      // unit's network interface would.
      pollfd room{fd, POLLOUT, 0};
      if (::poll(&room, 1, kBurstStallMs) > 0) continue;
    }
    // The first datagram of this call could not leave at all: it is
    // reported and the burst goes on with the next.
    if (share.failure.empty()) share.failure = std::strerror(fault);
    ++share.failed;
  }
  return share;
}

}  // namespace

void Simulator::SendBurst(std::vector<PendingReply>& due) {
  // Every reply leaves by the wildcard socket, the source address set per
  // datagram: the system then sends each from its unit's own address, as
  // if from that unit's socket, without a system call per unit. A unit
  // without an address of its own answers from the namespace's address.
  struct Slot {
    sockaddr_in to;
    iovec data;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  };
  std::vector<Slot> slots(due.size());
  std::vector<mmsghdr> messages(due.size());
  for (std::size_t i = 0; i < due.size(); ++i) {
    PendingReply& reply = due[i];
    Slot& slot = slots[i];
    slot.to = sockaddr_in{};
    slot.to.sin_family = AF_INET;
    slot.to.sin_port = htons(m_options.replyPort);
    slot.to.sin_addr.s_addr = reply.toAddress;
    slot.data = iovec{reply.bytes.data(), reply.bytes.size()};
    msghdr& h = messages[i].msg_hdr;
    h = msghdr{};
    h.msg_name = &slot.to;
    h.msg_namelen = sizeof slot.to;
    h.msg_iov = &slot.data;
    h.msg_iovlen = 1;
    const std::uint32_t from = reply.fromAddress;
    if (from != 0 && from != kAddressBroadcast) {
      h.msg_control = slot.control;
      h.msg_controllen = sizeof slot.control;
      cmsghdr* c = CMSG_FIRSTHDR(&h);
      c->cmsg_level = IPPROTO_IP;
      c->cmsg_type = IP_PKTINFO;
      c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
      in_pktinfo info{};
      info.ipi_spec_dst.s_addr = from;
      std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
  }

  // A plant's units answer side by side, and one thread cannot hand the
  // system datagrams as fast as a gigabit link carries them: the burst is
  // cut into contiguous shares, sent at once on the same socket (a UDP
  // send takes no lock of the socket's), so answers interleave as those
  // of independent units do.
  const std::size_t senders =
      std::max<std::size_t>(1, std::min(m_options.burstSenders, due.size() / kSmallestBurstShare));
  std::vector<BurstShare> shares(senders);
  const long long startUs = NowUs();
  {
    std::vector<std::thread> threads;
    const std::size_t each = (due.size() + senders - 1) / senders;
    for (std::size_t s = 1; s < senders; ++s) {
      const std::size_t first = std::min(due.size(), s * each);
      const std::size_t count = std::min(each, due.size() - first);
      threads.emplace_back([this, &shares, &messages, s, first, count] {
        shares[s] = SendShare(m_wildcard.fd, messages.data() + first, count);
      });
    }
    shares[0] = SendShare(m_wildcard.fd, messages.data(), std::min(each, due.size()));
    for (std::thread& t : threads) t.join();
  }
  const long long tookUs = NowUs() - startUs;

  std::size_t sent = 0;
  std::size_t failed = 0;
  std::string failure;
  for (const BurstShare& share : shares) {
    sent += share.sent;
    failed += share.failed;
    if (failure.empty()) failure = share.failure;
  }
  json line{{"event", "burst"},
            {"replies", due.size()},
            {"sent", sent},
            {"senders", senders},
            {"us", tookUs},
            {"perSecond", tookUs > 0 ? static_cast<long long>(1e6 * static_cast<double>(sent) /
                                                              static_cast<double>(tookUs))
                                     : 0}};
  if (failed > 0) {
    line["failed"] = failed;
    line["message"] = failure;
  }
  LogLine(line.dump());
}

}  // namespace tesk::sim
