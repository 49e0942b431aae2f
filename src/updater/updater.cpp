/*
 * Takes an update from manifest to running program in three separate calls: check,
 * download_and_install and restart. A check stores each newer manifest under a fresh handle; the
 * install looks that handle up, fetches and verifies the package and replaces the executable;
 * restart then runs the path which that install recorded. One mutex guards the offers, the handle
 * counter, the installing flag and the installed path, and it is released during network and file
 * work.
 */
#include "updater/updater.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/text.h"
#include "platform/replace_executable.h"
#include "updater/fetch.h"
#include "updater/minisign.h"

namespace tw::updater {
namespace {

bool is_linux_executable(std::string_view bytes) {
  // substr clamps, so a package under four bytes compares unequal. The literal is split because
  // "\x7fELF" would read the E as another hex digit.
  return bytes.substr(0, 4) == std::string_view(
                                   "\x7f"
                                   "ELF",
                                   4);
}

}  // namespace

Json to_json(const UpdateOffer& offer) {
  return Json{{"rid", offer.rid},         {"currentVersion", offer.current_version},
              {"version", offer.version}, {"date", offer.date.empty() ? Json(nullptr) : Json(offer.date)},
              {"body", offer.body},       {"rawJson", offer.raw_json}};
}

Json to_json(const ProgressEvent& event) {
  switch (event.kind) {
    // Only Started carries contentLength, which is null when the total size is unknown.
    case ProgressEvent::Kind::Started:
      return Json{{"event", "Started"},
                  {"data", {{"contentLength", event.content_length ? Json(*event.content_length) : Json(nullptr)}}}};
    case ProgressEvent::Kind::Progress:
      return Json{{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    case ProgressEvent::Kind::Finished:
      break;
  }
  return Json{{"event", "Finished"}};
}

Result<std::optional<UpdateOffer>> Updater::check(std::chrono::milliseconds time_limit) {
  // A missing or broken key is reported before the network is asked anything.
  if (auto key = parse_public_key(settings_.public_key); !key) return key.err();
  if (settings_.endpoint.empty()) return Err(ErrKind::NotFound, "No hay un servicio de actualizaciones configurado.");
  auto text = fetch(settings_.endpoint, time_limit, kMaxManifestBytes);
  if (!text) return text.err();
  auto manifest = parse_manifest(text.value(), settings_.platform);
  if (!manifest) return manifest.err();
  // The package address is checked before the offer is stored, so download_and_install can only
  // fetch an address that passed.
  if (auto address = check_update_address(manifest.value().url); !address)
    return address.err().with_message("La dirección del paquete de actualización debe usar HTTPS.");
  const auto newer = is_newer_version(manifest.value().version, settings_.current_version);
  // An empty result means the versions could not be compared, which is an error; false just means
  // there is nothing newer.
  if (!newer.has_value()) return Err(ErrKind::Other, "El manifiesto de actualización no es válido.");
  if (!*newer) return std::optional<UpdateOffer>();

  UpdateOffer offer;
  offer.current_version = settings_.current_version;
  offer.version = manifest.value().version;
  offer.date = manifest.value().date;
  offer.body = trim(manifest.value().notes);
  offer.raw_json = manifest.value().raw;
  // Locked only after the fetch, so a slow network does not hold up the other methods. Handles
  // count up from 1 and are not reused after close, and two checks that find the same release give
  // two handles.
  std::lock_guard lock(mutex_);
  offer.rid = next_rid_++;
  offers_.emplace(offer.rid, std::move(manifest).value());
  return std::optional<UpdateOffer>(std::move(offer));
}

Status Updater::download_and_install(std::uint64_t rid, const std::function<void(const ProgressEvent&)>& progress) {
  Manifest manifest;
  {
    std::lock_guard lock(mutex_);
    auto it = offers_.find(rid);
    if (it == offers_.end())
      return Err(ErrKind::NotFound, "La actualización ya no está disponible. Vuelve a buscarla.");
    if (installing_) return Err(ErrKind::Locked, "Ya se está instalando una actualización.");
    installing_ = true;
    // Copied under the lock, so a close of this handle during the download cannot pull the
    // manifest away.
    manifest = it->second;
  }
  // Clears the installing flag on every way out, including each early error return; otherwise one
  // failed install would block all later ones.
  struct Release {
    Updater* self;
    ~Release() {
      std::lock_guard lock(self->mutex_);
      self->installing_ = false;
    }
  } release{this};

  // The key and target are settled first, so a bad configuration fails before anything is
  // downloaded.
  auto key = parse_public_key(settings_.public_key);
  if (!key) return key.err();
  auto target = target_path();
  if (!target) return target.err();

  FetchProgress reports;
  reports.started = [&](std::optional<std::uint64_t> total) {
    if (progress) progress(ProgressEvent{ProgressEvent::Kind::Started, total, 0});
  };
  reports.chunk = [&](std::uint64_t bytes) {
    if (progress) progress(ProgressEvent{ProgressEvent::Kind::Progress, std::nullopt, bytes});
  };
  auto package = fetch(manifest.url, kDownloadTimeLimit, kMaxPackageBytes, &reports);
  if (!package) return package.err();
  // Finished marks the end of the download only; the signature check, the format check or the
  // replacement can still fail after it.
  if (progress) progress(ProgressEvent{ProgressEvent::Kind::Finished, std::nullopt, 0});

  if (auto verified = verify_signature(key.value(), manifest.signature, package.value()); !verified)
    return verified.err();
  if (!is_linux_executable(package.value()))
    return Err(ErrKind::Validation, "El paquete de actualización no es un ejecutable de Linux: no se instaló.");
  if (auto replaced = platform::replace_executable(target.value(), package.value()); !replaced) return replaced.err();

  // Declared after release, so this lock is destroyed first and the destructor of release can take
  // the same mutex without deadlock.
  std::lock_guard lock(mutex_);
  installed_ = target.value();
  return Unit{};
}

Status Updater::close(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  if (offers_.erase(rid) == 0) return Err(ErrKind::NotFound, "La actualización ya no está disponible.");
  return Unit{};
}

Status Updater::restart(const std::vector<std::string>& argv, const ExecFn& exec) {
  std::optional<std::string> installed;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that exec runs without holding the mutex.
    installed = installed_;
  }
  // Without an installed update a restart would only start the same program again (and a
  // caller that asks again at start-up would restart for ever).
  if (!installed) return Err(ErrKind::Validation, "No hay ninguna actualización instalada: Tarnwick no se reiniciará.");
  // After a replacement /proc/self/exe still names the old, unlinked file: start the path.
  exec(*installed, argv);
  return Err(ErrKind::Other, "No se pudo reiniciar Tarnwick.");
}

Result<std::string> Updater::target_path() const {
  if (!settings_.target.empty()) return settings_.target;
  return platform::running_executable();
}

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  std::size_t start = 0;
  // Arguments are separated by NUL bytes: "app\0-x\0" gives "app" (start moves to 4), then "-x"
  // (start moves to 7, the size), and the loop ends. Empty arguments between two NULs are kept.
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    argv.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

void exec_program(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  // The pointers borrow from argv, which must stay unchanged until execv has read them.
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  // With no arguments the path itself serves as argv[0], so the new program does not start with an
  // empty list.
  if (raw.empty()) raw.push_back(const_cast<char*>(path.c_str()));
  raw.push_back(nullptr);
  ::execv(path.c_str(), raw.data());
}

}  // namespace tw::updater
