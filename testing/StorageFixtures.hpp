// Helpers for tests of the disk stores: a caches directory of the test's own and a small
// codable record.
//
//   TemporaryCachesDirectory caches;  // CachesDirectory::url() answers caches.path()
//   DiskUtil::writeToDisk(caches.path() / "r.json", StoredRecord{"a", 1, 0.5});
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Json.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {

// Points CachesDirectory at a fresh directory for its lifetime.
class TemporaryCachesDirectory {
 public:
  TemporaryCachesDirectory();
  ~TemporaryCachesDirectory();
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TemporaryDirectory dir_;
};

struct StoredRecord {
  std::string name;
  int count = 0;
  double ratio = 0;

  bool operator==(const StoredRecord&) const = default;

  json::Value encode() const;
  static StoredRecord decode(const json::Decoder& decoder);
};

// Writes `text` to `path` as it is (for damaged or foreign files).
void writeRawFile(const std::filesystem::path& path, std::string_view text);
std::string readRawFile(const std::filesystem::path& path);

}  // namespace zanthe
