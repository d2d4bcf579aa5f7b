/*
 * Pins down the rules of the telemetry service on manual queues and timers: which events it
 * accepts, how it batches them, and which answers remove a batch from its queue. Most tests
 * enqueue events, flush through flushAll or the flush queue, and then compare the queue counts
 * with what the fake uploader recorded. A batch stays queued until its answer settles its fate, so
 * a count of 1 after a flush means it was kept for the next one. The later tests cover the network
 * monitor, the bounded waiting flush and the path taken by an uncaught exception.
 */
#include "telemetry/Telemetry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/event_bus/EventBus.hpp"
#include "core/logging/CrashHandlers.hpp"
#include "telemetry/tests/TelemetryServiceFixture.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class TelemetryTest : public testing_support::TelemetryServiceFixture {};

TEST_F(TelemetryTest, DropsEventsWhileDisabledAndStillFlushesWhatIsQueuedAfterStop) {
  auto telemetry = make();
  telemetry->enqueueEvent(event());
  // A new service starts disabled, so the event is dropped on arrival and not held for later.
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);

  telemetry->setEnabled(true);
  const Event kept = event();
  telemetry->enqueueEvent(kept);
  telemetry->setEnabled(false);
  telemetry->enqueueEvent(event());
  // Disabling closes the intake but leaves the queue as it was: the kept event is the one counted
  // and the last one was dropped.
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 1);

  // Flushing works while the service is disabled, so events accepted earlier still go out.
  telemetry->flushAll();
  EXPECT_THAT(uploadedIds(), ElementsAre(kept.eventId()));
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, BlacklistedTypesAreDroppedByExactMatch) {
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event("log"));  // the default list is {"log"}
  telemetry->enqueueEvent(event("Log"));
  // Replaces the default list rather than adding to it, and applies from the next event on. "log"
  // therefore passes now and "sdkInit" does not.
  configure([](Configuration& c) { c.telemetryEventTypeBlacklist = {"sdkInit"}; });
  telemetry->enqueueEvent(event("sdkInit"));
  telemetry->enqueueEvent(event("log"));
  telemetry->flushAll();

  std::vector<std::string> types;
  for (const auto& e : uploader->events()) types.push_back(e.at("eventType"));
  // Of the four events, "log" fell to the default list and "sdkInit" to the new one. "Log" passed
  // because case counts.
  EXPECT_THAT(types, ElementsAre("Log", "log"));
}

TEST_F(TelemetryTest, AHighPriorityEventGoesAloneAndAtOnceLeavingTheNormalSettings) {
  configure([](Configuration& c) {
    c.telemetryBatchSize = 7;
    c.telemetryEndpoint = Url::parse("https://collector.example.org/v2").value();
  });
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event("crash", Event::Priority::high));
  // No flushAll is needed: a single high-priority event puts its own flush on the queue.
  flushQueue->runAll();

  ASSERT_EQ(uploader->envelopes().size(), 1u);
  EXPECT_EQ(uploader->envelopes()[0].at("events").size(), 1u);
  // The configuration already says 7 and another address, yet a high-priority event does not apply
  // them. The service still shows its defaults until a normal event is enqueued below.
  EXPECT_EQ(telemetry->normalPriorityCollator()->batchSize(), Collator<Event>::kDefaultBatchSize);
  EXPECT_EQ(telemetry->telemetryUrl(), ZantheSDKConstants::defaultTelemetryEndpoint());

  telemetry->enqueueEvent(event());
  EXPECT_EQ(telemetry->normalPriorityCollator()->batchSize(), 7);
  EXPECT_EQ(telemetry->telemetryUrl(), "https://collector.example.org/v2");
}

TEST_F(TelemetryTest, NormalEventsGoOutInOrderInBatchesOfAtMostTheConfiguredSize) {
  auto telemetry = makeEnabled();
  std::vector<std::string> pushed;
  for (int i = 0; i < 7; ++i) {
    const Event e = event();
    pushed.push_back(e.eventId());
    telemetry->enqueueEvent(e);
  }
  // The first run handles flushes caused by full batches and flushAll takes the remainder. With
  // seven events and a size of 3, no envelope may hold more than three, and the order across
  // envelopes must match the order of enqueueing.
  flushQueue->runAll();
  telemetry->flushAll();
  flushQueue->runAll();
  EXPECT_EQ(uploadedIds(), pushed);
  for (const auto& envelope : uploader->envelopes()) {
    EXPECT_LE(envelope.at("events").size(), 3u);
  }
}

