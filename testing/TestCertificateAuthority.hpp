// TestCertificateAuthority: a certificate authority made at test time, and a server certificate
// it signs, written as PEM files into a folder, so TLS tests prove that verification holds.
//
//   auto ca = TestCertificateAuthority::create(dir.path(), {"127.0.0.1"});
//   LocalBackend::start(ca->serverFiles());  session settings .caFile = ca->caPem;
//
// The server certificate names the given IP addresses (and DNS names) as subject alternative
// names and nothing else, so a request to any other host name fails verification. Keys: P-256.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testing/LocalBackend.hpp"

namespace zanthe {

struct TestCertificateAuthority {
  std::string caPem;
  std::string serverCertificatePem;
  std::string serverKeyPem;

  LocalBackend::TlsFiles serverFiles() const { return {serverCertificatePem, serverKeyPem}; }

  // Nothing when OpenSSL fails. Files are named after `name` inside `folder`.
  static std::optional<TestCertificateAuthority> create(
      const std::string& folder, const std::vector<std::string>& ipAddresses,
      const std::vector<std::string>& dnsNames = {}, const std::string& name = "test");
};

}  // namespace zanthe
