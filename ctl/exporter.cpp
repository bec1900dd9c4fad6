// SPDX-License-Identifier: MIT

#include "ctl/exporter.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include "ctl/stop_signal.h"
#include "units/address.h"

namespace tesk::ctl {
namespace {

constexpr char kExpositionType[] = "text/plain; version=0.0.4; charset=utf-8";

std::optional<std::uint16_t> Port(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  if (n == 0 || n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

std::optional<Listen> ParseListen(const std::string& text, std::string* error) {
  Listen listen;
  const std::size_t colon = text.rfind(':');
  const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
  if (colon != std::string::npos) listen.address = text.substr(0, colon);
  const auto n = Port(port);
  if (!n || !IsWellFormedAddress(wxString::FromUTF8(listen.address))) {
    *error = "--listen \"" + text +
             "\": expected ADDRESS:PORT or PORT (an IPv4 address, a port "
             "from 1 to 65535)";
    return std::nullopt;
  }
  listen.port = *n;
  return listen;
}

int ServeMetrics(const Listen& listen, ScrapeCache& cache, std::ostream& err) {
  // The signals are taken by a thread of their own, so they are blocked
  // before any thread is made (the server's pool inherits the mask).
  StopSignal stopping;

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server.set_payload_max_length(kMaxRequestBody);
  server.set_read_timeout(kReadTimeout);
  server.set_write_timeout(kWriteTimeout);
  // Only GET /metrics reaches a handler, whatever the method, the path or
  // the headers; the rest is told there is nothing here.
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "GET" && request.path == "/metrics") {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    response.status = 404;
    response.set_content("not found: this exporter serves GET /metrics alone\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Get("/metrics", [&cache](const httplib::Request&, httplib::Response& response) {
    const Scraped scraped = cache.Get();
    // A scan that could not be made is no exposition: the scrape fails and
    // Prometheus's own up says so.
    response.status = scraped.ok ? 200 : 503;
    response.set_content(scraped.body, scraped.ok ? kExpositionType : "text/plain");
  });

  if (!server.bind_to_port(listen.address, listen.port)) {
    err << "teskctl: cannot listen on " << listen.address << ":" << listen.port
        << ": the address is not this machine's or the port is in use\n";
    return 1;
  }
  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    stopping.Wait();
    signalled = true;
    server.stop();
  });
  err << "teskctl: serving /metrics on " << listen.address << ":" << listen.port << "\n"
      << std::flush;
  const bool listened = server.listen_after_bind();
  if (!signalled) stopping.Release(waiter);
  waiter.join();
  if (!listened && !signalled) {
    err << "teskctl: the server stopped: " << listen.address << ":" << listen.port << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tesk::ctl
