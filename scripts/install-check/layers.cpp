// Uses a little of several layers, so that their headers, libraries and link order all have to
// come out of the installed package. Exits 0 when every answer is the known one.
#include <iostream>
#include <string>

#include "core/keychain/HMAC.hpp"
#include "geometry/GeoPoint.hpp"
#include "platform/Url.hpp"
#include "platform/Uuid.hpp"

int main() {
  using namespace zanthe;
  const std::string digest = HMAC::hash("abc", HMACAlgo::SHA1);
  const auto url = Url::parse("https://example.test/zones");
  const std::string page = url ? url->appendingPathSegment("a/b").toString() : "";
  const auto uuid = Uuid::fromString(Uuid::random().toString());
  const double metres = GeoPoint(0, 0).distanceTo(GeoPoint(0, 1));
  const bool ok = digest == "a9993e364706816aba3e25717850c26c9cd0d89d" &&
                  page == "https://example.test/zones/a%2Fb" && uuid.has_value() &&
                  metres > 111000 && metres < 111400;
  std::cout << (ok ? "installed QLZantheSDK works" : "installed QLZantheSDK gave wrong answers")
            << "\n";
  return ok ? 0 : 1;
}
