// Runs the local test backend until stdin closes or a line is entered.
//   zanthe_local_backend [API_KEY [PAGE.json]]
// Prints the global URL; the global configuration record of API_KEY (default "local-key") points
// the product and event APIs at the same server. It serves the newer layer's endpoints only, so the
// SDK cannot authenticate against it (kHelp says so); hosts point at zanthe_sdk_backend.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "testing/LocalBackend.hpp"

namespace {

constexpr const char* kHelp =
    "usage: zanthe_local_backend [API_KEY [PAGE.json]]\n"
    "\n"
    "Serves on 127.0.0.1 and an ephemeral port, until a line is entered or stdin closes: the\n"
    "global configuration record of API_KEY (default \"local-key\"), the zone page PAGE.json,\n"
    "the event API and telemetry, and prints its global URL.\n"
    "\n"
    "It is the tests' backend of the product API only: it has no authentication and no rule set,\n"
    "so an SDK pointed at it never authenticates (the authentication answers \"Access Denied:\n"
    "Error 404\"). A host application points at zanthe_sdk_backend, which serves everything the\n"
    "SDK talks to.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  const std::string apiKey = argc > 1 ? argv[1] : "local-key";
  auto backend = zanthe::LocalBackend::start();
  if (!backend) {
    std::cerr << "The local backend cannot listen on 127.0.0.1.\n";
    return 1;
  }
  backend->serveGlobalConfig(apiKey, R"({"apiKey":")" + apiKey + R"(","zantheApiUrl":")" +
                                         backend->baseUrl() + R"(/","notificationUrl":")" +
                                         backend->baseUrl() + zanthe::LocalBackend::kEventPath +
                                         R"("})");
  if (argc > 2) {
    std::ifstream in(argv[2]);
    if (!in) {
      std::cerr << "Cannot read " << argv[2] << "\n";
      return 1;
    }
    std::stringstream page;
    page << in.rdbuf();
    backend->servePage(page.str());
  }
  std::cout << "global URL " << backend->globalUrl() << "\n" << std::flush;
  std::string line;
  std::getline(std::cin, line);
  backend->stop();
  std::cout << backend->received().size() << " requests received\n";
  return 0;
}
