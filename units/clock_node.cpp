#include "units/clock_node.h"

#include <wx/listimpl.cpp>

#include "protocol/announce.h"
#include "protocol/narrow_text.h"
#include "protocol/status_reply.h"
#include "units/format.h"

WX_DEFINE_LIST(CClockNodeList);

CClockNode::CClockNode(tesk::Block announceBlock) : announce_(std::move(announceBlock)) {
  // The listener hands on every announce in the long form. A block of any
  // other size is kept as an empty long form, never read past its end.
  const auto decoded = tesk::DecodeAnnounce(announce_.data(), announce_.size());
  if (!decoded) announce_ = tesk::Block::Zeroed(tesk::kAnnounceSize);
  announceInfo_ = decoded.value_or(tesk::AnnounceInfo{});
  const tesk::AnnounceInfo& info = announceInfo_;

  hostName_ = tesk::DecodeHostName(info.hostName.data(), info.hostName.size());
  macText_ = tesk::FormatMac(info.mac.data());
  addressText_ = tesk::FormatAddress(info.address);
  subnetText_ = tesk::FormatAddress(info.subnet);
  gatewayText_ = tesk::FormatAddress(info.gateway);
  deviceType_ = info.deviceType;
  bootloaderVersion_ = info.bootloaderVersion;
  softwareVersion_ = info.softwareVersion;
  timeZoneVersion_ = info.timeZoneVersion;
  bootloaderVersionText_ = tesk::FormatVersion(bootloaderVersion_);
  softwareVersionText_ = tesk::FormatVersion(softwareVersion_);
  timeZoneVersionText_ = tesk::FormatVersion(timeZoneVersion_);
  ipMode_ = info.ipMode;
  ipModeText_ = tesk::IpModeName(ipMode_, softwareVersion_);
}

CClockNode::~CClockNode() = default;

void CClockNode::UpdateStatus(tesk::Block block) {
  const auto info = tesk::DecodeStatus(block.data(), block.size());
  if (!info) return;  // the block goes with `block`
  status_ = std::move(block);
  statusInfo_ = info;

  syncSource_ = info->syncSource;
  syncSourceText_ = tesk::SyncSourceName(syncSource_);
  lockedText_ = tesk::LockedText(info->locked);

  // The server entries mean something only while the unit syncs by NTP;
  // otherwise the texts of the last NTP reply stay.
  if (syncSource_ != tesk::status::kSyncSourceNtp) return;
  ntpServers_ = info->servers;
}

std::array<NtpServerTexts, tesk::status::kServerCount> CClockNode::NtpServers() const {
  std::array<NtpServerTexts, tesk::status::kServerCount> texts;
  if (!ntpServers_) return texts;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const tesk::NtpServerInfo& in = (*ntpServers_)[k];
    NtpServerTexts& out = texts[k];
    out.enabled = in.enabled;
    out.enabledText = tesk::EnabledText(in.enabled);
    out.addressModeText = tesk::NtpAddressModeName(in.addressMode);
    out.addressText = tesk::FormatAddress(in.address);
    out.statusText = tesk::FormatStatusByte(in.status);
    out.lockStateText = tesk::LockStateName(in.lockState);
  }
  return texts;
}

bool CClockNode::SetShortZoneBlock(tesk::Block table) {
  if (!zones_.LoadShort(table.data(), table.size())) return false;
  shortZones_ = std::move(table);
  return true;
}

bool CClockNode::SetLongZoneBlock(tesk::Block table) {
  if (!zones_.LoadLong(table.data(), table.size())) return false;
  longZones_ = std::move(table);
  return true;
}

tesk::UnitId CClockNode::UnitId() const { return announceInfo_.unitId; }

std::uint32_t CClockNode::Address() const { return announceInfo_.address; }

void AppendUnit(CClockNodeList& units, CClockNode* node) { units.Append(node->MacText(), node); }

CClockNode* FindUnit(const CClockNodeList& units, const wxString& mac) {
  // The list walks from the first node, so a key appended twice resolves to
  // the record appended first.
  const CClockNodeList::compatibility_iterator node = units.Find(mac);
  return node ? node->GetData() : nullptr;
}

void ClearUnits(CClockNodeList& units) {
  units.DeleteContents(true);
  units.Clear();
}
