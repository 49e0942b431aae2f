#include "git/failure_sentences.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "git/named_files.h"
#include "git/quoted_path.h"

namespace tw::git {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The text between `opening` and the `closing` after it, on the first line holding both
// ("'x' does not appear to be a git repository"); letter case is ignored, the text is kept.
std::optional<std::string> quoted(std::string_view told, std::string_view opening, std::string_view closing) {
  for (std::string_view line : split_lines(told)) {
    const std::string low = lower(line);
    const std::size_t start = low.find(opening);
    if (start == std::string::npos) continue;
    const std::size_t end = low.find(closing, start + opening.size());
    if (end == std::string::npos) continue;
    return std::string(line.substr(start + opening.size(), end - start - opening.size()));
  }
  return std::nullopt;
}

// What stands in the way of a checkout, merge, reset or stash, as Git lists it.
enum class InTheWay : std::uint8_t {
  Changes,      // changes not committed to tracked files
  Overwritten,  // untracked files the operation would write over
  Removed,      // untracked files the operation would delete
  Folders,      // folders whose untracked files the operation would lose
};

struct Obstacle {
  InTheWay what;
  std::vector<std::string> paths;
};

std::optional<InTheWay> obstacle_heading(std::string_view low) {
  if (low.find("local changes to the following files would be overwritten") != std::string_view::npos)
    return InTheWay::Changes;
  if (low.find("untracked working tree files would be overwritten") != std::string_view::npos)
    return InTheWay::Overwritten;
  if (low.find("untracked working tree files would be removed") != std::string_view::npos) return InTheWay::Removed;
  if (low.find("would lose untracked files in them") != std::string_view::npos) return InTheWay::Folders;
  return std::nullopt;
}

// What is in the way, one obstacle a kind in the order Git names them, each path once.
class Obstacles {
 public:
  Obstacle& of(InTheWay what) {
    for (Obstacle& obstacle : list_)
      if (obstacle.what == what) return obstacle;
    return list_.emplace_back(Obstacle{what, {}});
  }
  void add(InTheWay what, std::string path) {
    Obstacle& obstacle = of(what);
    if (!path.empty() && std::find(obstacle.paths.begin(), obstacle.paths.end(), path) == obstacle.paths.end())
      obstacle.paths.push_back(std::move(path));
  }
  std::vector<Obstacle>& list() { return list_; }

