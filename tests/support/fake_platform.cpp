// The fake platform for in-process door runs.
#include "support/fake_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/dates.h"

namespace tovran::testing {

std::int64_t ManualClock::UnixNow() {
  return DaysSince1970(date.year, date.month, date.day) * 86400 + nowMs / 1000 - utcOffset;
}

void ManualClock::LocalTimeOf(std::int64_t unixSeconds, CalendarDate& localDate, TimeOfDay& time) {
  const std::int64_t local = unixSeconds + utcOffset;
  std::int64_t days = local / 86400;
  std::int64_t second = local % 86400;
  if (second < 0) {
    second += 86400;
    --days;
  }
  const CivilDate civil = CivilDateOfDays(days);
  localDate = {civil.year, civil.month, civil.day};
  time = {static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
          static_cast<int>(second % 60), 0};
}

TimeOfDay ManualClock::Time() {
  std::int64_t ms = nowMs % (24LL * 3600 * 1000);
  TimeOfDay t;
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms % 1000 / 10);
  return t;
}

void FakeKeyboard::Type(std::string_view keys, std::int64_t delayMs) {
  std::int64_t at = clock_.nowMs + delayMs;
  if (!keys_.empty() && keys_.back().atMs > at) at = keys_.back().atMs;
  for (char c : keys) keys_.push_back({at, static_cast<std::uint8_t>(c)});
}

bool FakeKeyboard::KeyPressed() {
  return !keys_.empty() && keys_.front().atMs <= clock_.nowMs;
}

std::uint8_t FakeKeyboard::ReadKey() {
  if (!KeyPressed()) return 0;
  std::uint8_t key = keys_.front().byte;
  keys_.pop_front();
  return key;
}

void FakeFossil::CallerTypes(std::string_view bytes, std::int64_t delayMs) {
  std::int64_t at = clock_.nowMs + delayMs;
  if (!input_.empty() && input_.back().atMs > at) at = input_.back().atMs;
  for (char c : bytes) input_.push_back({at, static_cast<std::uint8_t>(c)});
}

bool FakeFossil::CarrierNow() {
  if (dropCarrierAtMs >= 0 && clock_.nowMs >= dropCarrierAtMs) carrier = false;
  return carrier;
}

void FakeFossil::SetRateLine(std::uint8_t port, std::uint8_t lineCode) {
  calls.push_back("rate " + std::to_string(port) + " " + std::to_string(lineCode));
}

void FakeFossil::Send(std::uint8_t, std::uint8_t byte) {
  ++singleSends;
  // A FOSSIL without carrier still takes the byte; nobody receives it.
  if (CarrierNow()) sent.push_back(static_cast<char>(byte));
}

std::size_t FakeFossil::WriteBlock(std::uint8_t, const std::uint8_t* bytes, std::size_t count) {
  blocks.push_back(count);
  if (CarrierNow()) sent.append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

std::uint8_t FakeFossil::Receive(std::uint8_t) {
  if (!Available()) return 0;
  std::uint8_t byte = input_.front().byte;
  input_.pop_front();
  return byte;
}

std::uint16_t FakeFossil::Status(std::uint8_t) {
  std::uint16_t status = kFossilOutputEmpty | kFossilOutputRoom;
  if (CarrierNow()) status |= kFossilCarrier;
  if (Available()) status |= kFossilInputReady;
  return status;
}

std::uint16_t FakeFossil::Initialize(std::uint8_t port) {
  calls.push_back("init " + std::to_string(port));
  if (!present) return 0;
  initialised_ = port;
  return kFossilSignature;
}

void FakeFossil::Release(std::uint8_t port) {
  calls.push_back("release " + std::to_string(port));
  if (initialised_ == port) initialised_ = -1;
}

std::string FakeFossil::LineName(std::uint8_t port) const {
  return initialised_ == port ? lineName : "";
}
void FakeFossil::FlushOutput(std::uint8_t port) {
  calls.push_back("flush " + std::to_string(port));
}

void FakeFossil::PurgeInput(std::uint8_t port) {
  calls.push_back("purge " + std::to_string(port));
  while (Available()) input_.pop_front();
}

std::uint16_t FakeFossil::Peek(std::uint8_t) {
  return Available() ? input_.front().byte : 0xFFFF;
}

void FakeFossil::FlowControl(std::uint8_t port, std::uint8_t mode) {
  calls.push_back("flow " + std::to_string(port) + " " + std::to_string(mode));
}

void FakeIdle::Wait(int maxMilliseconds) {
  ++waits;
  std::int64_t until = clock_.nowMs + maxMilliseconds;
  for (std::int64_t next : {keyboard_.NextAt(), fossil_.NextAt()}) {
    if (next >= 0 && next > clock_.nowMs && next < until) until = next;
  }
  clock_.nowMs = until;
}

FakePlatform::FakePlatform(std::string directory) : dir(std::move(directory)), paths(dir) {
  services_.files = &files;
  services_.paths = &paths;
  services_.screen = &screen;
  services_.keyboard = &keyboard;
  services_.clock = &clock;
  services_.fossil = &fossil;
  services_.handoff = &handoff;
  services_.bus = nullptr;
  services_.process = &process;
  services_.idle = &idle;
  services_.exec = &exec;
  services_.headless = false;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/tovran-test-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tovran::testing
