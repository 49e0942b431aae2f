#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "loopback_server.h"
#include "test_signing_key.h"
#include "updater/updater.h"

namespace tw::updater {
namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackAnswer;
using testsupport::LoopbackServer;
using testsupport::TestSigningKey;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The literal is split because a hex escape takes in every hex digit after it: written as one
// piece, the E of ELF would become part of the escape. With these four bytes in front, a package
// gets past the check that refuses the "signed script" case.
std::string elf(const std::string& text) {
  return std::string(
             "\x7f"
             "ELF",
             4) +
         text;
}

// A stand-in for the installed program in its own folder, and a release service on loopback.
class UpdaterInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer that ends in
    // them; afterwards pattern holds the real folder.
    std::string pattern = (fs::temp_directory_path() / "tarnwick-updater-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    target_ = folder_ / "mosslantern";
    // The temporary stream is closed at the end of this statement, so the program is fully written
    // before its mode is set and before a test reads it.
    std::ofstream(target_, std::ios::binary) << old_program_;
    fs::permissions(target_, fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Version 0.1.2 is the one that published versions are compared with: 0.2.0 is offered, 0.1.2
  // and 0.1.0 are not. Tests that need another endpoint or key change a copy before they construct
  // the Updater.
  UpdaterSettings settings() const {
    return UpdaterSettings{server_.url("/latest.json"), signer_.public_key_setting(), "0.1.2", "linux-x86_64",
                           target_.string()};
  }

  // When url is empty the manifest points at this fixture's own package. The notes have blanks and
  // a line break around them so that the install test can see them trimmed in the offer's body.
  std::string manifest(const std::string& version, const std::string& platform, const std::string& signature,
                       const std::string& url = "") const {
    return Json{
        {"version", version},
        {"notes", "  Novedades de la versión  \n"},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms", {{platform, {{"url", url.empty() ? server_.url("/package") : url}, {"signature", signature}}}}}}
        .dump();
  }

  // The signature is passed separately from the package, so a test can pair a package with a
  // signature made for other bytes or by another key.
  void publish(const std::string& package, const std::string& signature, const std::string& platform = "linux-x86_64",
               const std::string& version = "0.2.0") {
    server_.set("/latest.json", LoopbackAnswer{200, manifest(version, platform, signature)});
    server_.set("/package", LoopbackAnswer{200, package});
  }

  // The folder holds the old program and nothing else.
  void expect_untouched() const {
    EXPECT_EQ(read_file(target_), old_program_);
    std::size_t entries = 0;
    // The target itself is the one entry expected, so a partial download or a temporary file left
    // beside it makes the count 2 and fails the test.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
    EXPECT_EQ(entries, 1u);
  }

  LoopbackServer server_;
  // GoogleTest builds a new fixture object for each test, so each test signs with a fresh key
  // pair, and settings() hands the matching public key to the Updater.
  TestSigningKey signer_;
  fs::path folder_;
  fs::path target_;
  const std::string old_program_ = elf("old program");
  // 300,004 bytes in all, four from elf and 300,000 letters, so a download cut after 1,000 bytes
  // ends well inside the package.
  const std::string new_program_ = elf(std::string(300000, 'n'));
};

// Follows one update from check to restart. The order matters: download_and_install needs the rid
// that check returned, and restart accepts only after an install has succeeded.
TEST_F(UpdaterInstall, GoodPackageInstallsReportsProgressAndRestartsTheNewFile) {
  publish(new_program_, signer_.manifest_signature(new_program_));
  Updater updater(settings());
  auto offer = updater.check(std::chrono::seconds(60));
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer.value().has_value());
  EXPECT_EQ(offer.value()->version, "0.2.0");
  EXPECT_EQ(offer.value()->current_version, "0.1.2");
  EXPECT_EQ(offer.value()->body, "Novedades de la versión");
  EXPECT_EQ(offer.value()->date, "2026-12-01T00:00:00Z");

  std::vector<ProgressEvent> events;
  auto installed =
      updater.download_and_install(offer.value()->rid, [&](const ProgressEvent& e) { events.push_back(e); });
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(target_), new_program_);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  // The mask drops the file type bits that stat also reports. The new file must be executable like
  // the old one, or the restart could not run it.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().kind, ProgressEvent::Kind::Started);
  EXPECT_EQ(events.front().content_length, new_program_.size());
  EXPECT_EQ(events.back().kind, ProgressEvent::Kind::Finished);
  std::uint64_t received = 0;
  // Visits only the events between Started and Finished: with three events, just index 1. Their
  // chunk lengths must add up to the 300,004 bytes announced at the start, so a chunk reported
  // twice or left out shows up in the sum.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, ProgressEvent::Kind::Progress);
    received += events[i].chunk_length;
  }
  EXPECT_EQ(received, new_program_.size());

