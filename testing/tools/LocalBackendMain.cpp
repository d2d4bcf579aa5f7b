// Runs the local test backend until stdin closes or a line is entered.
//   zanthe_local_backend [API_KEY [PAGE.json]]
// Prints the global URL; the global configuration record of API_KEY (default "local-key") points
// the product and event APIs at the same server.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "testing/LocalBackend.hpp"

int main(int argc, char** argv) {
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
