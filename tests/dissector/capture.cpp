// SPDX-License-Identifier: MIT

#include "tests/dissector/capture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tesk::test {
namespace {

// Builds small pcap files byte by byte and reads back what tshark makes of a capture. The Put
// helpers append to a string in the byte order each header needs, and the string is written out in
// one go. Decoding runs tshark twice through the shell, first for the detailed tree as PDML and
// then for the info column, and joins the two by frame number. Both runs send their standard error
// to the same file in the scratch folder, so it has to be read between them.
constexpr std::uint32_t kPcapMagic = 0xA1B2C3D4;
// Says that each record starts directly at the IP header, so no Ethernet header is written.
constexpr std::uint32_t kLinkTypeRawIp = 101;
constexpr std::size_t kIpHeaderSize = 20;
constexpr std::size_t kUdpHeaderSize = 8;
constexpr std::uint8_t kUdp = 17;

// Shifts rather than copying memory, so the file is little-endian on any host. The magic number
// goes out as D4 C3 B2 A1, from which a reader learns the order of the other pcap header fields.
void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutLe16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
// Network order, for the IP and UDP headers: a length of 33 becomes 00 21.
void PutBe16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}
void PutAddress(std::string& out, std::uint32_t a) {
  // The address is already in network order in memory, so its bytes are copied as they lie.
  // Shifting them out would reverse them on a little-endian host.
  out.append(reinterpret_cast<const char*>(&a), sizeof a);
}

