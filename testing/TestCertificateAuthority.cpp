#include "testing/TestCertificateAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace zanthe {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

Cert makeCertificate(EVP_PKEY* key, const std::string& commonName, long serial, X509* issuer) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  return cert;
}

bool writeFile(const std::string& path, const std::function<bool(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  const bool ok = write(file);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

std::optional<TestCertificateAuthority> TestCertificateAuthority::create(
    const std::string& folder, const std::vector<std::string>& ipAddresses,
    const std::vector<std::string>& dnsNames, const std::string& name) {
  Key caKey(EVP_EC_gen("P-256"));
  Key serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) return std::nullopt;

  Cert ca = makeCertificate(caKey.get(), name + " test CA", 1, nullptr);
  if (!ca || !addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
    return std::nullopt;
  }

  std::string alternativeNames;
  for (const auto& ip : ipAddresses) {
    alternativeNames += (alternativeNames.empty() ? "IP:" : ",IP:") + ip;
  }
  for (const auto& dns : dnsNames) {
    alternativeNames += (alternativeNames.empty() ? "DNS:" : ",DNS:") + dns;
  }
  Cert server = makeCertificate(serverKey.get(), name + " server", 2, ca.get());
  if (!server || alternativeNames.empty() ||
      !addExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE") ||
      !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
      !addExtension(server.get(), ca.get(), NID_subject_alt_name, alternativeNames) ||
      X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
    return std::nullopt;
  }

  TestCertificateAuthority result{folder + "/" + name + "-ca.pem",
                                  folder + "/" + name + "-server.pem",
                                  folder + "/" + name + "-server-key.pem"};
  if (!writeFile(result.caPem, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; }) ||
      !writeFile(result.serverCertificatePem,
                 [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; }) ||
      !writeFile(result.serverKeyPem, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      })) {
    return std::nullopt;
  }
  return result;
}

}  // namespace zanthe
