// SPDX-License-Identifier: MIT

// One scan for scrapes that overlap, and none more often than the minimum
// interval, on a clock the test moves.
#include "ctl/scrape_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tesk::ctl {
namespace {

using namespace std::chrono_literals;
using Clock = ScrapeCache::Clock;

// Drives a ScrapeCache in two ways: with real threads and a scan that blocks until the test lets
// it go, and with a clock variable moved by hand, so that an interval passes without sleeping.
// WaitFor serves the threaded way: it polls a condition, yielding between tries, and returns false
// once 10 s of real time have gone.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + 10s;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A scan that holds until released, numbering its results.
class HeldScan {
 public:
  // Each call takes its number before it locks, and scan n returns once n releases have been
  // given. Releases are counted, so one given before its scan starts is not lost.
  Scraped operator()() {
    const int n = ++m_started;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_release.wait(lock, [&] { return m_released >= n; });
    return {true, "scan " + std::to_string(n)};
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_released;
    m_release.notify_all();
  }
  int Started() const { return m_started; }

 private:
  std::atomic<int> m_started{0};
  std::mutex m_mutex;
  std::condition_variable m_release;
  int m_released = 0;
};

TEST(ScrapeCache, ScrapesThatOverlapShareOneScan) {
  HeldScan held;
  // With an interval of 0 ms, a shared result can come only from the overlap, not from a scan that
  // is still recent.
  ScrapeCache cache([&] { return held(); }, 0ms);
  auto first = std::async(std::launch::async, [&] { return cache.Get(); });
  ASSERT_TRUE(WaitFor([&] { return held.Started() == 1; }));
  std::vector<std::future<Scraped>> others;
  for (int i = 0; i < 3; ++i) {
    others.push_back(std::async(std::launch::async, [&] { return cache.Get(); }));
  }
  // Releasing sooner could let scan 1 end before a late caller arrives; that caller would start
  // scan 2 and wait for a release not yet given.
  ASSERT_TRUE(WaitFor([&] { return cache.Waiting() == 3; }));
  held.Release();
  EXPECT_EQ(first.get().body, "scan 1");
  for (auto& o : others) EXPECT_EQ(o.get().body, "scan 1");
  EXPECT_EQ(cache.Scans(), 1u);
  EXPECT_EQ(held.Started(), 1);

  // With the scan over and no interval, the next scrape scans again.
  held.Release();
  // This call runs on the test's own thread, so the second release has to come first or scan 2
  // would block here for good.
  EXPECT_EQ(cache.Get().body, "scan 2");
}

TEST(ScrapeCache, NoScanMoreOftenThanTheMinimumInterval) {
  Clock::time_point now{};
  int scans = 0;
  ScrapeCache cache(
      [&] {
        return Scraped{true, "scan " + std::to_string(++scans)};
      },
      10s, [&] { return now; });
  const struct {
    const char* name;
    std::chrono::milliseconds advance;
    const char* body;
  } steps[] = {
      {"the first scrape scans", 0ms, "scan 1"},
      {"at once: the last scan", 0ms, "scan 1"},
      {"just inside the interval", 9999ms, "scan 1"},
      {"the interval over, from the start of the scan", 1ms, "scan 2"},
      {"a moment later", 5s, "scan 2"},
      {"long after", 1h, "scan 3"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // Advances add up: the third step reads 9999 ms and the fourth 10000 ms, which is exactly 10 s
    // after scan 1 began and so is enough for scan 2.
    now += s.advance;
    EXPECT_EQ(cache.Get().body, s.body);
  }
}

TEST(ScrapeCache, AFailedScanIsServedAsAFaultAndTriedAgain) {
  Clock::time_point now{};
  int calls = 0;
  ScrapeCache cache(
      [&]() -> Scraped {
        if (++calls == 1) throw std::runtime_error("socket gone");
        return {true, "fine"};
      },
      1s, [&] { return now; });
  // The exception does not reach the caller: Get returns a result with ok false and the
  // exception's text in its body.
  const Scraped failed = cache.Get();
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.body.find("socket gone"), std::string::npos);
  now += 1s;
  const Scraped next = cache.Get();
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.body, "fine");
}

}  // namespace
}  // namespace tesk::ctl
