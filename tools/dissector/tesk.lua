-- SPDX-License-Identifier: MIT

-- Decodes the datagrams that Tesk and the clock units exchange on UDP port
-- 11110: the discovery request and announce, the status request and reply,
-- the network, NTP and zone-table commands and the short commands.
--
-- Load it by hand with `tshark -X lua_script:tesk.lua` (or Wireshark's -X),
-- or install it into a Lua plugin folder, where it loads by itself.
--
-- A datagram is decoded field by field only when its length is the one its
-- type always has; anything else is shown as its bytes with a warning, so no
-- field is ever read past the end of what arrived.

-- Where the package installed it, tshark has loaded it already by the time
-- a copy given with -X runs, and a second registration of the protocol, its
-- fields or its port fails. The later copy steps aside and says so, so that
-- the same command works with and without the package.
local this_file = "tesk.lua"
if debug ~= nil and debug.getinfo ~= nil then
  this_file = string.gsub(debug.getinfo(1, "S").source, "^@", "")
end
if Dissector.get("tesk") ~= nil then
  io.stderr:write(string.format("%s: the Tesk dissector is already loaded; " ..
    "that copy decodes the port\n", this_file))
  return
end

local tesk = Proto("tesk", "Tesk clock unit protocol")

local DEFAULT_PORT = 11110

-- Every message type, with the one length (or two, for the announce) it is
-- sent with and the side that sends it. `unit` types are what the tool's
-- listener accepts; it drops every other type it hears.
local TO_UNIT, FROM_UNIT, BROADCAST = "tool to unit", "unit to tool", "tool to every unit"
local catalogue = {
  [1] = { name = "Announce", lengths = { 76, 84 }, direction = FROM_UNIT },
  [3] = { name = "Discovery request", lengths = { 76 }, direction = BROADCAST },
  [5] = { name = "Set network", lengths = { 266 }, direction = TO_UNIT },
  [49] = { name = "Status request", lengths = { 16 }, direction = TO_UNIT },
  [50] = { name = "Status reply", lengths = { 392 }, direction = FROM_UNIT },
  [55] = { name = "Set NTP servers", lengths = { 320 }, direction = TO_UNIT },
  [65] = { name = "Zone table request", lengths = { 16 }, direction = TO_UNIT },
  [66] = { name = "Zone table", lengths = { 604 }, direction = FROM_UNIT },
  [67] = { name = "Zone table request, long form", lengths = { 16 }, direction = TO_UNIT },
  [68] = { name = "Zone table, long form", lengths = { 1052 }, direction = FROM_UNIT },
  [71] = { name = "Set zones", lengths = { 604 }, direction = TO_UNIT },
  [72] = { name = "Set zones, long form", lengths = { 1052 }, direction = TO_UNIT },
  [102] = { name = "Firmware-update mode", lengths = { 16 }, direction = TO_UNIT },
  [119] = { name = "Reboot", lengths = { 16 }, direction = TO_UNIT },
}

-- The listener reads nothing shorter than the command header or longer than
-- the largest zone table, whatever its type.
local LISTENER_MIN, LISTENER_MAX = 16, 1052

local HEADER_SIZE = 16
local ANNOUNCE_SHORT, ANNOUNCE_LONG = 76, 84
local IP_MODE_REPORTED_VERSION = 0x01B6 -- shown 1.B6
local LONG_ZONE_FORM_VERSION = 0x0254 -- shown 2.54

local STATUS_FIRST_SERVER, STATUS_SERVER_SIZE = 40, 88
local SET_NTP_FIRST_ENTRY, SET_NTP_ENTRY_SIZE = 48, 68
local SERVER_COUNT = 4
local ZONE_FIRST_ENTRY, ZONE_ENTRY_SIZE = 92, 32
local SHORT_ZONES, LONG_ZONES = 16, 30
local LEGEND_FIELD, LEGEND_MAX = 12, 10

-- Code-to-name tables, each total: a code outside one gets its fallback, the
-- name the tool itself shows for it.
local function total(names, fallback)
  local t = {}
  for code = 0, 255 do
    t[code] = names[code] or fallback
  end
  return t
end

local type_names = {}
for code, entry in pairs(catalogue) do
  type_names[code] = entry.name
end

local ip_mode_names = total({
  [0] = "Static", [1] = "DHCP", [2] = "Full DHCP", [3] = "Full DHCP",
  [4] = "IPV6 Static", [5] = "IPV6 DHCP",
}, "Unknown")
local sync_source_names = total({
  [0] = "No External Sync", [1] = "NTP", [2] = "GPS", [3] = "Aspen",
  [5] = "DCF", [6] = "DCF", [7] = "MOBALine",
}, "Other")
local locked_names = total({ [0] = "No" }, "Locked")
local ntp_mode_names = total({ [0] = "STATIC", [1] = "DHCP", [2] = "MCAST" }, "UNDEF")
local enabled_names = total({ [0] = "Off" }, "On")
local lock_state_names = total({
  [0] = "init", [1] = "request", [2] = "good", [3] = "unlocked", [4] = "locked", [6] = "error",
}, "undef")
-- What a set-network asks for; -1 is sent when the operator chose no mode.
local set_ip_mode_names = {
  [-1] = "None chosen", [0] = "Static", [1] = "DHCP", [2] = "Full DHCP",
}

-- Model labels by device class (bits 16-23) and variant (bits 0-15); a class
-- entry without a variant matches every variant of it.
local ANY = -1
local models = {
  { 1, ANY, "Larch TimeZone Display" },
  { 2, 0x0000, "Alder Master Clock" },
  { 2, 0x0200, "Birch Master Clock" },
  { 2, 0x0400, "Cedar Master Clock Ethernet 1" },
  { 2, 0x0408, "Cedar Master Clock Ethernet 2" },
  { 2, ANY, "Master Clock" },
  { 3, ANY, "Hazel Dynamo Display" },
}
local DEFAULT_MODEL = "Juniper Digital Clock"

local function model_label(class, variant)
  for _, m in ipairs(models) do
    if m[1] == class and (m[2] == ANY or m[2] == variant) then
      return m[3]
    end
  end
  return DEFAULT_MODEL
end

-- The zone catalogue: a display's location codes 0-99, each with what it shows.
local zone_labels = {
  "UTC+0 (ZULU) UTC, GMT",
  "GMT/BST London, Lisbon",
  "UTC+1 (ALPHA) Luanda",
  "CET/CEST Brussels, Frankfurt",
  "UTC+2 (BRAVO) Jo'burg",
  "EET/EEST Athens, Kiev",
  "IST/IDT Tel Aviv",
  "MSK-1 Kaliningrad",
  "UTC+3 (CHARLIE) Riyadh",
  "MSK Moscow",
  "IRST/IRDT Tehran",
  "UTC+4 (DELTA) Dubai",
  "AZT/AZST Baku",
  "AFT Kabul",
  "UTC+5 (ECHO) Ashgabat",
  "PKT Islamabad",
  "YEKT Yekaterinburg",
  "IST New Delhi, Mumbai",
  "UTC+6 (FOXTROT) Dhaka",
  "OMST Omsk",
  "MMT Naypyidaw",
  "UTC+7 (GOLF) Jakarta",
  "KRAT Krasnoyarsk",
  "UTC+7.5",
  "UTC+8 (HOTEL) Beijing, Perth",
  "IRKT Irkutsk",
  "UTC+9 (INDIA) Tokyo",
  "YAKT Yakutsk",
  "CST Darwin",
  "CST/CDT Adelaide",
  "UTC+10 (KILO) Brisbane, Guam",
  "EST/EDT Sydney, Hobart",
  "VLAT Vladivostok",
  "UTC+10.5",
  "UTC+11 (LIMA) Honiara",
  "MAGT Magadan",
  "UTC+12 (MIKE) Kwajalein",
  "NZST/NZDT Wellington",
  "TKT Fakaofo",
  "LINT Kiritimati",
  "UTC-13",
  "UTC-12 (YANKEE)",
  "UTC-11 (X-RAY) Midway",
  "UTC-10 (WHISKEY) Honolulu",
  "UTC-9 (VICTOR)",
  "AKST/AKDT Alaska",
  "UTC-8 (UNIFORM) Pitcairn Is.",
  "PST/PDT US Pacific, L.A.",
  "UTC-7 (TANGO) Arizona",
  "MST/MDT US Mountain, Denver",
  "UTC-6 (SIERRA) San Jose",
  "EST/CST Mexico City",
  "CDT/CST US Central, Chicago",
  "UTC-5 (ROMEO) Lima",
  "EST/EDT US Eastern, New York",
  "VET Caracas",
  "UTC-4 (QUEBEC) La Paz",
  "CLT/CLST Santiago",
  "ADT/AST US Atlantic",
  "PYT//PYST Asuncion",
  "UTC-3.5",
  "NST/NDT US Newfoundland",
  "UTC-3 (PAPA) Buenos Aires",
  "BRT/BRST Brasilia, Sao Paulo",
  "WGT/WGST Greenland (West)",
  "PMST/PMDT US Pierre & Miq.",
  "UYT/UYST Montevideo",
  "UTC - 2.5",
  "UTC-2 (OSCAR)",
  "UTC-1 (NOVEMBER) Cape Verdi",
  "AZOT/AZOST Azores",
  "EGT/EGST Greenland (East)",
  "Morocco - Rabat, Casablanca",
  "WT/WST El Aaiun",
  "Namibia - Windhoek",
  "Egypt - Cairo",
  "Gaza - Gaza",
  "Jordan - Amman",
  "Lebanon - Beirut",
  "Syria - Damascus",
  "West Bank - Bethlehem",
  "NPT Kathmandu",
  "FJT/FJST Suva",
  "SST Apia",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "Unused",
  "StopWatch",
  "Unused",
  "Custom Location code",
  "Blank Display",
}
local zone_names = {}
for code = 0, 255 do
  zone_names[code] = zone_labels[code + 1] or "Not in the catalogue"
end

-- Fields ------------------------------------------------------------------

local f = {
  type = ProtoField.uint16("tesk.type", "Message type", base.DEC, type_names),
  direction = ProtoField.string("tesk.direction", "Sent from"),
  length = ProtoField.uint16("tesk.length", "Length"),
  header_zero = ProtoField.uint16("tesk.header.zero", "Header bytes 2-3", base.HEX),
  unit_id = ProtoField.bytes("tesk.unit_id", "Unit identifier"),
  unit_word1 = ProtoField.uint32("tesk.unit_id.word1", "Word 1", base.HEX),
  unit_word2 = ProtoField.uint32("tesk.unit_id.word2", "Word 2", base.HEX),
  unit_word3 = ProtoField.uint32("tesk.unit_id.word3", "Word 3", base.HEX),
  data = ProtoField.bytes("tesk.data", "Bytes"),

  ann_short = ProtoField.bool("tesk.announce.short_form", "Short form (76 bytes)"),
  ann_mac = ProtoField.ether("tesk.announce.mac", "MAC address"),
  ann_host = ProtoField.string("tesk.announce.host_name", "Host name"),
  ann_address = ProtoField.ipv4("tesk.announce.address", "Address"),
  ann_subnet = ProtoField.ipv4("tesk.announce.subnet", "Subnet mask"),
  ann_gateway = ProtoField.ipv4("tesk.announce.gateway", "Gateway"),
  ann_value64 = ProtoField.uint32("tesk.announce.value64", "Bytes 64-67", base.HEX),
  ann_device = ProtoField.uint32("tesk.announce.device_type", "Device type", base.HEX),
  ann_class = ProtoField.uint32("tesk.announce.device_class", "Device class", base.DEC, nil,
    0x00FF0000),
  ann_variant = ProtoField.uint32("tesk.announce.device_variant", "Model variant", base.HEX, nil,
    0x0000FFFF),
  ann_top = ProtoField.uint32("tesk.announce.device_top", "Bits 24-31", base.HEX, nil, 0xFF000000),
  ann_model = ProtoField.string("tesk.announce.model", "Model"),
  ann_zone_display = ProtoField.bool("tesk.announce.zone_display", "Time zone display"),
  ann_value72 = ProtoField.uint32("tesk.announce.value72", "Bytes 72-75", base.HEX),
  ann_boot = ProtoField.uint16("tesk.announce.bootloader_version", "Bootloader version", base.HEX),
  ann_software = ProtoField.uint16("tesk.announce.software_version", "Software version", base.HEX),
  ann_zone_version = ProtoField.uint16("tesk.announce.zone_version", "Time zone version", base.HEX),
  ann_ip_mode = ProtoField.uint8("tesk.announce.ip_mode", "IP mode", base.DEC, ip_mode_names),
  ann_byte83 = ProtoField.uint8("tesk.announce.byte83", "Byte 83", base.HEX),

  st_source = ProtoField.uint8("tesk.status.sync_source", "Synchronisation source", base.DEC,
    sync_source_names),
  st_locked = ProtoField.uint8("tesk.status.locked", "Locked", base.DEC, locked_names),
  st_ntp = ProtoField.uint8("tesk.status.ntp", "NTP server", base.DEC),
  st_ntp_mode = ProtoField.uint8("tesk.status.ntp.mode", "Address mode", base.DEC, ntp_mode_names),
  st_ntp_enabled = ProtoField.uint8("tesk.status.ntp.enabled", "Enabled", base.DEC, enabled_names),
  st_ntp_status = ProtoField.uint8("tesk.status.ntp.status", "Status byte", base.HEX),
  st_ntp_lock = ProtoField.uint8("tesk.status.ntp.lock", "Lock state", base.DEC, lock_state_names),
  st_ntp_address = ProtoField.ipv4("tesk.status.ntp.address", "Server address"),

  net_ip_mode = ProtoField.int32("tesk.set_network.ip_mode", "IP mode", base.DEC,
    set_ip_mode_names),
  net_address = ProtoField.ipv4("tesk.set_network.address", "Address"),
  net_subnet = ProtoField.ipv4("tesk.set_network.subnet", "Subnet mask"),
  net_gateway = ProtoField.ipv4("tesk.set_network.gateway", "Gateway"),
  net_host = ProtoField.string("tesk.set_network.host_name", "Host name"),

  ntp_entry = ProtoField.uint8("tesk.set_ntp.server", "NTP server", base.DEC),
  ntp_mode = ProtoField.uint8("tesk.set_ntp.mode", "Address mode", base.DEC, ntp_mode_names),
  ntp_enabled = ProtoField.uint8("tesk.set_ntp.enabled", "Enabled", base.DEC, enabled_names),
  ntp_address = ProtoField.ipv4("tesk.set_ntp.address", "Server address"),

  zt_long = ProtoField.bool("tesk.zones.long_form", "Long form (30 zones)"),
  zt_pages = ProtoField.uint8("tesk.zones.page_count", "Page count", base.DEC, nil, 0x0F),
  zt_hold = ProtoField.uint8("tesk.zones.hold_time", "Page hold time"),
  zt_per_page = ProtoField.uint8("tesk.zones.zones_per_page", "Zones per page"),
  zone = ProtoField.uint8("tesk.zone", "Zone", base.DEC),
  zone_location = ProtoField.uint8("tesk.zone.location", "Location", base.DEC, zone_names),
  zone_flags = ProtoField.uint8("tesk.zone.flags", "Flags", base.HEX),
  zone_calendar = ProtoField.bool("tesk.zone.flags.calendar", "Calendar", 8, nil, 0x01),
  zone_bit1 = ProtoField.bool("tesk.zone.flags.bit1", "Bit 1 (kept as it was)", 8, nil, 0x02),
  zone_other = ProtoField.uint8("tesk.zone.flags.other", "Bits 2-7", base.HEX, nil, 0xFC),
  zone_legend_length = ProtoField.uint8("tesk.zone.legend_length", "Legend length"),
  zone_legend = ProtoField.string("tesk.zone.legend", "Legend"),
}

local field_list = {}
for _, field in pairs(f) do
  field_list[#field_list + 1] = field
end
tesk.fields = field_list

local e = {
  too_short = ProtoExpert.new("tesk.too_short", "Too short to hold a message type",
    expert.group.MALFORMED, expert.severity.WARN),
  unknown = ProtoExpert.new("tesk.unknown_type", "Unknown message type",
    expert.group.MALFORMED, expert.severity.WARN),
  length = ProtoExpert.new("tesk.wrong_length", "Length does not match the message type",
    expert.group.MALFORMED, expert.severity.WARN),
  dropped = ProtoExpert.new("tesk.dropped", "The tool's listener drops this datagram",
    expert.group.PROTOCOL, expert.severity.NOTE),
  short_form = ProtoExpert.new("tesk.announce.short", "Short announce: no versions, no IP mode",
    expert.group.PROTOCOL, expert.severity.NOTE),
  replaced = ProtoExpert.new("tesk.replaced", "Out of range: the tool uses another value",
    expert.group.PROTOCOL, expert.severity.NOTE),
}
tesk.experts = { e.too_short, e.unknown, e.length, e.dropped, e.short_form, e.replaced }

tesk.prefs.port = Pref.uint("UDP port", DEFAULT_PORT, "The unit port, at both ends")

-- Helpers -----------------------------------------------------------------

local function version_text(v)
  return string.format("%X.%X", math.floor(v / 256), v % 256)
end

local function hex_id(range)
  return range:bytes():tohex()
end

-- The MAC as the tool's list shows it, whatever name resolution says.
local function mac_text(range)
  local parts = {}
  for i = 0, range:len() - 1 do
    parts[#parts + 1] = string.format("%02X", range(i, 1):uint())
  end
  return table.concat(parts, ":")
end

-- The bytes of a text of up to `size` bytes that ends at the first NUL; an
-- empty text is shown on its whole field of `whole` bytes.
local function text_range(buf, offset, size, whole)
  local length = 0
  while length < size and buf(offset + length, 1):uint() ~= 0 do
    length = length + 1
  end
  return buf(offset, length > 0 and length or whole), length
end

-- 8-bit text as UTF-8, each byte one character.
local function latin1(range)
  local chars = {}
  for i = 0, range:len() - 1 do
    local b = range(i, 1):uint()
    if b < 0x80 then
      chars[#chars + 1] = string.char(b)
    else
      chars[#chars + 1] = string.char(0xC0 + math.floor(b / 64), 0x80 + b % 64)
    end
  end
  return table.concat(chars)
end

-- Adds a text field decoded from its own bytes, so that 8-bit characters keep
-- their place; returns the text for the info column.
local function add_text(tree, field, buf, offset, size, whole, encoding)
  local range, length = text_range(buf, offset, size, whole)
  if length == 0 then
    tree:add(field, range, "")
    return ""
  end
  tree:add_packet_field(field, range, encoding)
  if encoding == ENC_ISO_8859_1 then
    return latin1(range)
  end
  return range:string(encoding)
end

local function add_unit_id(tree, buf, offset)
  local range = buf(offset, 12)
  local item = tree:add(f.unit_id, range)
  item:add_le(f.unit_word1, buf(offset, 4))
  item:add_le(f.unit_word2, buf(offset + 4, 4))
  item:add_le(f.unit_word3, buf(offset + 8, 4))
  return hex_id(range)
end

local function add_version(tree, field, range, label)
  local v = range:le_uint()
  tree:add_le(field, range):set_text(label .. ": " .. version_text(v))
  return v
end

-- The command header that opens every command to one unit.
local function dissect_header(buf, tree)
  tree:add_le(f.header_zero, buf(2, 2))
  return add_unit_id(tree, buf, 4)
end

-- Messages ----------------------------------------------------------------

local function dissect_announce(buf, pinfo, tree)
  local length = buf:len()
  local short = length == ANNOUNCE_SHORT
  local flag = tree:add(f.ann_short, buf(0, 0), short):set_generated()
  if short then
    flag:add_proto_expert_info(e.short_form)
  end
  tree:add(f.ann_mac, buf(2, 6))
  local host = add_text(tree, f.ann_host, buf, 8, 32, 32, ENC_ISO_8859_1)
  tree:add(f.ann_address, buf(40, 4))
  tree:add(f.ann_subnet, buf(44, 4))
  tree:add(f.ann_gateway, buf(48, 4))
  local id = add_unit_id(tree, buf, 52)
  tree:add_le(f.ann_value64, buf(64, 4))

  local word_range = buf(68, 4)
  local word = word_range:le_uint()
  local class = math.floor(word / 0x10000) % 0x100
  local variant = word % 0x10000
  local device = tree:add_le(f.ann_device, word_range)
  device:add_le(f.ann_class, word_range)
  device:add_le(f.ann_variant, word_range)
  device:add_le(f.ann_top, word_range)
  device:add(f.ann_model, word_range, model_label(class, variant))
  -- A display is class 1 with bits 24-31 clear; the variant plays no part.
  device:add(f.ann_zone_display, word_range, math.floor(word / 0x10000) == 1):set_generated()
  tree:add_le(f.ann_value72, buf(72, 4))

  if not short then
    add_version(tree, f.ann_boot, buf(76, 2), "Bootloader version")
    local software = add_version(tree, f.ann_software, buf(78, 2), "Software version")
    add_version(tree, f.ann_zone_version, buf(80, 2), "Time zone version")
    local mode = tree:add(f.ann_ip_mode, buf(82, 1))
    if software < IP_MODE_REPORTED_VERSION then
      -- The byte means something only from software 1.B6 on.
      mode:set_text(string.format("IP mode: Not reported (%d)", buf(82, 1):uint()))
    end
    tree:add(f.ann_byte83, buf(83, 1))
  end

  pinfo.cols.info:set(string.format("Announce%s from %s %s, unit %s", short and " (short)" or "",
    host ~= "" and host or "(no name)", mac_text(buf(2, 6)), id))
end

local function dissect_status(buf, pinfo, tree)
  local source = buf(16, 1):uint()
  tree:add(f.st_source, buf(16, 1))
  -- Only a unit that synchronises by NTP uses its server entries.
  local unused = source ~= 1 and " (not in use)" or ""
  tree:add(f.st_locked, buf(19, 1))
  for k = 0, SERVER_COUNT - 1 do
    local s = STATUS_FIRST_SERVER + STATUS_SERVER_SIZE * k
    local entry = tree:add(f.st_ntp, buf(s, STATUS_SERVER_SIZE), k + 1)
    entry:add(f.st_ntp_mode, buf(s, 1))
    entry:add(f.st_ntp_enabled, buf(s + 1, 1))
    local status = buf(s + 2, 1):uint()
    entry:add(f.st_ntp_status, buf(s + 2, 1)):set_text(string.format("Status byte: %X", status))
    entry:add(f.st_ntp_lock, buf(s + 3, 1))
    entry:add(f.st_ntp_address, buf(s + 24, 4))
    entry:set_text(string.format("NTP server %d%s: %s, %s, %s, %s", k + 1, unused,
      ntp_mode_names[buf(s, 1):uint()], enabled_names[buf(s + 1, 1):uint()],
      lock_state_names[buf(s + 3, 1):uint()], tostring(buf(s + 24, 4):ipv4())))
  end
  pinfo.cols.info:set(string.format("Status reply: %s, %s", sync_source_names[source],
    buf(19, 1):uint() ~= 0 and "locked" or "not locked"))
end

local function dissect_set_network(buf, pinfo, tree, id)
  local mode = buf(48, 4):le_int()
  tree:add_le(f.net_ip_mode, buf(48, 4))
  tree:add(f.net_address, buf(52, 4))
  tree:add(f.net_subnet, buf(56, 4))
  tree:add(f.net_gateway, buf(60, 4))
  local host = add_text(tree, f.net_host, buf, 138, 32, 32, ENC_UTF_8)
  pinfo.cols.info:set(string.format("Set network for unit %s: %s, %s", id,
    set_ip_mode_names[mode] or "Unknown", host))
end

local function dissect_set_ntp(buf, pinfo, tree, id)
  local on = 0
  for k = 0, SERVER_COUNT - 1 do
    local s = SET_NTP_FIRST_ENTRY + SET_NTP_ENTRY_SIZE * k
    local entry = tree:add(f.ntp_entry, buf(s, SET_NTP_ENTRY_SIZE), k + 1)
    entry:add(f.ntp_mode, buf(s, 1))
    entry:add(f.ntp_enabled, buf(s + 1, 1))
    entry:add(f.ntp_address, buf(s + 4, 4))
    local enabled = buf(s + 1, 1):uint()
    if enabled ~= 0 then
      on = on + 1
    end
    entry:set_text(string.format("NTP server %d: %s, %s", k + 1, enabled_names[enabled],
      tostring(buf(s + 4, 4):ipv4())))
  end
  pinfo.cols.info:set(string.format("Set NTP servers for unit %s: %d on", id, on))
end

-- Replies (66, 68) and sets (71, 72) share one layout; the long forms add the
-- page count and hold time, and only replies carry the zones per page.
local function dissect_zones(buf, pinfo, tree, long, reply, id)
  local count = long and LONG_ZONES or SHORT_ZONES
  tree:add(f.zt_long, buf(0, 0), long):set_generated()
  local summary = ""
  if long then
    local pages_byte = buf(56, 1):uint()
    local pages = pages_byte % 16
    local item = tree:add(f.zt_pages, buf(56, 1))
    if pages < 1 or pages > 3 then
      item:add_proto_expert_info(e.replaced, "Page count outside 1-3: the tool takes 1")
    end
    local hold = buf(57, 1):uint()
    item = tree:add(f.zt_hold, buf(57, 1))
    if hold < 1 or hold > 20 then
      item:add_proto_expert_info(e.replaced, "Hold time outside 1-20: the tool takes 10")
    end
    summary = string.format(", %d pages, hold %d", pages, hold)
  end
  if reply then
    local per_page = buf(58, 1):uint() % 16 + 1
    tree:add(f.zt_per_page, buf(58, 1), per_page)
      :set_text(string.format("Zones per page: %d (low four bits + 1)", per_page))
    summary = summary .. string.format(", %d zones a page", per_page)
  end
  for j = 0, count - 1 do
    local s = ZONE_FIRST_ENTRY + ZONE_ENTRY_SIZE * j
    local location = buf(s, 1):uint()
    local entry = tree:add(f.zone, buf(s, ZONE_ENTRY_SIZE), j + 1)
    local item = entry:add(f.zone_location, buf(s, 1))
    if location > 99 then
      item:add_proto_expert_info(e.replaced, "Location code not in the catalogue (0-99)")
    end
    local flags = entry:add(f.zone_flags, buf(s + 16, 1))
    flags:add(f.zone_calendar, buf(s + 16, 1))
    flags:add(f.zone_bit1, buf(s + 16, 1))
    flags:add(f.zone_other, buf(s + 16, 1))
    local raw_length = buf(s + 17, 1):uint()
    local length = raw_length % (LEGEND_MAX + 1)
    item = entry:add(f.zone_legend_length, buf(s + 17, 1))
    if raw_length > LEGEND_MAX then
      item:add_proto_expert_info(e.replaced,
        string.format("Legend length above 10: the tool takes %d", length))
    end
    -- Only the first `length` bytes of the 12-byte field are the legend.
    local legend = add_text(entry, f.zone_legend, buf, s + 20, length, LEGEND_FIELD,
      ENC_ISO_8859_1)
    local calendar = buf(s + 16, 1):uint() % 2 == 1
    entry:set_text(string.format("Zone %d: %s%s%s", j + 1, zone_names[location],
      legend ~= "" and (', "' .. legend .. '"') or "", calendar and ", calendar" or ""))
  end
  local what = catalogue[buf(0, 2):le_uint()].name
  if id then
    pinfo.cols.info:set(string.format("%s for unit %s%s", what, id, summary))
  else
    pinfo.cols.info:set(what .. summary)
  end
end

-- Decodes the body of a message whose type and length agree.
local function dissect_body(code, buf, pinfo, tree)
  if code == 1 then
    return dissect_announce(buf, pinfo, tree)
  elseif code == 3 then
    pinfo.cols.info:set("Discovery request")
    return
  elseif code == 50 then
    return dissect_status(buf, pinfo, tree)
  elseif code == 66 or code == 68 then
    return dissect_zones(buf, pinfo, tree, code == 68, true, nil)
  end
  -- Every other type is a command to one unit and opens with the header.
  local id = dissect_header(buf, tree)
  if code == 5 then
    dissect_set_network(buf, pinfo, tree, id)
  elseif code == 55 then
    dissect_set_ntp(buf, pinfo, tree, id)
  elseif code == 71 or code == 72 then
    dissect_zones(buf, pinfo, tree, code == 72, false, id)
  else
    pinfo.cols.info:set(string.format("%s, unit %s", catalogue[code].name, id))
  end
end

local function lengths_text(lengths)
  local parts = {}
  for i, n in ipairs(lengths) do
    parts[i] = tostring(n)
  end
  return table.concat(parts, " or ")
end

function tesk.dissector(buf, pinfo, tree)
  local length = buf:len()
  if length == 0 then
    return 0
  end
  pinfo.cols.protocol:set("TESK")
  local root = tree:add(tesk, buf())
  root:add(f.length, buf(0, 0), length):set_generated()

  if length < 2 then
    root:add(f.data, buf()):add_proto_expert_info(e.too_short)
    pinfo.cols.info:set(string.format("Too short for a message type (%d byte)", length))
    return length
  end

  local code = buf(0, 2):le_uint()
  local type_item = root:add_le(f.type, buf(0, 2))
  local entry = catalogue[code]
  if entry == nil then
    type_item:add_proto_expert_info(e.unknown, string.format("Unknown message type %d", code))
    root:add(f.data, buf())
    pinfo.cols.info:set(string.format("Unknown message type %d, %d bytes", code, length))
    if length < LISTENER_MIN or length > LISTENER_MAX then
      root:add_proto_expert_info(e.dropped)
    end
    return length
  end
  root:add(f.direction, buf(0, 0), entry.direction):set_generated()

  local fits = false
  for _, n in ipairs(entry.lengths) do
    if n == length then
      fits = true
    end
  end
  if not fits then
    root:add_proto_expert_info(e.length, string.format("%s of %d bytes: the type is always %s",
      entry.name, length, lengths_text(entry.lengths)))
    if entry.direction == FROM_UNIT then
      root:add_proto_expert_info(e.dropped)
    end
    root:add(f.data, buf())
    pinfo.cols.info:set(string.format("%s, wrong length %d (not %s)", entry.name, length,
      lengths_text(entry.lengths)))
    return length
  end
  root:append_text(", " .. entry.name)
  dissect_body(code, buf, pinfo, root)
  return length
end

local registered_port = nil
local function register(port)
  local udp = DissectorTable.get("udp.port")
  if registered_port ~= nil then
    udp:remove(registered_port, tesk)
  end
  udp:add(port, tesk)
  registered_port = port
end

function tesk.prefs_changed()
  if tesk.prefs.port ~= registered_port then
    register(tesk.prefs.port)
  end
end

register(DEFAULT_PORT)
