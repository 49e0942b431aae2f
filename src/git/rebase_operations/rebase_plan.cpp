#include "git/rebase_operations/rebase_plan.h"

#include <map>
#include <set>
#include <string>

#include "core/text.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kBadPlan = "El plan del rebase interactivo no es válido.";

// Hash, action and a given message are text; a null message is refused like any other type.
Result<std::string> text_at(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return Err(ErrKind::Validation, kBadPlan);
}

Result<RebaseTodoItem> item_from_json(const Json& item) {
  const Json* hash = nullptr;
  const Json* action = nullptr;
  const Json* message = nullptr;
  if (item.is_object()) {
    auto find = [&](const char* key) -> const Json* {
      auto it = item.find(key);
      return it == item.end() ? nullptr : &*it;
    };
    hash = find("hash"), action = find("action"), message = find("message");
  } else if (item.is_array() && (item.size() == 2 || item.size() == 3)) {
    hash = &item[0], action = &item[1];
    if (item.size() == 3) message = &item[2];
  }
  if (hash == nullptr || action == nullptr) return Err(ErrKind::Validation, kBadPlan);
  auto hash_text = text_at(*hash);
  if (!hash_text) return hash_text.err();
  auto action_text = text_at(*action);
  if (!action_text) return action_text.err();
  auto word = action_from_word(action_text.value());
  if (!word) return Err(ErrKind::Validation, "La acción del plan del rebase no es válida.");
  std::string message_text;
  if (message != nullptr) {
    auto text = text_at(*message);
    if (!text) return text.err();
    message_text = std::move(text).value();
  }
  return RebaseTodoItem{std::move(hash_text).value(), *word, std::move(message_text)};
}

}  // namespace

Result<std::vector<RebaseTodoItem>> plan_from_json(const Json& plan) {
  if (!plan.is_array()) return Err(ErrKind::Validation, kBadPlan);
  std::vector<RebaseTodoItem> items;
  items.reserve(plan.size());
  for (const Json& entry : plan) {
    auto item = item_from_json(entry);
    if (!item) return item.err();
    items.push_back(std::move(item).value());
  }
  return items;
}

Result<std::vector<RebaseTodoItem>> check_rebase_plan(const std::vector<RebaseTodoItem>& plan,
                                                      const std::vector<RebasePlanCommit>& commits) {
  if (plan.size() != commits.size())
    return Err(ErrKind::Validation, "El plan del rebase cambió desde el preview. Vuelve a cargarlo antes de ejecutar.");
  std::map<std::string_view, const RebasePlanCommit*> listed;
  for (const RebasePlanCommit& commit : commits) listed.emplace(commit.hash, &commit);

  std::vector<RebaseTodoItem> checked;
  checked.reserve(plan.size());
  std::set<std::string_view> seen;
  bool kept = false;
  for (const RebaseTodoItem& item : plan) {
    auto commit = listed.find(item.hash);
    if (commit == listed.end())
      return Err(ErrKind::Validation, "El plan contiene un commit que ya no pertenece al rango seleccionado.");
    if (!seen.insert(commit->first).second)
      return Err(ErrKind::Validation, "El plan del rebase contiene un commit repetido.");
    if (item.message.find('\0') != std::string::npos)
      return Err(ErrKind::Validation, "El mensaje de commit contiene un carácter no válido.");
    RebaseTodoItem entry = item;
    if (item.action == RebaseTodoAction::Reword && trim_view(item.message).empty())
      entry.message = commit->second->message;
    const bool folds = item.action == RebaseTodoAction::Squash || item.action == RebaseTodoAction::Fixup;
    if (folds && !kept) return Err(ErrKind::Validation, "squash y fixup necesitan un commit anterior que conservar.");
    if (item.action != RebaseTodoAction::Drop) kept = true;
    checked.push_back(std::move(entry));
  }
  if (!kept || seen.size() != commits.size())
    return Err(ErrKind::Validation,
               "El plan debe conservar al menos un commit y cubrir todos los commits del preview.");
  return checked;
}

}  // namespace tw::git::rebases
