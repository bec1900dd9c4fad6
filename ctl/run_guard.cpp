// SPDX-License-Identifier: MIT

#include "ctl/run_guard.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "ctl/invocation.h"
#include "ctl/printable.h"

namespace tesk::ctl {
namespace {

// nlohmann's messages begin with their own reference, "[json.exception.
// out_of_range.406] "; the operator is better served by the rest.
std::string WithoutReference(const char* what) {
  std::string text = what;
  if (!text.empty() && text.front() == '[') {
    // Without a closing "] " the message is kept whole.
    const std::size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// JSON's writer refuses text that is not UTF-8: that text came from a unit.
constexpr int kJsonInvalidUtf8 = 316;

// Escaping happens here, once for every message, so a line feed inside an exception's text comes
// out as \x0a and the fault stays on one line.
void Say(std::ostream& err, const std::string& text) {
  err << "teskctl: " << Printable(text) << "\n" << std::flush;
}

}  // namespace

// The handlers run from specific to general: the JSON, argument, range and memory exceptions all
// derive from std::exception, so its handler has to stay last or their exit codes would be lost.
int Guarded(const std::function<int()>& work, std::ostream& err) {
  try {
    return work();
  } catch (const nlohmann::json::exception& e) {
    if (e.id == kJsonInvalidUtf8) {
      Say(err, "a unit sent text that cannot be written as JSON: " + WithoutReference(e.what()));
      return kExitUnitFailed;
    }
    Say(err, "the input cannot be read: " + WithoutReference(e.what()));
    return kExitUsage;
  } catch (const std::invalid_argument& e) {
    Say(err, std::string("the input cannot be read: ") + e.what());
    return kExitUsage;
  } catch (const std::out_of_range& e) {
    Say(err, std::string("the input cannot be read: ") + e.what());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    Say(err, "out of memory");
    return kExitUnitFailed;
  } catch (const std::exception& e) {
    Say(err, std::string("stopped by a fault: ") + e.what());
    return kExitUnitFailed;
  }
}

int WithOutputChecked(int code, std::FILE* out, std::ostream& err) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  // Saved at once, because later library calls may change errno.
  const int error = errno;
  // A flush can succeed after an earlier write has failed; the stream's error flag still remembers
  // that one.
  if (flushed && std::ferror(out) == 0) return code;
  std::string line = "the results could not be written to standard output";
  // Only a failed flush has an errno of its own to explain.
  if (!flushed && error != 0) line += std::string(": ") + std::strerror(error);
  Say(err, line);
  // A fault the work already reported keeps its code.
  return code != kExitDone ? code : kExitUnitFailed;
}

}  // namespace tesk::ctl
