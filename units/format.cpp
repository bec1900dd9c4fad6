// SPDX-License-Identifier: MIT

#include "units/format.h"

#include <wx/translation.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "protocol/messages.h"

namespace tesk {
namespace {

struct CodeName {
  unsigned code;
  const char* name;
};

template <std::size_t N>
wxString NameOf(const CodeName (&table)[N], unsigned code, const char* fallback) {
  for (const CodeName& entry : table) {
    if (entry.code == code) return wxString::FromAscii(entry.name);
  }
  return wxString::FromAscii(fallback);
}

// The names that are words are marked for the window's message catalogue:
// they stay English here, as teskctl prints them, and the window looks each
// up when it shows it. Protocol names, model names and the fixed-width NTP
// address modes are the units' own and stay as they are everywhere.
constexpr CodeName kIpModes[] = {
    {0, wxTRANSLATE("Static")},      {1, "DHCP"},
    {2, wxTRANSLATE("Full DHCP")},   {3, wxTRANSLATE("Full DHCP")},
    {4, wxTRANSLATE("IPV6 Static")}, {5, "IPV6 DHCP"},
};

constexpr CodeName kSyncSources[] = {
    {0, wxTRANSLATE("No External Sync")},
    {1, "NTP"},
    {2, "GPS"},
    {3, "Aspen"},
    {5, "DCF"},
    {6, "DCF"},
    {7, "MOBALine"},
};

// Each name is six characters wide, so the detail lines stay aligned.
constexpr CodeName kNtpAddressModes[] = {
    {0, "STATIC"},
    {1, "DHCP  "},
    {2, "MCAST "},
};

constexpr CodeName kLockStates[] = {
    {0, wxTRANSLATE("init")},     {1, wxTRANSLATE("request")}, {2, wxTRANSLATE("good")},
    {3, wxTRANSLATE("unlocked")}, {4, wxTRANSLATE("locked")},  {6, wxTRANSLATE("error")},
};

// Model class (bits 16-23) and variant (bits 0-15); kAnyVariant matches all.
constexpr std::uint32_t kAnyVariant = 0x10000;
struct ModelEntry {
  std::uint32_t modelClass;
  std::uint32_t variant;
  const char* label;
};
constexpr ModelEntry kModels[] = {
    {1, kAnyVariant, "Larch TimeZone Display "},
    {2, 0x0000, "Alder Master Clock "},
    {2, 0x0200, "Birch Master Clock "},
    {2, 0x0400, "Cedar Master Clock Ethernet 1"},
    {2, 0x0408, "Cedar Master Clock Ethernet 2 "},
    {2, kAnyVariant, "Master Clock "},
    {3, kAnyVariant, "Hazel Dynamo Display "},
};
constexpr const char* kDefaultModel = "Juniper Digital Clock ";

// Every formatted value is short ASCII. The C library's printf writes it
// straight into a buffer; the toolkit's own formatting first converts the
// format to wide characters and parses it afresh on every call, which made
// the numbers the largest cost of building a record.
constexpr std::size_t kPrintedMax = 32;

__attribute__((format(printf, 1, 2))) wxString Printed(const char* format, ...) {
  char text[kPrintedMax];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return wxString();
  return wxString::FromAscii(text, std::min<std::size_t>(length, sizeof text - 1));
}

}  // namespace

wxString FormatMac(const std::uint8_t* mac) {
  return Printed("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

wxString FormatAddress(std::uint32_t address) {
  std::uint8_t b[4];
  WriteAddress(b, address);
  return Printed("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

wxString FormatVersion(std::uint16_t version) {
  return Printed("%X.%X", static_cast<unsigned>(version >> 8),
                 static_cast<unsigned>(version & 0xFF));
}

wxString FormatStatusByte(std::uint8_t value) {
  return Printed("%X", static_cast<unsigned>(value));
}

wxString FormatDeviceType(std::uint32_t word) {
  return Printed("0x%08X", static_cast<unsigned>(word));
}

wxString IpModeName(std::uint8_t ipMode, std::uint16_t softwareVersion) {
  if (softwareVersion < announce::kIpModeReportedVersion)
    return wxString::FromAscii(wxTRANSLATE("Not reported"));
  return NameOf(kIpModes, ipMode, wxTRANSLATE("Unknown"));
}

wxString SyncSourceName(std::uint8_t source) {
  return NameOf(kSyncSources, source, wxTRANSLATE("Other"));
}

wxString LockedText(std::uint8_t locked) {
  return wxString::FromAscii(locked != 0 ? wxTRANSLATE("Locked") : wxTRANSLATE("No"));
}

wxString NtpAddressModeName(std::uint8_t mode) { return NameOf(kNtpAddressModes, mode, "UNDEF "); }

wxString EnabledText(std::uint8_t enabled) {
  return wxString::FromAscii(enabled != 0 ? wxTRANSLATE("On ") : wxTRANSLATE("Off"));
}

wxString LockStateName(std::uint8_t state) {
  return NameOf(kLockStates, state, wxTRANSLATE("undef"));
}

wxString ModelLabel(std::uint32_t deviceType) {
  const std::uint32_t modelClass = (deviceType >> 16) & 0xFF;
  const std::uint32_t variant = deviceType & 0xFFFF;
  for (const ModelEntry& m : kModels) {
    if (m.modelClass == modelClass && (m.variant == kAnyVariant || m.variant == variant)) {
      return wxString::FromAscii(m.label);
    }
  }
  return wxString::FromAscii(kDefaultModel);
}

}  // namespace tesk