std::string Unescape(const std::string& s) {
  static const std::pair<const char*, char> kEntities[] = {{"&quot;", '"'},  {"&lt;", '<'},
                                                           {"&gt;", '>'},    {"&apos;", '\''},
                                                           {"&#x27;", '\''}, {"&amp;", '&'}};
  std::string out;
  // No step in the loop header, because an entity advances by its own length and a plain character
  // by one. Replaced text is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". An
  // ampersand that starts none of the listed entities is copied as it is.
  for (std::size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        const std::string e(entity);
        if (s.compare(i, e.size(), e) == 0) {
          out.push_back(c);
          i += e.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(s[i++]);
  }
  return out;
}

// The value of attribute `name` in one element's text, unescaped; `found`
// says whether it was there.
std::string Attribute(const std::string& element, const std::string& name, bool* found) {
  // The leading space and the trailing equals sign and quote keep a search for "name" from
  // matching inside "showname", and one for "show" from matching its beginning.
  const std::string key = " " + name + "=\"";
  const std::size_t start = element.find(key);
  *found = start != std::string::npos;
  if (!*found) return std::string();
  const std::size_t from = start + key.size();
  // Quotes within a value are escaped in the XML, so the first raw one ends it. This is also why
  // unescaping comes after the cut.
  const std::size_t end = element.find('"', from);
  return Unescape(element.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

long NumberAttribute(const std::string& element, const std::string& name) {
  bool found = false;
  const std::string text = Attribute(element, name, &found);
  // Minus one marks a missing attribute, which keeps it apart from a real 0, such as a field at
  // the start of the frame.
  return found ? std::strtol(text.c_str(), nullptr, 10) : -1;
}

// Runs a command line, its standard output into `out`, its standard error
// into a file; true when it ran and ended with status 0.
bool Run(const std::string& command, const std::string& errorFile, std::string* out) {
  // The shell interprets the line, so arguments in it must come quoted. The redirection empties
  // the error file at the start of each run.
  FILE* pipe = ::popen((command + " 2>" + errorFile).c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
  const int status = ::pclose(pipe);
  // The result is a wait status, not an exit code: it has to be a normal exit before the code can
  // be read. A program the shell cannot find ends with 127 and so gives false.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q.push_back(c);
  }
  return q + "'";
}

// What tshark said on its standard error, without the notice it always gives
// when run as root.
std::string ErrorsIn(const std::string& file) {
  std::ifstream in(file);
  std::string line, errors;
  while (std::getline(in, line)) {
    if (line.find("Running as user") != std::string::npos) continue;
    if (line.empty()) continue;
    errors += line + "\n";
  }
  return errors;
}

}  // namespace

std::vector<const ShownField*> DecodedFrame::All(const std::string& name) const {
  std::vector<const ShownField*> found;
  for (const ShownField& f : fields) {
    // The pointers refer into this frame's own list, so they last as long as the frame does and
    // its fields are not changed.
    if (f.name == name) found.push_back(&f);
  }
  return found;
}

bool WritePcap(const std::string& path, const std::vector<CapturedDatagram>& datagrams) {
  std::string out;
  PutLe32(out, kPcapMagic);
  PutLe16(out, 2);  // version 2.4
  PutLe16(out, 4);
  PutLe32(out, 0);  // time zone
  PutLe32(out, 0);  // accuracy
  PutLe32(out, 65535);
  PutLe32(out, kLinkTypeRawIp);
  std::uint32_t second = 0;
  for (const CapturedDatagram& d : datagrams) {
    // Each length includes its own header: a payload of 5 bytes gives 13 for UDP and 33 for IP.
    const std::size_t udpLength = kUdpHeaderSize + d.payload.size();
    const std::size_t ipLength = kIpHeaderSize + udpLength;
    // The timestamp, in seconds and then a zero fraction. Counting up from 1 keeps the frames in
    // order, one second apart.
    PutLe32(out, ++second);
    PutLe32(out, 0);
    // Captured length and original length are equal, meaning that nothing was cut off.
    PutLe32(out, static_cast<std::uint32_t>(ipLength));
    PutLe32(out, static_cast<std::uint32_t>(ipLength));
    out.push_back(0x45);  // IPv4, 20-byte header
    out.push_back(0);
    PutBe16(out, static_cast<std::uint16_t>(ipLength));
    PutBe16(out, 0);  // identification
    PutBe16(out, 0);  // no fragments
    out.push_back(64);
    out.push_back(static_cast<char>(kUdp));
    PutBe16(out, 0);  // checksum not computed; tshark does not check it by default
    PutAddress(out, d.source);
    PutAddress(out, d.destination);
    PutBe16(out, d.sourcePort);
    PutBe16(out, d.destinationPort);
    PutBe16(out, static_cast<std::uint16_t>(udpLength));
    PutBe16(out, 0);  // no UDP checksum
    out.append(d.payload.begin(), d.payload.end());
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

std::string FindTshark() {
  // The first executable one wins; PATH is not consulted.
  for (const char* candidate : {"/usr/bin/tshark", "/usr/local/bin/tshark"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return std::string();
}

Decoded DecodeWithTshark(const std::string& tshark, const std::string& script,
                         const std::string& capture, const std::string& scratch) {
  // A home of the run's own, so that no personal setting or plugin takes part.
  // A copy in the global plugin folder would still load, and tshark would then
  // report the second registration on its standard error.
  const std::string environment =
      "env HOME=" + Quoted(scratch) + " XDG_CONFIG_HOME=" + Quoted(scratch) + " ";
  const std::string base = environment + Quoted(tshark) + " -n -X lua_script:" + Quoted(script) +
                           " -r " + Quoted(capture);
  Decoded decoded;
  std::string pdml, info;
  const std::string errorFile = scratch + "/tshark.err";
  // Both results are stored before they are combined, so the second run takes place even if the
  // first one failed, and its errors are collected too.
  const bool detailed = Run(base + " -T pdml", errorFile, &pdml);
  // Has to come before the second run, which overwrites the file.
  decoded.errors = ErrorsIn(errorFile);
  const bool columns = Run(base + " -T fields -e frame.number -e _ws.col.Info", errorFile, &info);
  decoded.errors += ErrorsIn(errorFile);
  decoded.ran = detailed && columns;

  std::istringstream lines(pdml);
  std::string line;
  DecodedFrame* frame = nullptr;
  while (std::getline(lines, line)) {
    const std::size_t open = line.find('<');
    if (open == std::string::npos) continue;
    const std::string element = line.substr(open);
    if (element.rfind("<packet>", 0) == 0) {
      decoded.frames.emplace_back();
      // Taken anew after each append, since growing the vector may move the frames and leave the
      // old pointer dangling.
      frame = &decoded.frames.back();
      continue;
    }
    // Fields are read line by line, one element to a line. The trailing space in the prefix
    // demands the whole tag name, and fields ahead of the first packet have no frame to go to.
    if (frame == nullptr || element.rfind("<field ", 0) != 0) continue;
    ShownField f;
    bool found = false;
    f.name = Attribute(element, "name", &found);
    // The number is what the info rows are matched by below; a frame without this field keeps 0.
    if (f.name == "num") frame->number = NumberAttribute(element, "show");
    f.show = Attribute(element, "show", &found);
    f.showname = Attribute(element, "showname", &found);
    if (!found) f.showname = f.show;  // text-only items carry no label
    f.value = Attribute(element, "value", &found);
    f.pos = NumberAttribute(element, "pos");
    f.size = NumberAttribute(element, "size");
    frame->fields.push_back(std::move(f));
  }

  std::istringstream rows(info);
  while (std::getline(rows, line)) {
    // Splits at the first tab, so further tabs stay in the info text. The number conversion stops
    // at the same tab by itself.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const long number = std::strtol(line.c_str(), nullptr, 10);
    for (DecodedFrame& f : decoded.frames) {
      if (f.number == number) f.info = line.substr(tab + 1);
    }
  }
  return decoded;
}

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  // Takes two digits at a time and ignores an odd one at the end: "0A1" gives the single byte
  // 0x0A.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

}  // namespace tesk::test