  std::string started_path;
  std::vector<std::string> started_args;
  // The launcher is passed in as a callback, so the test records the path and arguments instead of
  // having its own process replaced.
  auto restarted = updater.restart({"mosslantern", "--flag"}, [&](const std::string& path, const auto& argv) {
    started_path = path;
    started_args = argv;
  });
  EXPECT_FALSE(restarted);  // a real exec does not return; the stand-in does
  EXPECT_EQ(started_path, target_.string());
  EXPECT_EQ(started_args, (std::vector<std::string>{"mosslantern", "--flag"}));
}

// A restart starts only an installed update: with none installed (none offered, or one
// offered and refused) the program is not started again and nothing is replaced.
TEST_F(UpdaterInstall, RestartWithoutAnInstalledUpdateIsRefused) {
  publish(new_program_, signer_.manifest_signature(new_program_));
  // Both keys carry the default key id, so the id cannot tell them apart: only verifying the
  // signature itself can expose the stranger.
  TestSigningKey stranger;
  Updater updater(settings());
  auto offer = updater.check(std::chrono::seconds(60));
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer.value().has_value());
  int started = 0;
  const auto exec = [&](const std::string&, const std::vector<std::string>&) { ++started; };
  // Both passes use the same Updater. The first restarts with an offer merely known; the second
  // first gets a wrongly signed offer and fails to install it, which must not count as an
  // installed update either.
  for (const char* moment : {"offered", "refused"}) {
    SCOPED_TRACE(moment);
    if (std::string(moment) == "refused") {
      publish(new_program_, stranger.manifest_signature(new_program_));
      auto refused = updater.check(std::chrono::seconds(60));
      // The check still yields an offer here, since a wrong signature is found out only at
      // download_and_install, when there is a package to verify.
      ASSERT_TRUE(refused && refused.value().has_value());
      ASSERT_FALSE(updater.download_and_install(refused.value()->rid, nullptr));
    }
    auto restarted = updater.restart({"mosslantern"}, exec);
    ASSERT_FALSE(restarted);
    EXPECT_EQ(restarted.error(), "No hay ninguna actualización instalada: Tarnwick no se reiniciará.");
    EXPECT_EQ(restarted.error_kind(), ErrKind::Validation);
    EXPECT_EQ(started, 0);
    expect_untouched();
  }
}

// Each case spoils one thing and names the exact message and kind it must lead to, so a package
// refused for the wrong reason fails too.
TEST_F(UpdaterInstall, RefusedPackagesLeaveTheProgramAsItWas) {
  TestSigningKey stranger;
  // One byte longer than the package that was signed, and still beginning like an executable, so
  // the signature is what must stop it.
  const std::string tampered = elf(std::string(300000, 'n') + "x");
  // Correctly signed, so only the look at the package's contents can refuse it.
  const std::string not_elf = "#!/bin/sh\necho hi\n";
  const struct {
    const char* name;
    std::string package;
    std::string signature;
    std::optional<std::size_t> cut_after;
    std::string expected;
    ErrKind kind;
  } cases[] = {
      {"signed by another key", new_program_, stranger.manifest_signature(new_program_), std::nullopt,
       "La firma de la actualización no es válida: el paquete no se instaló.", ErrKind::Validation},
      {"tampered package", tampered, signer_.manifest_signature(new_program_), std::nullopt,
       "La firma de la actualización no es válida: el paquete no se instaló.", ErrKind::Validation},
      {"garbage signature", new_program_, "bm90IGEgc2lnbmF0dXJl", std::nullopt,
       "La firma de la actualización no tiene un formato válido.", ErrKind::Validation},
      {"interrupted download", new_program_, signer_.manifest_signature(new_program_), 1000,
       "La descarga de la actualización se interrumpió antes de terminar.", ErrKind::Offline},
      {"signed script", not_elf, signer_.manifest_signature(not_elf), std::nullopt,
       "El paquete de actualización no es un ejecutable de Linux: no se instaló.", ErrKind::Validation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish(c.package, c.signature);
    // Replaces the package answer that publish has just set with one that carries the case's cut;
    // nullopt leaves the answer whole.
    server_.set("/package", LoopbackAnswer{200, c.package, c.cut_after, true});
    Updater updater(settings());
    auto offer = updater.check(std::chrono::seconds(60));
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE(offer.value().has_value());
    auto installed = updater.download_and_install(offer.value()->rid, nullptr);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), c.expected);
    EXPECT_EQ(kind_name(installed.error_kind()), kind_name(c.kind));
    expect_untouched();
    // The offer is kept, so the user may try again once the service is mended.
    server_.set("/package", LoopbackAnswer{200, new_program_});
    server_.set("/latest.json",
                LoopbackAnswer{200, manifest("0.2.0", "linux-x86_64", signer_.manifest_signature(new_program_))});
  }
}

