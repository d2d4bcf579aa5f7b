#include "testing/StorageFixtures.hpp"

#include <fstream>
#include <sstream>

#include "platform/CachesDirectory.hpp"

namespace zanthe {

TemporaryCachesDirectory::TemporaryCachesDirectory() {
  CachesDirectory::setOverride(dir_.path());
}

TemporaryCachesDirectory::~TemporaryCachesDirectory() {
  CachesDirectory::setOverride(std::nullopt);
}

json::Value StoredRecord::encode() const {
  json::KeyedEncoder out;
  out.encode("name", name).encode("count", count).encode("ratio", ratio);
  return std::move(out).value();
}

StoredRecord StoredRecord::decode(const json::Decoder& decoder) {
  auto c = decoder.keyed();
  return StoredRecord{c.decode<std::string>("name"), c.decode<int>("count"),
                      c.decode<double>("ratio")};
}

void writeRawFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readRawFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zanthe
