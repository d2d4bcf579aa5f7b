// The notation reader as the transport and the rules persister use it: over the transport's and
// the rule model's classes, with native class names only or (ZANTHE_FUZZ_CLASS_MAPS) with the
// embedded class maps that read a peer's names.
//
// Properties: any input reads into a graph or fails with a notation error; a graph that reads
// writes again unless it nests too deep for the writer (its walk may nest what references kept
// flat); what is written reads back and writes to the same text. Graphs are not unlinked by hand:
// the leak checker finds a cycle the reader leaves behind.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"

namespace {

using namespace zanthe;

#ifdef ZANTHE_FUZZ_CLASS_MAPS
using Configuration = QLZantheJSONKorvaneConfiguration;
#else
using Configuration = QLKorvaneStringConfiguration;
#endif

Configuration& configuration() {
  static Configuration instance(QLTransportRulesDownloader::typeRegistry());
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto graph = configuration().objectForNotationString(text);
  if (!graph) {
    fuzz::check(graph.error().domain == kQLNotationErrorDomain, "a read fails with a notation error");
    return 0;
  }
  auto written = configuration().notationStringForObject(*graph);
  if (!written) {
    fuzz::check(written.error().code == int(QLNotationErrorCode::tooDeep),
                "what was read writes again or is too deep");
    return 0;
  }
  auto again = configuration().objectForNotationString(*written);
  fuzz::check(again.has_value(), "what is written reads back");
  auto rewritten = configuration().notationStringForObject(*again);
  fuzz::check(rewritten.has_value() && *rewritten == *written, "what reads back writes the same");
  return 0;
}
