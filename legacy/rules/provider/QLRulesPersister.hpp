// QLRulesPersister: keeps the last rule set of each set of credentials between runs, one file per
// API key in a directory of the framework's data. The file is written whole and atomically
// (a private temporary file ".<file>.tmp-<pid>-XXXXXX" renamed over the old one), readable by
// the owner only (0600) in a 0700 directory. Opening the directory removes the temporary files
// that saves of ended processes left behind. Its name is derived from a digest of the API key, never the key itself.
//
//   QLRulesPersister persister(QLRulesPersister::defaultDirectory().value(), serializer);
//   persister.saveRules(*ruleSet, credentials);
//   auto restored = persister.loadRulesForCredentials(credentials);  // nullptr when none
//
// The rule-set text is the serializer's: the object-graph notation in the engine. A file that does
// not decode is reported as nothing (and logged); it is left in place until the next save.
// Thread-safe: a mutex serialises the file operations of one persister.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "legacy/infrastructure/transport/QLCredentials.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "platform/Error.hpp"

namespace zanthe {

// Turns a rule set into stored text and back.
class QLPRuleSetSerializer {
 public:
  virtual ~QLPRuleSetSerializer() = default;
  virtual std::expected<std::string, Error> encode(const QLRuleSet& ruleSet) const = 0;
  virtual std::expected<std::shared_ptr<QLRuleSet>, Error> decode(
      const std::string& text) const = 0;
};

class QLPRulesPersister {
 public:
  virtual ~QLPRulesPersister() = default;
  virtual bool saveRules(const QLRuleSet& ruleSet, const QLCredentials& credentials) = 0;
  virtual std::shared_ptr<QLRuleSet> loadRulesForCredentials(const QLCredentials& credentials) = 0;
  virtual bool hasRulesForCredentials(const QLCredentials& credentials) = 0;
};

class QLRulesPersister final : public QLPRulesPersister {
 public:
  static constexpr const char* kFilePrefix = "rules-";
  static constexpr const char* kFileExtension = ".json";
  static constexpr const char* kDirectoryName = "Rules";

  // `serializer` must outlive the persister. The directory is created on the first save.
  QLRulesPersister(std::filesystem::path directory, const QLPRuleSetSerializer& serializer);

  // <data home>/QLZantheSDK/Rules, nothing when the user's data home is unknown.
  static std::optional<std::filesystem::path> defaultDirectory();
  // The file of the credentials' rules: a digest of the API key, in hexadecimal.
  std::filesystem::path fileForCredentials(const QLCredentials& credentials) const;

  bool saveRules(const QLRuleSet& ruleSet, const QLCredentials& credentials) override;
  std::shared_ptr<QLRuleSet> loadRulesForCredentials(const QLCredentials& credentials) override;
  bool hasRulesForCredentials(const QLCredentials& credentials) override;

 private:
  const std::filesystem::path directory_;
  const QLPRuleSetSerializer& serializer_;
  std::mutex mutex_;  // serialises the file operations
};

}  // namespace zanthe
