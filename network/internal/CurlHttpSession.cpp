#include "network/internal/CurlHttpSession.hpp"

#include <curl/curl.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace zanthe::internal {

namespace {

// curl_global_init is not thread-safe; run it once before the first handle.
void initialiseCurlOnce() {
  static const bool initialised = [] {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }();
  (void)initialised;
}

Error sessionError(int code, std::string text) {
  return Error{HttpSession::kErrorDomain, code, std::move(text)};
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpRequest request;
  std::function<void(HttpExchange)> completion;
  HttpResponse response;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new status line (after a 1xx, or the final one): only the last answer's fields count.
    transfer->response.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->response.headers.emplace_back(trimmed(line.substr(0, colon)),
                                            trimmed(line.substr(colon + 1)));
  }
  return size * count;
}

// Sets up `transfer->easy`; a refusal error when the request may not go out.
std::optional<Error> configure(Transfer& transfer, const HttpSessionSettings& settings) {
  const HttpRequest& request = transfer.request;
  const std::string& scheme = request.url.scheme();
  if (scheme != "http" && scheme != "https") {
    return sessionError(HttpSession::kUnsupportedScheme,
                        "Only http and https requests are supported.");
  }
  if (scheme == "http" && !request.url.isLoopbackHost()) {
    return sessionError(HttpSession::kRefusedPlainHttp,
                        "Plain http is refused for a host that is not a loopback host.");
  }
  CURL* easy = curl_easy_init();
  if (!easy) return sessionError(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
  transfer.easy = easy;
  const std::string url = request.url.toString();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.caFile) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile->c_str());
  if (!settings.reuseConnections) {
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  const double timeout = request.timeoutSeconds;
  if (std::isfinite(timeout) && timeout > 0) {
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(timeout * 1000.0)));
  }
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);

  if (request.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  }
  // Without this, curl waits for a "100 Continue" before sending a larger body.
  transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
  for (const auto& [name, value] : request.headers) {
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
  return std::nullopt;
}

HttpExchange finished(Transfer& transfer, CURLcode code) {
  HttpExchange exchange;
  if (code != CURLE_OK) {
    std::string text = curl_easy_strerror(code);
    if (transfer.errorText[0] != '\0') text += std::string(": ") + transfer.errorText;
    exchange.error = sessionError(static_cast<int>(code), std::move(text));
    return exchange;
  }
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.statusCode = static_cast<int>(status);
  exchange.response = std::move(transfer.response);
  exchange.body = std::move(transfer.body);
  return exchange;
}

}  // namespace

CurlHttpSession::CurlHttpSession(HttpSessionSettings settings) : core_(std::make_shared<Core>()) {
  initialiseCurlOnce();
  core_->settings = std::move(settings);
  core_->multi = curl_multi_init();
  thread_ = std::thread([core = core_] { run(core); });
}

CurlHttpSession::~CurlHttpSession() {
  {
    // The network thread cleans the multi handle up (closing its wake-up socket) only under this
    // mutex, so the wake-up can never write to a socket that is being closed or reused.
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
    curl_multi_wakeup(static_cast<CURLM*>(core_->multi));
  }
  // When the last owner was a completion on the network thread, the loop ends by itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void CurlHttpSession::dataTask(HttpRequest request, std::function<void(HttpExchange)> completion) {
  std::lock_guard lock(core_->mutex);
  core_->pending.push_back(Pending{std::move(request), std::move(completion)});
  curl_multi_wakeup(static_cast<CURLM*>(core_->multi));
}

void CurlHttpSession::run(const std::shared_ptr<Core>& core) {
  auto* multi = static_cast<CURLM*>(core->multi);
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  const auto complete = [](Transfer& transfer, HttpExchange exchange) {
    auto completion = std::move(transfer.completion);
    completion(std::move(exchange));
  };
  while (true) {
    std::deque<Pending> arrived;
    {
      std::lock_guard lock(core->mutex);
      arrived.swap(core->pending);
    }
    const bool stopping = core->stopping;
    for (auto& pending : arrived) {
      auto transfer = std::make_unique<Transfer>();
      transfer->request = std::move(pending.request);
      transfer->completion = std::move(pending.completion);
      if (stopping) {
        complete(*transfer, {.error = sessionError(kCancelled, "The session was closed.")});
        continue;
      }
      if (auto refusal = configure(*transfer, core->settings)) {
        complete(*transfer, {.error = std::move(*refusal)});
        continue;
      }
      if (const CURLMcode added = curl_multi_add_handle(multi, transfer->easy); added != CURLM_OK) {
        complete(*transfer, {.error = sessionError(CURLE_FAILED_INIT, curl_multi_strerror(added))});
        continue;
      }
      running.emplace(transfer->easy, std::move(transfer));
    }
    if (stopping) break;

    int active = 0;
    curl_multi_perform(multi, &active);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, easy);
      auto node = running.extract(easy);
      if (node.empty()) continue;
      Transfer& transfer = *node.mapped();
      complete(transfer, finished(transfer, code));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& [easy, transfer] : running) {
    curl_multi_remove_handle(multi, easy);
    complete(*transfer, {.error = sessionError(kCancelled, "The session was closed.")});
  }
  running.clear();
  std::deque<Pending> late;
  {
    std::lock_guard lock(core->mutex);
    late.swap(core->pending);
  }
  for (auto& pending : late) {
    pending.completion({.error = sessionError(kCancelled, "The session was closed.")});
  }
  std::lock_guard lock(core->mutex);
  curl_multi_cleanup(multi);
}

}  // namespace zanthe::internal
