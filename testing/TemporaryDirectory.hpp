// TemporaryDirectory: a fresh directory for one test, removed with everything in it when the
// object goes.
//
//   TemporaryDirectory dir;
//   FileSecretStore store(dir.path() / "secrets");
#pragma once

#include <filesystem>

namespace zanthe {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zanthe
