/*
 * Checks how rules are stored on disk and how the provider decides when to download, keep, clean
 * and drop them, with no server involved. The persister tests work on real files in a temporary
 * folder. The provider tests join that persister to fakes for the downloader, session, locations
 * and telemetry: a change of state or position, a refresh or a timer starts a download, and it
 * stays open until the test answers it. Executors run their work at once and time moves only by
 * hand, so results can be checked straight after each step. The two log sinks are shared by the
 * process, so tests that set them must take them away again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLRulesPersister.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/EndedProcess.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

using testing_rules::fenceIds;

// FakeSession hands out this key, and the persister tests store under it and then look for it in
// the file name.
constexpr const char* kApiKey = "k3y-0f-the-h0st";

// Stores a rule set as the identifiers of its fences, one rule per line; "garbage" does not decode.
class FenceListSerializer final : public QLPRuleSetSerializer {
 public:
  // Depot and gate become "depot\ngate\n". A fence without an identifier is written as an empty
  // line, and a rule without fences leaves no trace.
  std::expected<std::string, Error> encode(const QLRuleSet& set) const override {
    std::string text;
    for (const auto& rule : set.rules()) {
      for (const auto& f : rule->filter()->fences()) text += f->ID().value_or("") + "\n";
    }
    return text;
  }
  std::expected<std::shared_ptr<QLRuleSet>, Error> decode(const std::string& text) const override {
    // This text is what the persister appends to its own log line when a stored file cannot be
    // read.
    if (text.starts_with("garbage")) return std::unexpected(Error{"Decoding", 1, "not a rule set"});
    std::vector<std::string> ids;
    std::istringstream in(text);
    // getline gives nothing more after the final line break, so two written identifiers come back
    // as two and not as three.
    for (std::string id; std::getline(in, id);) ids.push_back(id);
    return ruleSetOf(ids);
  }
  static std::shared_ptr<QLRuleSet> ruleSetOf(const std::vector<std::string>& ids) {
    return testing_rules::fenceRuleSet(ids);
  }
};

TEST(QLRulesPersisterTest, SavesPrivatelyUnderADigestOfTheKeyAndReadsBack) {
  TemporaryDirectory dir;
  FenceListSerializer serializer;
  // The folder does not exist yet, so creating it, with the right permissions, is part of what is
  // tested.
  QLRulesPersister persister(dir.path() / "Rules", serializer);
  const auto credentials = QLCredentials::credentialsWithApiKey(kApiKey);
  EXPECT_FALSE(persister.hasRulesForCredentials(credentials));
  EXPECT_EQ(persister.loadRulesForCredentials(credentials), nullptr);

  ASSERT_TRUE(persister.saveRules(*FenceListSerializer::ruleSetOf({"depot", "gate"}), credentials));
  const auto file = persister.fileForCredentials(credentials);
  EXPECT_EQ(file.filename().string().find(kApiKey), std::string::npos);
  // That makes 6 + 64 + 5 = 75 characters. The key's own length plays no part in the sum.
  EXPECT_EQ(file.filename().string().size(), std::string("rules-").size() + 64 + 5);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask removes the file type bits and leaves the permissions: reading and writing for the
  // owner, nothing for others. The folder adds the owner's search bit, without which the file
  // could not be opened.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.path() / "Rules").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(persister.hasRulesForCredentials(credentials));
  EXPECT_EQ(fenceIds(persister.loadRulesForCredentials(credentials)),
            (std::vector<std::string>{"depot", "gate"}));
  // Another key has its own file.
  EXPECT_EQ(persister.loadRulesForCredentials(QLCredentials::credentialsWithApiKey("other")),
            nullptr);
  // Only the rules file is left in the directory (no temporary file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "Rules"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(QLRulesPersisterTest, OpeningTheFolderRemovesTheTemporariesOfEndedSaves) {
  TemporaryDirectory dir;
  FenceListSerializer serializer;
  const auto credentials = QLCredentials::credentialsWithApiKey(kApiKey);
  // A short-lived persister is asked for the file name alone. The folder is still empty at this
  // point, so opening it here has nothing to remove.
  const std::string target =
      QLRulesPersister(dir.path(), serializer).fileForCredentials(credentials).filename().string();
  const std::string ended = std::to_string(endedProcess());
  struct Case {
    std::string name;
    bool removed;
  };
  // A temporary goes if the process in its name has ended and stays if that process is running,
  // since its save may not be finished. The rules file itself and a file the persister did not
  // name must stay too.
  const Case cases[] = {
      {"." + target + ".tmp-" + ended + "-a1B2c3", true},
      {".0b7a3f1e-4c2d-4e8a-9f6b-1d2c3e4f5a6b.tmp", true},  // named before by a random id alone
      {"." + target + ".tmp-" + std::to_string(::getpid()) + "-a1B2c3", false},  // running
      {target, false},
      {".keep", false},
  };
  // Each stream is closed at the end of its statement, so all the files are in place before the
  // persister below is constructed; that construction alone does the clearing.
  for (const auto& c : cases) std::ofstream(dir.path() / c.name) << "rules";
  QLRulesPersister persister(dir.path(), serializer);
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), !c.removed) << c.name;
  }
}

TEST(QLRulesPersisterTest, AFileThatDoesNotDecodeGivesNothingAndLogs) {
  TemporaryDirectory dir;
  FenceListSerializer serializer;
  QLRulesPersister persister(dir.path(), serializer);
  const auto credentials = QLCredentials::credentialsWithApiKey(kApiKey);
  // Written past the persister but under the name it will look for, so the load finds a file and
  // fails on its content, not on its absence.
  std::ofstream(persister.fileForCredentials(credentials)) << "garbage";
  auto log = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(log);
  EXPECT_EQ(persister.loadRulesForCredentials(credentials), nullptr);
  // Taken away before the assertions: a failed ASSERT returns from the test at once and would
  // leave the log set for the tests that follow.
  QLLogMsg::setSharedLogMsg(nullptr);
  const auto lines = log->take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Stored rules not read: not a rule set");
}

// Holds every request open until the test calls answer(), oldest first. This lets a test look at
// the provider while a download is running.
class FakeDownloader final : public QLPRulesDownloader {
 public:
  using Completion = std::function<void(std::expected<QLRulesResponse, Error>)>;
  void downloadRules(const QLCredentials& credentials, std::optional<Location> location,
                     Completion completion) override {
    keys.push_back(credentials.apiKey);
    locations.push_back(location);
    pending.push_back(std::move(completion));
  }
  void answer(std::expected<QLRulesResponse, Error> reply) {
    // On failure this returns from answer() only. The test is marked as failed but goes on with
    // its next line.
    ASSERT_FALSE(pending.empty());
    // The completion leaves the list before it is called, because a provider with a refresh
    // waiting starts its next download from inside the call and adds to the same list.
    auto completion = std::move(pending.front());
    pending.erase(pending.begin());
    completion(std::move(reply));
  }
  // Keys and locations grow with each request and are not taken back, so their size is the total
  // asked for; pending shrinks with each answer.
  std::vector<std::string> keys;
  std::vector<std::optional<Location>> locations;
  std::vector<Completion> pending;
};

class FakeSession final : public QLPAuthenticationStateProvider {
 public:
  QLObservableProperty<std::int64_t>& authenticationState() override { return state; }
  // Credentials are there in every state, so whether a download starts depends on the state alone.
  std::optional<QLCredentials> credentials() const override {
    return QLCredentials::credentialsWithApiKey(kApiKey);
  }
  QLObservableProperty<std::int64_t> state{"authenticationState", 0};
};

class FakeLocations final : public QLPLocationSource {
 public:
  QLObservableProperty<std::optional<Location>>& location() override { return value; }
  void moveTo(double lat, double lon) {
    Location l;
    l.coordinate = {lat, lon};
    value.set(l);
  }
  QLObservableProperty<std::optional<Location>> value{"location"};
};

class RecordingTelemetry final : public QLPRulesDownloadTelemetry {
 public:
  void rulesDownloadRequestedBy(const std::string& reason) override { events.push_back(reason); }
  void rulesDownloadBegin() override { events.push_back("begin"); }
  void rulesDownloadEnd() override { events.push_back("end"); }
  std::vector<std::string> events;
};

// Each line is checked as it is written for the suffix, the install reference given to the
// provider and the wish to save to file; only its text is kept for the tests.
class SessionLines final : public QLSessionLogWriter {
 public:
  void write(const std::string& line, std::optional<std::int64_t>, const std::string& suffix,
             const std::string& installRef, bool saveToFile) override {
    EXPECT_EQ(suffix, "SDKLog");
    EXPECT_EQ(installRef, "install-ref");
    EXPECT_TRUE(saveToFile);
    lines.push_back(line);
  }
  std::vector<std::string> lines;
};

class QLZantheAPIRuleSetProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLLogMsg::setSharedLogMsg(log);
    QLSessionLogger::setWriter(sessionLines);
    QLSessionLogger::setSDKLoggingEnabled(true);
    schedule->setEnabled(true);
  }
  void TearDown() override {
    QLLogMsg::setSharedLogMsg(nullptr);
    QLSessionLogger::setWriter(nullptr);
    QLSessionLogger::setSDKLoggingEnabled(false);
  }
  // Leaves the session state as it is, so a test can create a provider before or after
  // authentication.
  std::shared_ptr<QLZantheAPIRuleSetProvider> makeProvider() {
    auto p = QLZantheAPIRuleSetProvider::create(downloader, session, persister, schedule, locations,
                                                telemetry, "install-ref");
    p->startObservingAuthenticationState();
    return p;
  }
  static QLRulesResponse reply(std::vector<std::string> ids) {
    return {FenceListSerializer::ruleSetOf(ids), nullptr};
  }
  // Empties the log as it reads, so each call reports only what came since the last, and lines
  // from other sources are lost with it.
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& l : log->take()) {
      if (l.function == "QLZantheAPIRuleSetProvider") texts.push_back(l.message);
    }
    return texts;
  }

  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<SessionLines> sessionLines = std::make_shared<SessionLines>();
  // The declaration order is the construction order: timers needs clock, schedule needs now,
  // timers and clock, and persister needs dir and serializer.
  ManualClock clock;
  ManualTimerService timers{clock};
  std::shared_ptr<ImmediateExecutor> now = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<QLTaskSchedule> schedule = QLTaskSchedule::create(now, now, timers, clock);
  TemporaryDirectory dir;
  FenceListSerializer serializer;
  QLRulesPersister persister{dir.path(), serializer};
  FakeDownloader downloader;
  FakeSession session;
  FakeLocations locations;
  RecordingTelemetry telemetry;
};

TEST_F(QLZantheAPIRuleSetProviderTest, DownloadsOnAuthenticationPersistsAndSurvivesARestart) {
  auto provider = makeProvider();
  EXPECT_TRUE(downloader.keys.empty());  // not authenticated
  session.state.set(2);
  ASSERT_EQ(downloader.pending.size(), 1u);
  EXPECT_EQ(downloader.keys[0], kApiKey);
  downloader.answer(reply({"depot", "gate"}));
  EXPECT_EQ(fenceIds(provider->currentRuleSet()), (std::vector<std::string>{"depot", "gate"}));
  EXPECT_TRUE(provider->lastRulesUpdateDate());
  EXPECT_NE(provider->effectiveValidArea().get(), nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{"2 new rules downloaded"});
  EXPECT_EQ(sessionLines->lines, std::vector<std::string>{"SDK_Ruleset_Begin"});

  // A new process: the persisted rules serve at once, before the download answers.
  provider.reset();
  session.state.set(0);
  session.state.set(2);  // nobody observes yet
  // The session is already authenticated when this provider begins to observe, so it has to act on
  // the present state and not only on changes.
  auto restarted = makeProvider();
  EXPECT_EQ(fenceIds(restarted->currentRuleSet()), (std::vector<std::string>{"depot", "gate"}));
  // The new download is still unanswered, which proves that the rules just seen came from the
  // file.
  EXPECT_EQ(downloader.pending.size(), 1u);

  // Losing authentication clears the rule set and the configuration.
  session.state.set(0);
  EXPECT_EQ(restarted->currentRuleSet(), nullptr);
  EXPECT_EQ(restarted->deviceConfiguration(), nullptr);
}

TEST_F(QLZantheAPIRuleSetProviderTest, BadAnswersKeepTheLastGoodSetAndRetryAfterFiveMinutes) {
  auto provider = makeProvider();
  session.state.set(2);
  downloader.answer(reply({"depot"}));
  log->take();

  struct Case {
    const char* name;
    std::expected<QLRulesResponse, Error> answer;
    const char* line;
  };
  // An answer that arrives without a rule set counts as a server error as well: it may not replace
  // the good set with null, and it gets the same retry.
  const Case cases[] = {
      {"error", std::unexpected(Error{"HTTP", 500, "Internal Server Error"}),
       "Server error: Internal Server Error"},
      {"no rule set", QLRulesResponse{nullptr, nullptr},
       "Server error: the answer holds no rule set"},
  };
  for (const auto& c : cases) {
    const auto good = provider->currentRuleSet();
    provider->refreshRuleSet();
    ASSERT_EQ(downloader.pending.size(), 1u) << c.name;
    downloader.answer(c.answer);
    EXPECT_EQ(provider->currentRuleSet(), good) << c.name;
    EXPECT_EQ(messages(), std::vector<std::string>{c.line}) << c.name;
    ASSERT_EQ(schedule->count(), 1u);
    EXPECT_EQ(schedule->nameOfTaskAtIndex(0), "Retry download rule");
    // One second short of the 300 that the retry waits. The next advance completes them and the
    // request is there at once.
    timers.advance(299);
    EXPECT_TRUE(downloader.pending.empty()) << c.name;
    timers.advance(1);
    ASSERT_EQ(downloader.pending.size(), 1u) << c.name;
    downloader.answer(reply({"depot", "yard"}));
    EXPECT_EQ(fenceIds(provider->currentRuleSet()), (std::vector<std::string>{"depot", "yard"}));
    log->take();
  }
}

TEST_F(QLZantheAPIRuleSetProviderTest, LeavingTheAreaDownloadsOnceAndTheOriginNever) {
  auto provider = makeProvider();
  session.state.set(2);
  downloader.answer(reply({"depot"}));
  telemetry.events.clear();
  sessionLines->lines.clear();

  // The origin lies outside the rules' area like the later points, yet it starts nothing: a
  // position of exactly 0, 0 is not acted on.
  locations.moveTo(0, 0);    // the origin
  locations.moveTo(50, 10);  // inside the area
  EXPECT_TRUE(downloader.pending.empty());
  // One degree of latitude, about 111 km, from the point that was inside.
  locations.moveTo(51, 10);  // outside
  locations.moveTo(52, 10);  // outside again while the first runs
  EXPECT_EQ(downloader.pending.size(), 1u);
  // The request carries the position that started it, 51, and the later move to 52 neither changes
  // it nor adds another.
  EXPECT_EQ(downloader.locations.back()->coordinate.latitude, 51);
  EXPECT_EQ(sessionLines->lines, std::vector<std::string>{"SDK_RuleDownload_Triggered,Paging"});
  EXPECT_EQ(telemetry.events, std::vector<std::string>{"paging"});
  downloader.answer(reply({"far"}));
  // The second move left no follow-up behind, unlike a refresh asked for during a download.
  EXPECT_FALSE(provider->isUpdating());
}

TEST_F(QLZantheAPIRuleSetProviderTest, ARefreshAskedDuringADownloadRunsOnceAfterIt) {
  auto provider = makeProvider();
  session.state.set(2);
  // The download started by authentication is still open, so both calls can only be noted, and
  // they are noted as one.
  provider->refreshRuleSet();
  provider->refreshRuleSet();
  EXPECT_TRUE(provider->isUpdatePending());
  EXPECT_EQ(downloader.pending.size(), 1u);
  downloader.answer(reply({"depot"}));
  EXPECT_FALSE(provider->isUpdatePending());
  // The waiting refresh started from inside answer(), so the list holds one request again, though
  // a new one.
  EXPECT_EQ(downloader.pending.size(), 1u);  // the pending one
  EXPECT_EQ(sessionLines->lines.back(), "SDK_RuleDownload_Triggered,RDI");
  downloader.answer(reply({"depot"}));
  EXPECT_TRUE(downloader.pending.empty());  // and no more after it
  // Two requests in all: one for the authentication and one for both refreshes together.
  EXPECT_EQ(downloader.keys.size(), 2u);
}

TEST_F(QLZantheAPIRuleSetProviderTest, CleaningRemovesInvalidRulesAndSaysSo) {
  auto provider = makeProvider();
  session.state.set(2);
  auto rules = reply({"depot"}).rulesSet->rules();
  // A filter around a null fence makes a rule the cleaning has to remove, next to a valid one that
  // must stay.
  rules.push_back(
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(nullptr), QLArray::Items{}));
  const QLRulesResponse answer{QLRuleSet::ruleSetWithRules(rules), nullptr};
  log->take();
  downloader.answer(answer);
  // Two rules went in and one is reported, so the count is taken after the cleaning.
  EXPECT_EQ(messages(), (std::vector<std::string>{"WARNING: Invalid data removed from RuleSet",
                                                  "1 new rules downloaded"}));
  EXPECT_EQ(provider->currentRuleSet()->rules().size(), 1u);
}

TEST_F(QLZantheAPIRuleSetProviderTest, ThePeriodicTaskDownloadsAgain) {
  auto provider = makeProvider();
  session.state.set(2);
  downloader.answer(reply({"depot"}));
  telemetry.events.clear();
  // Moves the clock by one whole period with nothing else happening, so the new request can only
  // come from the timer.
  timers.advance(QLZantheAPIRuleSetProvider::kDefaultUpdatePeriod);
  EXPECT_EQ(downloader.pending.size(), 1u);
  EXPECT_EQ(telemetry.events, std::vector<std::string>{"rdi"});
}

}  // namespace
}  // namespace zanthe
