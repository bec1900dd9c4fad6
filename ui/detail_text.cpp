// SPDX-License-Identifier: MIT

#include "ui/detail_text.h"

#include <cstdint>

#include "protocol/messages.h"
#include "units/clock_node.h"
#include "units/format.h"

namespace tesk {
namespace {

// A caption, the tab that separates it from its value, the value and the
// line end. The captions carry their own, uneven, trailing spaces: they are
// what the operator has always seen and are kept exactly.
wxString Line(const char* caption, const wxString& value) {
  return wxString(caption) + '\t' + value + '\n';
}

wxString NtpServerLine(std::size_t k, const NtpServerTexts& server) {
  wxString line = wxString::Format("NTP %d:   ", static_cast<int>(k + 1));
  line << server.enabledText << "   " << server.addressModeText << "  " << server.addressText
       << '\t';
  // A disabled server's status and lock state mean nothing.
  if (server.enabled != 0) line << server.statusText << "  " << server.lockStateText;
  line << '\n';
  return line;
}

}  // namespace

wxString UnitInfoText(const CClockNode& unit) {
  wxString text;
  text << "Device Info\n";
  text << Line("Model Type: ", ModelLabel(unit.DeviceType()));
  text << "\t\t" << FormatDeviceType(unit.DeviceType()) << '\n';
  text << Line("Software Ver:   ", unit.SoftwareVersionText());
  text << Line("Time Zone Ver:   ", unit.TimeZoneVersionText());
  text << Line("Bootloader Ver:  ", unit.BootloaderVersionText()) << '\n';
  text << "Network Info\n";
  text << Line("Network Mode:", unit.IpModeText());
  text << Line("Host Name:     ", unit.HostName());
  text << Line("MAC Address:     ", unit.MacText());
  text << Line("IP Address:      ", unit.AddressText());
  text << Line("Subnet Address:  ", unit.SubnetText());
  text << Line("Gateway Address: ", unit.GatewayText()) << '\n';
  return text;
}

bool ShowsNtpServers(std::uint8_t syncSource, std::uint32_t deviceType) {
  return syncSource == status::kSyncSourceNtp && deviceType != announce::kNoNtpServersDeviceType;
}

wxString SyncInfoText(const CClockNode& unit) {
  wxString text;
  text << "Synchronisation\n";
  text << Line("Sync Mode: ", unit.SyncSourceText());
  text << Line("Locked Status: ", unit.LockedText());
  if (ShowsNtpServers(unit.SyncSource(), unit.DeviceType())) {
    text << "NTP Servers: \n";
    const auto& servers = unit.NtpServers();
    for (std::size_t k = 0; k < servers.size(); ++k) text << NtpServerLine(k, servers[k]);
  }
  return text;
}

}  // namespace tesk
