// SPDX-License-Identifier: MIT

// The command line as a script or an operator types it: every fault is
// refused with a message naming the argument, before anything is sent.
#include "ctl/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/unitwire/unit_blocks.h"

namespace tesk::ctl {
namespace {

using unitwire::Ip;

ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "teskctl");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, RefusesBadInputNamingTheArgument) {
  struct Case {
    std::vector<const char*> args;
    const char* named;  // what the message must contain
  };
  const Case cases[] = {
      {{"scan", "--to", "10.77.1"}, "--to \"10.77.1\": not an IPv4 address"},
      {{"scan", "--to", "10.77.1.256"}, "--to \"10.77.1.256\""},
      {{"scan", "--to", "a.b.c.d"}, "--to \"a.b.c.d\""},
      {{"scan", "--to", "1.2.3.4.5"}, "--to \"1.2.3.4.5\""},
      {{"reboot", "10.0.0.300"}, "UNIT \"10.0.0.300\": not an IPv4 address"},
      {{"reboot", "1..2.3"}, "UNIT \"1..2.3\""},
      {{"set-network", "u", "--static", "--ip", "192.168.1"}, "--ip \"192.168.1\""},
      {{"set-network", "u", "--static", "--mask", "255.255.255.0x"}, "--mask \"255.255.255.0x\""},
      {{"set-network", "u", "--static", "--gateway", "-1.0.0.1"}, "--gateway \"-1.0.0.1\""},
      {{"set-network", "u", "--ip", "10.0.0.1"}, "give --static with them"},
      {{"set-network", "u", "--hostname", "abcdefghijklmnopqrstuvwxyz0123456"},
       "33 characters, the unit's field holds 32"},
      {{"set-network", "u", "--hostname", "Z\xC3\xBCrich"}, "only ASCII"},
      {{"set-network", "u"}, "nothing to set"},
      {{"set-ntp", "u"}, "nothing to set"},
      {{"set-ntp", "u", "--server", "5=10.0.0.1"}, "--server \"5=10.0.0.1\": expected N=ADDRESS"},
      {{"set-ntp", "u", "--server", "1:10.0.0.1"}, "--server \"1:10.0.0.1\""},
      {{"set-ntp", "u", "--server", "1=10.0.0"}, "--server 1 \"10.0.0\": not an IPv4 address"},
      {{"set-ntp", "u", "--server", "2=off", "--server", "2=10.0.0.1"}, "server 2 is given twice"},
      {{"reboot"}, "name a unit"},
      {{"reboot", "u", "--all"}, "--all selects every unit"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = Parse(c.args);
    const std::string line = c.args.front() + std::string(" ") + c.named;
    EXPECT_FALSE(p.invocation) << line;
    EXPECT_EQ(p.exitCode, kExitUsage) << line;
    EXPECT_NE(p.err.find(c.named), std::string::npos) << line << "\n  got: " << p.err;
  }
}

TEST(CommandLine, LeavesTheLibraryToRefuseWhatItKnowsAsUsageErrors) {
  const std::vector<std::vector<const char*>> cases = {
      {"frobnicate"},
      {},
      {"scan", "--format", "xml"},
      {"scan", "--wait", "-1"},
      {"reboot", "u", "--model", "kettle"},
      {"set-network", "u", "--dhcp", "--static"},
      {"zones", "set", "u"},
      {"zones"},
  };
  for (const auto& args : cases) {
    const ParsedCommandLine p = Parse(args);
    EXPECT_FALSE(p.invocation) << (args.empty() ? "(none)" : args.front());
    EXPECT_EQ(p.exitCode, kExitUsage) << (args.empty() ? "(none)" : args.front());
    EXPECT_FALSE(p.err.empty());
  }
  const ParsedCommandLine help = Parse({"scan", "--help"});
  EXPECT_EQ(help.exitCode, kExitDone);
  EXPECT_NE(help.out.find("--status"), std::string::npos);
}

TEST(CommandLine, ScanDefaultsAndRepeatedTargets) {
  const ParsedCommandLine p = Parse({"scan"});
  ASSERT_TRUE(p.invocation) << p.err;
  EXPECT_EQ(p.invocation->command, Command::kScan);
  EXPECT_EQ(p.invocation->format, Format::kTable);
  EXPECT_EQ(p.invocation->wait.count(), 2000);
  EXPECT_TRUE(p.invocation->targets.empty());
  EXPECT_TRUE(p.invocation->selection.Empty());

  const ParsedCommandLine q = Parse({"scan", "--wait", "0.25", "--to", "10.77.1.255", "--to",
                                     "10.78.0.7", "--status", "--format", "csv"});
  ASSERT_TRUE(q.invocation) << q.err;
  EXPECT_EQ(q.invocation->wait.count(), 250);
  EXPECT_EQ(q.invocation->targets,
            (std::vector<std::uint32_t>{Ip(10, 77, 1, 255), Ip(10, 78, 0, 7)}));
  EXPECT_TRUE(q.invocation->status);
  EXPECT_EQ(q.invocation->format, Format::kCsv);

  const ParsedCommandLine z = Parse({"zones", "get", "Lobby"});
  ASSERT_TRUE(z.invocation) << z.err;
  EXPECT_EQ(z.invocation->command, Command::kZonesGet);
  EXPECT_EQ(z.invocation->format, Format::kJson);
  EXPECT_EQ(z.invocation->selection.units, std::vector<std::string>{"Lobby"});
}

TEST(CommandLine, NetworkChoicesCarryOnlyWhatWasGiven) {
  const ParsedCommandLine p = Parse({"set-network", "00:1a:2b:00:00:01", "--static", "--ip",
                                     "10.77.1.50", "--gateway", "10.77.0.1", "--verify", "--yes"});
  ASSERT_TRUE(p.invocation) << p.err;
  const NetworkChoice& n = p.invocation->network;
  EXPECT_FALSE(n.hostName);
  EXPECT_EQ(n.ipMode, 0);
  EXPECT_EQ(n.address, Ip(10, 77, 1, 50));
  EXPECT_FALSE(n.subnet);
  EXPECT_EQ(n.gateway, Ip(10, 77, 0, 1));
  EXPECT_TRUE(p.invocation->verify);
  EXPECT_TRUE(p.invocation->yes);

  const ParsedCommandLine d = Parse({"set-network", "--all", "--full-dhcp"});
  ASSERT_TRUE(d.invocation) << d.err;
  EXPECT_EQ(d.invocation->network.ipMode, 2);
  EXPECT_TRUE(d.invocation->selection.all);

  const ParsedCommandLine h =
      Parse({"set-network", "u", "--hostname", std::string(32, 'x').c_str()});
  ASSERT_TRUE(h.invocation) << h.err;
  EXPECT_EQ(h.invocation->network.hostName, std::string(32, 'x'));
  EXPECT_FALSE(h.invocation->network.ipMode);
}

TEST(CommandLine, ServersByNumberOnOrOff) {
  const ParsedCommandLine p = Parse({"set-ntp", "--model", "master", "--server", "3=off",
                                     "--server", "1=10.77.0.123", "--dry-run"});
  ASSERT_TRUE(p.invocation) << p.err;
  const NtpChoice& c = p.invocation->ntp;
  ASSERT_TRUE(c[0]);
  EXPECT_FALSE(c[0]->off);
  EXPECT_EQ(c[0]->address, Ip(10, 77, 0, 123));
  EXPECT_FALSE(c[1]);
  ASSERT_TRUE(c[2]);
  EXPECT_TRUE(c[2]->off);
  EXPECT_FALSE(c[3]);
  EXPECT_EQ(p.invocation->selection.model, ModelClass::kMaster);
  EXPECT_TRUE(p.invocation->dryRun);
}

}  // namespace
}  // namespace tesk::ctl
