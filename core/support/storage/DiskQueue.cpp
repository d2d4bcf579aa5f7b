/*
 * Converts between element numbers and file names, and turns a plain directory listing into queue
 * order. Listing and warning both judge a name through sequenceOf and inRange, so a file is left
 * out of the queue by the same test that reports it. No queue state is kept here; DiskQueue calls
 * these functions while holding its mutex.
 */
#include "core/support/storage/DiskQueue.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "core/scheduling/DispatchInterval.hpp"
#include "core/logging/LogFactory.hpp"

namespace zanthe::internal {

std::optional<std::int64_t> DiskQueueFiles::sequenceOf(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  if (!name.ends_with(kFileExtension)) return std::nullopt;
  const std::string_view stem(name.data(), name.size() - kFileExtension.size());
  std::int64_t value = 0;
  // The whole stem must be consumed: "12.json" gives 12, "12a.json" nothing. A minus sign is
  // accepted, so "-5.json" gives -5, which inRange then rejects.
  const auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), value);
  if (ec != std::errc() || end != stem.data() + stem.size() || stem.empty()) return std::nullopt;
  return value;
}

std::vector<std::filesystem::path> DiskQueueFiles::list(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files = DiskUtil::listSubPaths(directory);
  std::erase_if(files, [](const auto& file) {
    const auto sequence = sequenceOf(file);
    return sequence && !inRange(*sequence);
  });
  // Stable because two names can bear one number: "01.json" and "1.json" keep the text order in
  // which listSubPaths returned them.
  std::ranges::stable_sort(files, [](const auto& a, const auto& b) {
    const auto sa = sequenceOf(a);
    const auto sb = sequenceOf(b);
    if (sa && sb) return *sa < *sb;
    if (sa || sb) return sa.has_value();  // numbered elements first
    return a.filename().string() < b.filename().string();
  });
  return files;
}

std::int64_t DiskQueueFiles::microseconds(Date now) {
  return std::clamp<std::int64_t>(customCastToInt(now.secondsSinceReferenceDate * 1'000'000.0), 0,
                                  kMaximumSequence);
}

namespace {

Logger& storageLogger() {
  static const std::shared_ptr<Logger> logger =
      LogFactory::create(std::string(DiskUtil::kLogScope));
  return *logger;
}

}  // namespace

void DiskQueueFiles::warnOfNoNumberLeft(const std::filesystem::path& directory) {
  storageLogger().warn("Unable to append to " + DiskUtil::fileUrlString(directory) +
                       ": an element already bears the largest number");
}

void DiskQueueFiles::warnOfOutOfRangeNames(const std::filesystem::path& directory) {
  // Walks the raw listing, since list has already dropped the names sought here.
  for (const auto& file : DiskUtil::listSubPaths(directory)) {
    const auto sequence = sequenceOf(file);
    if (sequence && !inRange(*sequence)) {
      storageLogger().warn("Ignoring " + DiskUtil::fileUrlString(file) +
                           ": its number is outside the range the queue names elements by");
    }
  }
}

std::string DiskQueueFiles::fileName(std::int64_t sequence) {
  return std::to_string(sequence) + std::string(kFileExtension);
}

}  // namespace zanthe::internal