// Separates two outcomes: a version that is not newer is a successful check with an empty offer,
// while an unusable manifest or a failing service is an error with its own kind. A 404 is
// NotFound, but a 503 is Other.
TEST_F(UpdaterInstall, ChecksThatFindNothingToInstall) {
  const std::string sig = signer_.manifest_signature(new_program_);
  const struct {
    const char* name;
    LoopbackAnswer answer;
    std::optional<std::string> error;  // nullopt: no update offered
    ErrKind kind = ErrKind::Other;
  } cases[] = {
      {"same version", {200, manifest("0.1.2", "linux-x86_64", sig)}, std::nullopt},
      {"older version", {200, manifest("0.1.0", "linux-x86_64", sig)}, std::nullopt},
      {"another platform",
       {200, manifest("0.2.0", "windows-x86_64", sig)},
       "La actualización publicada no es para este sistema (linux-x86_64).",
       ErrKind::NotFound},
      {"package over plain http",
       {200, manifest("0.2.0", "linux-x86_64", sig, "http://updates.example/p")},
       "La dirección del paquete de actualización debe usar HTTPS.",
       ErrKind::Validation},
      {"service error", {503, "down"}, "El servicio de actualizaciones respondió con el estado 503.", ErrKind::Other},
      {"no manifest published",
       {404, "not found"},
       "El servicio de actualizaciones respondió con el estado 404.",
       ErrKind::NotFound},
      {"broken manifest", {200, "{\"version\":"}, "El manifiesto de actualización no es válido.", ErrKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.set("/latest.json", c.answer);
    Updater updater(settings());
    auto offer = updater.check(std::chrono::seconds(60));
    if (c.error) {
      ASSERT_FALSE(offer);
      EXPECT_EQ(offer.error(), *c.error);
      EXPECT_EQ(kind_name(offer.error_kind()), kind_name(c.kind));
    } else {
      ASSERT_TRUE(offer) << offer.error();
      EXPECT_FALSE(offer.value().has_value());
    }
    expect_untouched();
  }
  // Counted after the loop, so it covers all the cases: a check reads the manifest and does not
  // fetch the package.
  EXPECT_EQ(server_.requests("/package"), 0);
}

// A valid update is published, so the count of zero requests shows that the key is examined before
// the service is contacted, not after the manifest arrives.
TEST_F(UpdaterInstall, WithoutAUsableKeyNothingIsAsked) {
  publish(new_program_, signer_.manifest_signature(new_program_));
  for (const std::string key : {"", "garbage"}) {
    UpdaterSettings s = settings();
    s.public_key = key;
    Updater updater(s);
    auto offer = updater.check(std::chrono::seconds(60));
    ASSERT_FALSE(offer) << key;
  }
  EXPECT_EQ(server_.requests("/latest.json"), 0);
  expect_untouched();
}

TEST_F(UpdaterInstall, ChecksThatCannotAskTheServiceSayWhy) {
  // A service that holds the answer back until the check has given up on it.
  std::mutex held;
  std::condition_variable released;
  bool done = false;
  // The handler uses the mutex, condition variable and flag by reference. They are declared before
  // the server and so outlive it.
  testsupport::LoopbackHttpServer silent([&](const testsupport::HttpRequest&) {
    std::unique_lock lock(held);
    released.wait(lock, [&] { return done; });
    return testsupport::HttpReply{200, "{}"};
  });
  std::string closed;
  {
    // This server lives only long enough to lend its address. Once the block ends nothing listens
    // there, and a connection fails at once instead of timing out.
    testsupport::LoopbackHttpServer gone;
    closed = gone.origin() + "/latest.json";
  }
  const struct {
    const char* name;
    std::string endpoint;
    std::string key;
    ErrKind kind;
  } cases[] = {
      {"no service configured", "", signer_.public_key_setting(), ErrKind::NotFound},
      {"no key configured", server_.url("/latest.json"), "", ErrKind::NotFound},
      {"a broken key", server_.url("/latest.json"), "garbage", ErrKind::Validation},
      {"plain http to another host", "http://updates.example/latest.json", signer_.public_key_setting(),
       ErrKind::Validation},
      {"nothing listens", closed, signer_.public_key_setting(), ErrKind::Offline},
      {"no answer in time", silent.origin() + "/latest.json", signer_.public_key_setting(), ErrKind::Timeout},
  };
  for (const auto& c : cases) {
    UpdaterSettings s = settings();
    s.endpoint = c.endpoint;
    s.public_key = c.key;
    // Only the held-back service needs a short limit; the others answer (or refuse) at once,
    // and a generous one keeps a busy machine from turning them into time-outs.
    const auto limit = c.kind == ErrKind::Timeout ? std::chrono::milliseconds(300) : std::chrono::milliseconds(60000);
    auto offer = Updater(s).check(limit);
    ASSERT_FALSE(offer) << c.name;
    EXPECT_EQ(kind_name(offer.error_kind()), kind_name(c.kind)) << c.name << ": " << offer.error();
  }
  {
    std::lock_guard lock(held);
    // Set under the mutex so the handler cannot miss it between testing the flag and going to
    // sleep; until then its thread stays blocked in wait.
    done = true;
  }
  released.notify_all();
  expect_untouched();
}

TEST_F(UpdaterInstall, ASecondInstallWhileOneRunsIsRefusedAsLocked) {
  // The first install's download is held until the second has been answered.
  std::mutex held;
  std::condition_variable changed;
  bool asked = false;
  bool done = false;
  // One condition variable serves both directions: the handler reports that the request came in,
  // then waits for permission to answer. Each side waits on its own flag, so a wake-up meant for
  // the other does no harm.
  testsupport::LoopbackHttpServer slow([&](const testsupport::HttpRequest&) {
    std::unique_lock lock(held);
    asked = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done; });
    return testsupport::HttpReply{404, "gone"};
  });
  server_.set("/latest.json",
              LoopbackAnswer{200, manifest("0.2.0", "linux-x86_64", signer_.manifest_signature(new_program_),
                                           slow.origin() + "/package")});
  Updater updater(settings());
  auto offer = updater.check(std::chrono::seconds(60));
  ASSERT_TRUE(offer && offer.value());
  const std::uint64_t rid = offer.value()->rid;
  std::thread first([&] { (void)updater.download_and_install(rid, nullptr); });
  {
    std::unique_lock lock(held);
    // Only once the package request has arrived is the first install certain to be under way;
    // without this wait the second call could run first and be the one that gets the download.
    changed.wait(lock, [&] { return asked; });
  }
  // Must return while the first install is still held: done is set only after this line, so a call
  // that queued behind the first would hang the test.
  auto second = updater.download_and_install(rid, nullptr);
  {
    std::lock_guard lock(held);
    done = true;
  }
  changed.notify_all();
  // Joined before the assertions, because a failing ASSERT returns from the test and destroying a
  // joinable std::thread ends the whole process.
  first.join();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Ya se está instalando una actualización.");
  EXPECT_EQ(kind_name(second.error_kind()), kind_name(ErrKind::Locked));
  expect_untouched();
}

