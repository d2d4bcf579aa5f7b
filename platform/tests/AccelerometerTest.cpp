/*
 * Checks the accelerometer against a temporary directory laid out like the Linux IIO tree, and the
 * location authorization's status names and default. The fixture writes raw axis values and a
 * scale, and each accelerometer test creates its reader on that directory. Time moves only when a
 * test advances the manual timers. The callback then appends to a shared list of samples, which
 * the test inspects after the advance.
 */
#include "platform/Accelerometer.hpp"

#include <filesystem>
#include <fstream>
#include <locale>
#include <vector>

#include <gtest/gtest.h>

#include "platform/LocationAuthorization.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

void write(const std::filesystem::path& file, const char* text) {
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // next read. Opening also truncates, which lets a test replace a value.
  std::ofstream(file) << text;
}

// One callback's arguments, kept as they came so that tests can check that an error arrives
// without data.
struct Sample {
  std::optional<AccelerometerData> data;
  std::optional<Error> error;
};

class IioAccelerometerTest : public ::testing::Test {
 protected:
  IioAccelerometerTest() {
    device = dir.path() / "iio:device0";
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(dir.path() / "iio:device1");  // no accelerometer axes
    write(device / "in_accel_x_raw", "0\n");
    write(device / "in_accel_y_raw", "-1000\n");
    write(device / "in_accel_z_raw", "2000\n");
    // Raw value times scale is in m/s², while the samples are expected in units of standard
    // gravity: -1000 * 0.00980665 = -9.80665 m/s², which is -1.0 for y, and 2000 gives 2.0 for z.
    write(device / "in_accel_scale", "0.00980665\n");
  }
  void start(Accelerometer& accel) {
    accel.startAccelerometerUpdates(queue, [this](const auto& data, const auto& error) {
      samples.push_back({data, error});
    });
  }

  TemporaryDirectory dir;
  std::filesystem::path device;
  ManualTimerService timers;
  std::shared_ptr<ImmediateExecutor> queue = std::make_shared<ImmediateExecutor>();
  std::vector<Sample> samples;
};

TEST_F(IioAccelerometerTest, ReadsScaledSamplesEachInterval) {
  auto accel = Accelerometer::create(dir.path().string(), timers, timers.clock());
  ASSERT_TRUE(accel->isAccelerometerAvailable());
  accel->setAccelerometerUpdateInterval(0.1);
  start(*accel);
  EXPECT_TRUE(accel->isAccelerometerActive());
  // With an interval of 0.1, ticks fall at 0.1 and 0.2 within these 0.25 seconds, hence two
  // samples.
  timers.advance(0.25);
  ASSERT_EQ(samples.size(), 2u);
  ASSERT_TRUE(samples[0].data);
  EXPECT_NEAR(samples[0].data->acceleration.x, 0.0, 1e-9);
  EXPECT_NEAR(samples[0].data->acceleration.y, -1.0, 1e-9);
  EXPECT_NEAR(samples[0].data->acceleration.z, 2.0, 1e-9);
  EXPECT_NEAR(samples[1].data->timestamp - samples[0].data->timestamp, 0.1, 1e-9);

  accel->stopAccelerometerUpdates();
  EXPECT_FALSE(accel->isAccelerometerActive());
  // Ten more intervals pass here, so a timer left running after the stop would add samples.
  timers.advance(1);
  EXPECT_EQ(samples.size(), 2u);
}

// A host that switched the process to a locale with a decimal comma.
struct DecimalComma final : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(IioAccelerometerTest, ReadsTheScaleWhateverTheProcessLocale) {
  // The new locale takes ownership of the facet. A stream that parsed with this locale would stop
  // at the point in "0.00980665" and read a scale of 0, making z 0 instead of 2.
  const std::locale previous = std::locale::global(std::locale(std::locale(), new DecimalComma));
  auto accel = Accelerometer::create(dir.path().string(), timers, timers.clock());
  start(*accel);
  timers.advance(Accelerometer::kDefaultUpdateInterval);
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // comma locale to later tests.
  std::locale::global(previous);
  ASSERT_EQ(samples.size(), 1u);
  ASSERT_TRUE(samples[0].data);
  EXPECT_NEAR(samples[0].data->acceleration.z, 2.0, 1e-9);
}

TEST_F(IioAccelerometerTest, UnreadableSampleIsAnError) {
  auto accel = Accelerometer::create(dir.path().string(), timers, timers.clock());
  start(*accel);
  // Spoiled only after the start, so the device is found as usual and the failure belongs to the
  // single sample.
  write(device / "in_accel_z_raw", "garbage");
  timers.advance(Accelerometer::kDefaultUpdateInterval);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_FALSE(samples[0].data);
  ASSERT_TRUE(samples[0].error);
  EXPECT_EQ(samples[0].error->domain, Accelerometer::kErrorDomain);
}

TEST_F(IioAccelerometerTest, WithoutADeviceNothingIsDelivered) {
  auto accel = Accelerometer::create((dir.path() / "missing").string(), timers, timers.clock());
  EXPECT_FALSE(accel->isAccelerometerAvailable());
  start(*accel);
  EXPECT_FALSE(accel->isAccelerometerActive());
  timers.advance(1);
  EXPECT_TRUE(samples.empty());
}

TEST(LocationAuthorizationTest, StatusNamesRoundTrip) {
  // Covers each raw value from 0 to 4, so a status without its own name, or with a name shared by
  // another, fails here.
  for (int raw = 0; raw <= 4; ++raw) {
    const auto status = static_cast<AuthorizationStatus>(raw);
    EXPECT_EQ(fromString(toString(status)), status);
  }
  EXPECT_EQ(fromString("sometimes"), std::nullopt);
  EXPECT_EQ(static_cast<int>(AuthorizationStatus::authorizedAlways), 3);
  LocationAuthorization authorization;
  EXPECT_EQ(authorization.authorizationStatus(), AuthorizationStatus::authorizedAlways);
  authorization.setAuthorizationStatus(AuthorizationStatus::denied);
  EXPECT_EQ(authorization.authorizationStatus(), AuthorizationStatus::denied);
}

}  // namespace
}  // namespace zanthe