 private:
  std::vector<Obstacle> list_;
};

// Git's lists: a heading line, then one path a line, each indented by a tab; "Entry 'x' would
// be overwritten by merge. Cannot merge." for a single changed file; "x already exists, no
// checkout" for each untracked file of a stash that a file of the work tree stands in for.
std::vector<Obstacle> obstacles(std::string_view told) {
  constexpr std::string_view kExists = " already exists, no checkout";
  Obstacles found;
  std::optional<InTheWay> listing;
  for (std::string_view line : split_lines(told)) {
    if (listing && !line.empty() && line.front() == '\t') {
      found.add(*listing, unquote_git_path(trim_view(line)));
      continue;
    }
    const std::string low = lower(line);
    listing = obstacle_heading(low);
    if (listing) {
      found.of(*listing);
      continue;
    }
    if (low.ends_with(kExists)) {
      found.add(InTheWay::Overwritten, std::string(line.substr(0, line.size() - kExists.size())));
      continue;
    }
    const std::size_t entry = low.find("entry '");
    const std::size_t closing = low.find("' would be overwritten by");
    if (entry != std::string::npos && closing != std::string::npos && closing > entry + 7)
      found.add(InTheWay::Changes, std::string(line.substr(entry + 7, closing - entry - 7)));
  }
  return std::move(found.list());
}

// "perder tus cambios sin commit en «a.txt»" and what to do about it.
std::pair<std::string, std::string> obstacle_words(const Obstacle& obstacle) {
  const bool one = obstacle.paths.size() == 1;
  const std::string named = named_files(obstacle.paths);
  const std::string move_them =
      one ? "mueve ese archivo a otra carpeta o elimínalo" : "mueve esos archivos a otra carpeta o elimínalos";
  switch (obstacle.what) {
    case InTheWay::Changes:
      return {named.empty() ? "perder tus cambios sin commit" : "perder tus cambios sin commit en " + named,
              "haz un commit con esos cambios o guárdalos en un stash"};
    case InTheWay::Overwritten:
      return {(one ? "sobrescribir tu archivo sin seguimiento " : "sobrescribir tus archivos sin seguimiento ") + named,
              move_them};
    case InTheWay::Removed:
      return {(one ? "eliminar tu archivo sin seguimiento " : "eliminar tus archivos sin seguimiento ") + named,
              move_them};
    case InTheWay::Folders: {
      const std::string folders = one ? "de la carpeta " : "de las carpetas ";
      return {"perder los archivos sin seguimiento " + folders + named,
              "mueve esos archivos a otra carpeta o elimínalos"};
    }
  }
  return {};
}

// "Git se detuvo para no perder tus cambios sin commit en «a.txt». Haz un commit con esos cambios
// o guárdalos en un stash, y vuelve a intentarlo."
std::string would_overwrite_sentence(std::string_view told) {
  std::vector<Obstacle> found = obstacles(told);
  std::erase_if(found, [](const Obstacle& o) { return o.paths.empty() && o.what != InTheWay::Changes; });
  if (found.empty()) found.push_back({InTheWay::Changes, {}});
  std::string reasons;
  std::string advice;
  for (const Obstacle& obstacle : found) {
    auto [reason, what_to_do] = obstacle_words(obstacle);
    reasons += (reasons.empty() ? "" : " ni ") + reason;
    if (advice.find(what_to_do) == std::string::npos) advice += (advice.empty() ? "" : "; ") + what_to_do;
  }
  advice.front() = static_cast<char>(advice.front() - 'a' + 'A');
  return "Git se detuvo para no " + reasons + ". " + advice + ", y vuelve a intentarlo.";
}

std::string repository_sentence(std::string_view told) {
  auto remote = quoted(told, "'", "' does not appear to be a git repository");
  if (!remote) remote = quoted(told, "repository '", "' not found");
  if (!remote) remote = quoted(told, "repository '", "' does not exist");
  if (remote) {
    if (remote->size() > 1 && remote->back() == '/') remote->pop_back();
    return "No hay ningún repositorio en «" + *remote + "», o no tienes acceso a él.";
  }
  if (auto folder = quoted(told, "cannot change to '", "'"))
    return "No se pudo abrir la carpeta «" + *folder + "»: ya no existe o no se puede leer.";
  return "Git no encontró ningún repositorio en esta carpeta: puede que se haya movido o eliminado.";
}

std::string unmerged_branch_sentence(std::string_view told) {
  if (auto branch = quoted(told, "the branch '", "' is not fully merged"))
    return "La rama «" + *branch +
           "» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.";
  return "La rama tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.";
}

}  // namespace

std::optional<std::string> failure_sentence(ErrKind kind, std::string_view told) {
  switch (kind) {
    case ErrKind::WouldOverwrite:
      return would_overwrite_sentence(told);
    case ErrKind::RepositoryUnavailable:
      return repository_sentence(told);
    case ErrKind::BranchNotMerged:
      return unmerged_branch_sentence(told);
    case ErrKind::Authentication:
      return "Git rechazó las credenciales configuradas en el sistema.";
    case ErrKind::Offline:
      return "No se pudo conectar con el remoto. Comprueba tu conexión y vuelve a intentarlo.";
    case ErrKind::NonFastForward:
      return "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió.";
    case ErrKind::Diverged:
      return "La rama local y la remota tienen commits propios: Git no puede avanzar la local sin integrarlas.";
    default:
      return std::nullopt;
  }
}

}  // namespace tw::git
