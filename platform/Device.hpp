// Device: what the operating system tells about the machine the framework runs on: its name, the
// system's name and version, and the hardware model code.
//
//   auto device = Device::shared();
//   std::string os = device->systemName() + " " + device->systemVersion();  // "Debian GNU/Linux
//   12"
//
// The Linux form reads /etc/os-release ("NAME", "VERSION_ID"; the kernel's `uname` sysname and
// release where the file lacks them), `uname` for the machine and the host name for the device
// name, afresh at every call. The fake in testing/ lets tests set every value.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace zanthe {

class Device {
 public:
  virtual ~Device() = default;

  // Each is safe from any thread and never fails; a value the system does not give is "".
  virtual std::string name() const = 0;
  virtual std::string systemName() const = 0;
  virtual std::string systemVersion() const = 0;
  // The hardware machine identifier as the kernel reports it ("x86_64", "aarch64"); no table
  // turns it into a product name. "" when `uname` fails.
  virtual std::string modelCode() const = 0;

  // The process-wide device (thread-safe). nullptr restores the default.
  static std::shared_ptr<Device> shared();
  static void setShared(std::shared_ptr<Device> device);

  // The machine field of `uname` as text: every byte that is not 0, in order (zero bytes
  // anywhere are skipped, so a field of zeros only gives "").
  static std::string machineText(std::span<const char> field);
};

class LinuxDevice final : public Device {
 public:
  static constexpr const char* kDefaultOsRelease = "/etc/os-release";

  explicit LinuxDevice(std::filesystem::path osRelease = kDefaultOsRelease)
      : osRelease_(std::move(osRelease)) {}

  std::string name() const override;
  std::string systemName() const override;
  std::string systemVersion() const override;
  std::string modelCode() const override;

 private:
  // The unquoted value of `key` in the os-release file; "" when absent or unreadable.
  std::string osReleaseValue(const std::string& key) const;

  const std::filesystem::path osRelease_;
};

}  // namespace zanthe
