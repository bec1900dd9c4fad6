#include "ctl/session.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "protocol/messages.h"
#include "protocol/screening.h"

namespace tesk::ctl {

std::unique_ptr<Session> Session::Open(OpenError* error, std::string* detail) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    *error = OpenError::kFailed;
    *detail = std::strerror(errno);
    return nullptr;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(kUnitPort);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int e = errno;
    ::close(fd);
    *error = e == EADDRINUSE ? OpenError::kPortInUse : OpenError::kFailed;
    *detail = std::strerror(e);
    return nullptr;
  }
  *error = OpenError::kNone;
  return std::unique_ptr<Session>(new Session(fd));
}

Session::~Session() { ::close(m_fd); }

void Session::Receive(Clock::time_point deadline,
                      const std::function<bool(const Received&)>& take) {
  std::vector<std::uint8_t> buffer(kReceiveBufferSize);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ready == 0) continue;  // the loop's head ends it once the deadline is reached

    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) continue;
    // The window's own screening, so that teskctl takes exactly what it takes.
    const Screened s = Screen(buffer.data(), static_cast<std::size_t>(n));
    if (s.eventId == 0) continue;
    Received r;
    r.eventId = s.eventId;
    r.block.assign(s.block.data(), s.block.data() + s.block.size());
    r.source = from.sin_addr.s_addr;
    if (take(r)) return;
  }
}

}  // namespace tesk::ctl