// One answer and its effect: removed tells whether the batch has left its queue after a single
// flush with that answer.
struct OutcomeCase {
  const char* name;
  UploadOutcome outcome;
  bool removed;
};

class TelemetryOutcomeTest : public testing_support::TelemetryServiceFixture,
                             public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TelemetryOutcomeTest, TheAnswerDecidesWhetherTheBatchLeavesItsQueue) {
  const auto& c = GetParam();
  // Only the first upload gets this outcome. The second flush meets the default answer, which
  // accepts, so the queue ends up empty in every case.
  uploader->script({c.outcome});
  auto telemetry = makeEnabled();
  const Event first = event();
  telemetry->enqueueEvent(first);
  telemetry->flushAll();
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), c.removed ? 0 : 1);

  // A kept batch is the one the next flush sends.
  telemetry->flushAll();
  const auto ids = uploadedIds();
  EXPECT_EQ(ids.front(), first.eventId());
  // A removed batch was uploaded once. A kept one was uploaded twice with the same event, because
  // failed attempts are recorded as well.
  EXPECT_EQ(ids.size(), c.removed ? 1u : 2u);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

// A 2xx reply removes the batch only if it carries a status text; a plain 200 keeps it. 5xx, 408,
// 429 and no answer at all also keep it, while 400, 403 and 413 remove it because they count as
// final. The case name becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, TelemetryOutcomeTest,
    ::testing::Values(
        OutcomeCase{"okWithStatus", UploadOutcome::ok("any text"), true},
        OutcomeCase{"createdWithStatus", {UploadOutcome::Kind::reply, {201, ""}}, true},
        OutcomeCase{"okWithoutStatus", UploadOutcome::status(200), false},
        OutcomeCase{"serverError", UploadOutcome::status(503), false},
        OutcomeCase{"serverErrorWithStatus", {UploadOutcome::Kind::reply, {500, "down"}}, false},
        OutcomeCase{"requestTimeout", UploadOutcome::status(408), false},
        OutcomeCase{"tooManyRequests", UploadOutcome::status(429), false},
        OutcomeCase{"noAnswer", UploadOutcome::transportFailure(), false},
        OutcomeCase{"badRequest", UploadOutcome::status(400), true},
        OutcomeCase{"forbidden", UploadOutcome::status(403), true},
        OutcomeCase{"tooLarge", UploadOutcome::status(413), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TelemetryTest, ABatchAnsweredWithoutStatusThreeFlushesInARowIsDroppedWithALogLine) {
  LogCapture capture;
  // Set as the default rather than scripted, so that every flush in this test gets a 200 without a
  // status text.
  uploader->setDefault(UploadOutcome::status(200));
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->flushAll();
  telemetry->flushAll();
  // Two such replies still keep the batch. The third one drops it, which gives three envelopes for
  // a single event.
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 1);
  telemetry->flushAll();
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
  EXPECT_EQ(uploader->envelopes().size(), 3u);
  EXPECT_THAT(capture.messages("Telemetry"),
              Contains(HasSubstr("answered without \"status\" 3 times in a row")));
}

TEST_F(TelemetryTest, AnAnswerInBetweenRestartsTheCountOfRepliesWithoutStatus) {
  // The 503 in the middle resets the count, so it runs 1, 2, 0, 1, 2 and the batch survives all
  // five flushes. Without the reset the fourth flush would be the third reply of its kind and drop
  // the event.
  uploader->script({UploadOutcome::status(200), UploadOutcome::status(200),
                    UploadOutcome::status(503), UploadOutcome::status(200),
                    UploadOutcome::status(200)});
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  for (int i = 0; i < 5; ++i) telemetry->flushAll();
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 1);
  telemetry->flushAll();  // the default: 200 with "status"
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, ABatchRefusedForGoodIsDroppedWithALogLine) {
  LogCapture capture;
  // A single 400 is enough to give the batch up, with no count of repeated replies as for a
  // missing status.
  uploader->script({UploadOutcome::status(400)});
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->flushAll();
  EXPECT_THAT(capture.messages("Telemetry"), Contains(HasSubstr("refused with status 400")));
}

