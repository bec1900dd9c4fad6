// The record kept for each unit heard from, and the registry of records.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/announce.h"
#include "protocol/block.h"
#include "protocol/messages.h"
#include "protocol/status_reply.h"
#include "protocol/zone_table.h"

struct NtpServerTexts {
  std::uint8_t enabled = 0;
  wxString enabledText;
  wxString addressModeText;
  wxString addressText;
  wxString statusText;
  wxString lockStateText;
};

class CClockNode : public wxObject {
 public:
  // Takes over an 84-byte long-form announce block (as the listener hands it
  // on) and decodes it.
  explicit CClockNode(tesk::Block announce);
  ~CClockNode() override;

  // Takes over a 392-byte status reply; the previous one is released. A
  // block of any other size is released unread.
  void UpdateStatus(tesk::Block status);

  // Take over a zone table reply of the matching form and decode it; the
  // previous block of that form is released. A block whose size does not
  // match the form is released unread and false is returned.
  bool SetShortZoneBlock(tesk::Block table);
  bool SetLongZoneBlock(tesk::Block table);

  // Fill a zeroed set buffer (header written) from the zone values.
  void WriteShortZoneTable(std::uint8_t* buffer) const { zones_.WriteShort(buffer); }
  void WriteLongZoneTable(std::uint8_t* buffer) const { zones_.WriteLong(buffer); }

  // What the kept announce and the latest status reply say, decoded once;
  // the commands build from these, never from the raw bytes.
  const tesk::AnnounceInfo& Announce() const { return announceInfo_; }
  const std::optional<tesk::StatusInfo>& LastStatus() const {
    return statusInfo_;
  }  // until a reply: empty

  // The blocks as received, each with its size; empty until one arrives.
  const tesk::Block& AnnounceBlock() const { return announce_; }
  const tesk::Block& StatusBlock() const { return status_; }
  const tesk::Block& ShortZoneBlock() const { return shortZones_; }
  const tesk::Block& LongZoneBlock() const { return longZones_; }

  tesk::UnitId UnitId() const;
  std::uint32_t Address() const;  // the unit's own address, network order as held

  std::uint16_t BootloaderVersion() const { return bootloaderVersion_; }
  std::uint16_t SoftwareVersion() const { return softwareVersion_; }
  std::uint16_t TimeZoneVersion() const { return timeZoneVersion_; }
  const wxString& HostName() const { return hostName_; }
  const wxString& MacText() const { return macText_; }
  const wxString& AddressText() const { return addressText_; }
  const wxString& SubnetText() const { return subnetText_; }
  const wxString& GatewayText() const { return gatewayText_; }
  const wxString& IpModeText() const { return ipModeText_; }
  std::uint8_t IpMode() const { return ipMode_; }
  std::uint32_t DeviceType() const { return deviceType_; }
  const wxString& BootloaderVersionText() const { return bootloaderVersionText_; }
  const wxString& SoftwareVersionText() const { return softwareVersionText_; }
  const wxString& TimeZoneVersionText() const { return timeZoneVersionText_; }
  const wxString& SyncSourceText() const { return syncSourceText_; }
  std::uint8_t SyncSource() const { return syncSource_; }
  const wxString& LockedText() const { return lockedText_; }
  // The texts of the server entries of the last reply that synced by NTP;
  // empty texts before any such reply. Made when asked: only the selected
  // unit's are ever shown, and a fleet of thousands would otherwise carry
  // twenty texts a unit.
  std::array<NtpServerTexts, tesk::status::kServerCount> NtpServers() const;

  // The zone values, which the time zone dialog edits in place.
  tesk::ZoneTable& Zones() { return zones_; }
  const tesk::ZoneTable& Zones() const { return zones_; }

 private:
  tesk::Block announce_;  // 84-byte long form, never empty
  tesk::AnnounceInfo announceInfo_;
  std::optional<tesk::StatusInfo> statusInfo_;  // the latest reply, whatever its source
  tesk::Block status_;                          // latest status reply
  tesk::Block shortZones_;                      // latest 604-byte zone table
  tesk::Block longZones_;                       // latest 1052-byte zone table
  std::uint16_t bootloaderVersion_ = 0;
  std::uint16_t softwareVersion_ = 0;
  std::uint16_t timeZoneVersion_ = 0;
  wxString hostName_;
  wxString macText_;  // the registry key
  wxString addressText_;
  wxString subnetText_;
  wxString gatewayText_;
  wxString ipModeText_;
  std::uint8_t ipMode_ = 0;  // byte 82, kept whatever the software version
  std::uint32_t deviceType_ = 0;
  wxString bootloaderVersionText_;
  wxString softwareVersionText_;
  wxString timeZoneVersionText_;
  wxString syncSourceText_;  // empty until the first status reply
  std::uint8_t syncSource_ = 0;
  wxString lockedText_;
  std::optional<std::array<tesk::NtpServerInfo, tesk::status::kServerCount>> ntpServers_;
  tesk::ZoneTable zones_;
};

// The registry: records keyed by MAC text. Append does not look for an
// existing key; Find returns the first record appended with the key.
WX_DECLARE_LIST(CClockNode, CClockNodeList);

// The registry operations as the handlers use them. The list must be
// created with string keys (wxKEY_STRING).
void AppendUnit(CClockNodeList& units, CClockNode* node);                // takes ownership
CClockNode* FindUnit(const CClockNodeList& units, const wxString& mac);  // null when absent
void ClearUnits(CClockNodeList& units);  // destroys every record and its blocks
