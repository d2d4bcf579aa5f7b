// QLCredentials: what a session authenticates with — the host's API key. The key is a secret:
// it is kept in the secret store and never written to a log line.
//
//   auto credentials = QLCredentials::credentialsWithApiKey(key);
//   sessionManager->authenticateWithCredentials(credentials);
#pragma once

#include <string>
#include <utility>

namespace zanthe {

struct QLCredentials {
  std::string apiKey;

  static QLCredentials credentialsWithApiKey(std::string apiKey) { return {std::move(apiKey)}; }
};

}  // namespace zanthe