TEST_F(TelemetryTest, AnEventThatCannotBeWrittenIsDroppedAndTheRestOfTheBatchGoesOut) {
  LogCapture capture;
  auto telemetry = makeEnabled();
  const Event before = event("before");
  const Event bad =
      event("bad", Event::Priority::normal, CustomPayload{{{"speed", PayloadValue{std::nan("")}}}});
  const Event after = event("after");
  telemetry->enqueueEvent(before);
  telemetry->enqueueEvent(bad);
  telemetry->enqueueEvent(after);
  // Three events fill a batch of size 3, so running the queue sends them without flushAll. The bad
  // one is taken out of the batch, and the other two share the single envelope that goes out.
  flushQueue->runAll();

  EXPECT_THAT(uploadedIds(), ElementsAre(before.eventId(), after.eventId()));
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
  EXPECT_THAT(capture.messages("Telemetry"),
              Contains(HasSubstr("Dropping telemetry event \"bad\" " + bad.eventId())));

  // A batch of nothing but such events leaves the queue without an upload.
  telemetry->enqueueEvent(bad);
  telemetry->flushAll();
  // Still the one envelope from before: with nothing left to write no upload is made, yet the
  // queue is emptied.
  EXPECT_EQ(uploader->envelopes().size(), 1u);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, WithoutAnUploaderBatchesWait) {
  // Has to happen before makeEnabled, which passes this pointer on to the service.
  uploader = nullptr;
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->flushAll();
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 1);

  auto late = std::make_shared<FakeTelemetryUploader>();
  // Setting an uploader does not by itself have to send anything. The waiting batch goes out with
  // the flush that follows.
  telemetry->setUploader(late);
  telemetry->flushAll();
  EXPECT_EQ(late->envelopes().size(), 1u);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, ClearAllDataDropsBothQueuesUnsent) {
  // Failing uploads keep the high-priority event queued after its flush has run, so both queues
  // hold something when they are cleared.
  uploader->setDefault(UploadOutcome::transportFailure());
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->enqueueEvent(event("crash", Event::Priority::high));
  flushQueue->runAll();
  telemetry->clearAllData();
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
  EXPECT_EQ(telemetry->highPriorityCollator()->count(), 0);

  uploader->setDefault(UploadOutcome::ok());
  const Event later = event();
  telemetry->enqueueEvent(later);
  telemetry->flushAll();
  // Checks the last id, because the failed attempt from before the clearing is also in the list. A
  // new event still goes through, so clearing does not stop the service.
  EXPECT_EQ(uploadedIds().back(), later.eventId());
}

TEST_F(TelemetryTest, EnvelopesCarryAContextBuiltAtFlushTime) {
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->flushAll();
  // The fakes change between two flushes of the same service. The first envelope must show the old
  // state and the second the new one, which a context stored at creation could not do.
  fakes.network->setInterfaces(std::vector<std::string>{"wlan0"});
  fakes.network->setNetwork("wlan0", CurrentNetworkInfo{"Office"});
  fakes.context->setApplicationId("app-1");
  telemetry->enqueueEvent(event());
  telemetry->flushAll();

  const auto envelopes = uploader->envelopes();
  ASSERT_EQ(envelopes.size(), 2u);
  const auto& first = envelopes[0].at("context");
  const auto& second = envelopes[1].at("context");
  EXPECT_EQ(json::encodeText(first.at("network")), "{}");
  EXPECT_FALSE(first.at("quillon").contains("applicationId"));
  EXPECT_EQ(json::encodeText(second.at("network")), R"({"wifi":{"ssid":"Office"}})");
  EXPECT_EQ(second.at("quillon").at("applicationId"), "app-1");
  EXPECT_EQ(json::encodeText(second.at("device")),
            R"({"id":"6B29FC40-CA47-4E5D-B6A4-0A6E2D1F9B01","model":"Model9,1",)"
            R"("manufacturer":"apple","name":"Test Phone"})");
  EXPECT_EQ(json::encodeText(second.at("os")), R"({"name":"TestOS","version":"17.2"})");
  EXPECT_EQ(second.at("product").at("bundleId"), "com.example.host");
}

TEST_F(TelemetryTest, TheMonitorFollowsTheHostOfTheConfiguredUrl) {
  auto telemetry = makeEnabled();
  // The first monitor is made and started with the service, before any event, and watches the
  // default host.
  ASSERT_EQ(network->hosts().size(), 1u);
  EXPECT_EQ(network->hosts()[0], ZantheSDKConstants::defaultTelemetryEndpointHostName());
  EXPECT_TRUE(network->isStarted(0));

  // monitorsAfter counts every monitor made so far, not those still running. The comparison is on
  // the text of the address: "/v2" on the same host makes a third monitor, while repeating an
  // address or giving one without a host makes none.
  const struct {
    const char* url;
    std::size_t monitorsAfter;
    const char* watchedHost;
  } steps[] = {
      {"https://collector.example.org/", 2, "collector.example.org"},
      {"https://collector.example.org/", 2, "collector.example.org"},    // unchanged text
      {"https://collector.example.org/v2", 3, "collector.example.org"},  // same host, new text
      {"collector", 3, "collector.example.org"},                         // no host: kept
  };
  for (const auto& step : steps) {
    configure([&](Configuration& c) { c.telemetryEndpoint = Url::parse(step.url).value(); });
    // The new address takes effect when a normal event is enqueued, so each step needs one.
    telemetry->enqueueEvent(event());
    const auto hosts = network->hosts();
    ASSERT_EQ(hosts.size(), step.monitorsAfter) << step.url;
    EXPECT_EQ(hosts.back(), step.watchedHost) << step.url;
    EXPECT_TRUE(network->isStarted(hosts.size() - 1)) << step.url;
  }
  // Each monitor but the last has been replaced and must have been let go. Writing i + 1 < size
  // leaves out the current one and avoids subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < network->hosts().size(); ++i) {
    EXPECT_TRUE(network->isReleased(i));
  }
}

