/*
 * Checks that the device's system name and version come from an os-release file, with the kernel's
 * own uname values as fallback and as the model code.
 */
#include "platform/Device.hpp"

#include <sys/utsname.h>

#include <fstream>

#include <gtest/gtest.h>

#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

TEST(LinuxDeviceTest, TakesNameAndVersionFromOsReleaseWithTheKernelAsFallback) {
  struct utsname names {};
  // The fallback values depend on the machine running the test, so they are asked for here instead
  // of being written into the table.
  ASSERT_EQ(::uname(&names), 0);
  const std::string kernelName = names.sysname;
  const std::string kernelRelease = names.release;
  const struct {
    const char* file;  // nullptr: no file at all
    std::string name;
    // The rows cover double, single and no quotes, an escaped quote inside a value, and a file
    // with only PRETTY_NAME, which does not count as a name.
    std::string version;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "Debian GNU/Linux", "12"},
      {"ID=alpine\nNAME=Alpine\nVERSION_ID=3.19.1\n", "Alpine", "3.19.1"},
      {"NAME='Single Quoted'\nVERSION_ID=\"with \\\"escape\\\"\"\n", "Single Quoted",
       "with \"escape\""},
      {"PRETTY_NAME=\"Only pretty\"\n", kernelName, kernelRelease},
      {nullptr, kernelName, kernelRelease},
  };
  for (const auto& c : cases) {
    TemporaryDirectory dir;
    const auto path = dir.path() / "os-release";
    // Without this write the path does not exist, which must lead to the same fallback as a file
    // lacking both keys.
    if (c.file) std::ofstream(path) << c.file;
    const LinuxDevice device(path);
    EXPECT_EQ(device.systemName(), c.name);
    EXPECT_EQ(device.systemVersion(), c.version);
  }
}

TEST(LinuxDeviceTest, ModelCodeIsTheKernelMachineIdentifier) {
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(LinuxDevice().modelCode(), names.machine);
  EXPECT_FALSE(LinuxDevice().name().empty());
}

}  // namespace
}  // namespace zanthe