TEST_F(UpdaterInstall, ClosedOrUnknownOffersCannotBeInstalled) {
  publish(new_program_, signer_.manifest_signature(new_program_));
  Updater updater(settings());
  auto offer = updater.check(std::chrono::seconds(60));
  ASSERT_TRUE(offer && offer.value());
  const std::uint64_t rid = offer.value()->rid;
  EXPECT_TRUE(updater.close(rid));
  EXPECT_FALSE(updater.close(rid));
  // One rid was closed and the other was not handed out by this check; both get the same message,
  // and neither leads to a package request.
  for (std::uint64_t id : {rid, rid + 100}) {
    auto installed = updater.download_and_install(id, nullptr);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "La actualización ya no está disponible. Vuelve a buscarla.");
  }
  EXPECT_EQ(server_.requests("/package"), 0);
  expect_untouched();
}

TEST_F(UpdaterInstall, UnknownLengthStillReportsStartAndFinish) {
  publish(new_program_, signer_.manifest_signature(new_program_));
  // The last field set to false leaves the length unannounced, so Started carries no
  // content_length; the install must still succeed.
  server_.set("/package", LoopbackAnswer{200, new_program_, std::nullopt, false});
  Updater updater(settings());
  auto offer = updater.check(std::chrono::seconds(60));
  ASSERT_TRUE(offer && offer.value());
  std::vector<ProgressEvent> events;
  ASSERT_TRUE(updater.download_and_install(offer.value()->rid, [&](const ProgressEvent& e) { events.push_back(e); }));
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().kind, ProgressEvent::Kind::Started);
  EXPECT_FALSE(events.front().content_length.has_value());
  EXPECT_EQ(events.back().kind, ProgressEvent::Kind::Finished);
  EXPECT_EQ(read_file(target_), new_program_);
}

}  // namespace
}  // namespace tw::updater