TEST_F(TelemetryTest, TheNetworkComingBackFlushesBothQueues) {
  LogCapture capture;
  uploader->setDefault(UploadOutcome::transportFailure());
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->enqueueEvent(event("crash", Event::Priority::high));
  // The high-priority event is tried here and kept after the failure. The normal one alone does
  // not fill a batch of 3 and simply waits.
  flushQueue->runAll();
  ASSERT_EQ(telemetry->normalPriorityCollator()->count(), 1);
  ASSERT_EQ(telemetry->highPriorityCollator()->count(), 1);

  uploader->setDefault(UploadOutcome::ok());
  // The connection starts as wifi, so it has to be lost first for its return to count as a change.
  // The queues are empty right afterwards although the flush queue is not run again.
  network->setConnection(ReachabilityConnection::none);
  network->setConnection(ReachabilityConnection::wifi);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
  EXPECT_EQ(telemetry->highPriorityCollator()->count(), 0);
  EXPECT_THAT(capture.messages("Telemetry"),
              ::testing::IsSupersetOf({"Network unavailable", "Network now available, flushing"}));
}

TEST_F(TelemetryTest, AMonitorThatCannotStartIsLoggedOnce) {
  LogCapture capture;
  // Set before make, because the service starts its monitor while it is being created.
  network->setStartFails(true);
  auto telemetry = make();
  EXPECT_THAT(capture.messages("Telemetry"), ElementsAre("Unable to start network monitor"));
}

TEST_F(TelemetryTest, FlushAllWaitingReturnsOnceTheUploadsAreAnswered) {
  auto telemetry = makeEnabled();
  for (int i = 0; i < 7; ++i) telemetry->enqueueEvent(event());  // no flush queue run
  // Flushes caused by full batches are still waiting in the flush queue, so this call has to send
  // all seven events itself. The 60 s is an upper bound and not a delay.
  telemetry->flushAllWaiting(60.0);
  EXPECT_EQ(uploader->events().size(), 7u);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, FlushAllWaitingGivesUpAtItsBoundWhenNoAnswerComes) {
  uploader->setDefault(UploadOutcome::hold());
  auto telemetry = makeEnabled();
  telemetry->enqueueEvent(event());
  telemetry->flushAllWaiting(0.05);  // would never return if it waited for the answer
  EXPECT_TRUE(uploader->waitForEnvelopes(1, 60.0));
  // The upload has started but has no answer, so its batch is still counted as queued.
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 1);
  // One upload was being held. Its answer is handled inline during this call, so the batch is gone
  // on the next line.
  EXPECT_EQ(uploader->releaseHeld(), 1u);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

TEST_F(TelemetryTest, TheUncaughtExceptionPathStartsTheUploadAndDoesNotWaitForItsAnswer) {
  uploader->setDefault(UploadOutcome::hold());
  auto telemetry = makeEnabled();
  const Event queued = event();
  telemetry->enqueueEvent(queued);
  // Remembered so that the shared bus can be put back. The restore comes before the checks, as a
  // failing ASSERT returns at once and would leave this service installed for later tests.
  const auto previous = EventBus::shared();
  Telemetry::installAsEventBus(telemetry);
  // Returns after at most its 2 s although the upload is never answered.
  CrashHandlers::reportUncaughtException(std::make_exception_ptr(std::runtime_error("boom")));
  EventBus::setShared(previous);

  ASSERT_TRUE(uploader->waitForEnvelopes(1, 60.0));
  // The event that was already queued must be in the first upload, so reporting the exception also
  // flushes earlier events.
  EXPECT_EQ(uploadedIds().front(), queued.eventId());
  // Settles the upload that is still held before the service goes away.
  uploader->releaseHeld();
}

}  // namespace
}  // namespace zanthe
