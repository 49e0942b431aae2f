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

// The rest of the first line holding `opening` after it, up to `before` when that follows on the
// line ("fatal: bad object 1234abc"); letter case is ignored, the text is kept.
std::optional<std::string> after(std::string_view told, std::string_view opening, std::string_view before = {}) {
  for (std::string_view line : split_lines(told)) {
    const std::string low = lower(line);
    const std::size_t start = low.find(opening);
    if (start == std::string::npos) continue;
    std::string_view rest = line.substr(start + opening.size());
    if (!before.empty()) {
      const std::size_t end = lower(rest).find(before);
      if (end != std::string::npos) rest = rest.substr(0, end);
    }
    rest = trim_view(rest);
    if (!rest.empty()) return std::string(rest);
  }
  return std::nullopt;
}

// A name as a sentence shows it: whole, or its beginning when it is longer than a line.
std::string shown_name(std::string_view name) {
  constexpr std::size_t kShown = 60;
  if (name.size() <= kShown) return std::string(name);
  std::size_t cut = kShown;
  // Never inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "…";
}

// What Git did not find, as it named it: a commit, a revision, a tag, a remote, the first commit.
std::string not_found_sentence(std::string_view told) {
  if (auto object = after(told, "fatal: bad object "))
    return "El commit «" + shown_name(*object) + "» no existe en este repositorio.";
  if (auto object = quoted(told, "could not parse object '", "'"))
    return "El commit «" + shown_name(*object) + "» no existe en este repositorio.";
  if (auto revision = quoted(told, "ambiguous argument '", "': unknown revision"))
    return "«" + shown_name(*revision) + "» no es ningún commit, rama ni etiqueta de este repositorio.";
  if (auto tag = quoted(told, "tag '", "' not found")) return "La etiqueta «" + shown_name(*tag) + "» no existe.";
  if (auto remote = quoted(told, "no such remote: '", "'")) return "El remoto «" + shown_name(*remote) + "» no existe.";
  if (auto remote = quoted(told, "no such remote '", "'")) return "El remoto «" + shown_name(*remote) + "» no existe.";
  if (lower(told).find("you do not have the initial commit yet") != std::string::npos)
    return "Este repositorio todavía no tiene commits: haz el primer commit antes de guardar cambios en un stash.";
  return "Git no encontró ese commit: la rama todavía no tiene commits, o la rama, etiqueta o commit ya no existe.";
}

// What Git refused before doing anything: a name too long for the file system, a remote address
// it will not use.
std::optional<std::string> refused_input_sentence(std::string_view told) {
  const std::string low = lower(told);
  if (low.find("file name too long") != std::string::npos) {
    if (auto ref = quoted(told, "cannot lock ref '", "'")) {
      std::string_view name = *ref;
      for (std::string_view space : {"refs/heads/", "refs/tags/", "refs/remotes/"})
        if (name.starts_with(space)) name.remove_prefix(space.size());
      return "El nombre «" + shown_name(name) +
             "» es demasiado largo: el sistema de archivos no admite una referencia con ese nombre. Elige un nombre "
             "más corto.";
    }
    return "Un nombre es demasiado largo para el sistema de archivos. Elige un nombre más corto.";
  }
  if (auto transport = quoted(told, "transport '", "' not allowed"))
    return "Git no permite el transporte «" + *transport +
           "» que usa la dirección del remoto: podría ejecutar programas en este equipo. Cambia la dirección del "
           "remoto por una https, ssh o de una carpeta.";
  if (auto host = quoted(told, "strange hostname '", "' blocked"))
    return "Git bloqueó la dirección del remoto: «" + shown_name(*host) +
           "» no es un nombre de servidor válido. Corrige la dirección del remoto.";
  if (auto path = quoted(told, "strange pathname '", "' blocked"))
    return "Git bloqueó la dirección del remoto: «" + shown_name(*path) +
           "» no es una ruta válida en el servidor. Corrige la dirección del remoto.";
  return std::nullopt;
}

// A pick or a revert Git stopped, leaving conflicts (its caller found them in the index; Git's
// words only name the commit).
std::string conflict_sentence(std::string_view told) {
  const std::string then = " Resuélvelos en Cambios y continúa, o aborta la operación.";
  if (auto commit = after(told, "could not apply ", "..."))
    return "Git se detuvo por conflictos al aplicar el commit «" + *commit + "»." + then;
  if (auto commit = after(told, "could not revert ", "..."))
    return "Git se detuvo por conflictos al revertir el commit «" + *commit + "»." + then;
  return "Git se detuvo por conflictos." + then;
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
    case ErrKind::NotFound:
      return not_found_sentence(told);
    case ErrKind::Validation:
      return refused_input_sentence(told);
    case ErrKind::Conflict:
      return conflict_sentence(told);
    default:
      return std::nullopt;
  }
}

Err explained_as(const Err& failure, ErrKind kind) {
  const std::string told = failure.original_text();
  Err as = failure.with_kind(kind);
  if (auto sentence = failure_sentence(kind, told)) return as.explained(std::move(*sentence), told);
  return as;
}

}  // namespace tw::git
