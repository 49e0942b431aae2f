/*
 * Runs the page's file choosers and message boxes as native GTK dialogs and hands each outcome to
 * a callback as JSON. run_dialog picks the dialog by operation name on the main thread; the
 * helpers read loosely typed arguments, replacing whatever is absent or of the wrong type with a
 * default. Each dialog runs its own nested loop until the user responds, so the callback comes
 * only after that.
 */
#include "shell/dialogs.h"

#include "shell/desktop_app.h"

namespace tw {
namespace {

// Arguments that aren't an object, a missing key and a non-string value all give the fallback; an
// empty string that is present is kept.
std::string text_arg(const Json& args, const char* key, const char* fallback = "") {
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

// Only a JSON true counts: the text "true" or the number 1 reads as false.
bool flag_arg(const Json& args, const char* key) {
  if (!args.is_object()) return false;
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// Folder or file chooser; answers the chosen path (a list when several may be chosen) or null.
Result<Json> choose(GtkWindow* parent, const Json& args, bool save) {
  const bool directory = flag_arg(args, "directory");
  // Saving names a single file, so a request for several is dropped and the answer stays one path.
  const bool multiple = flag_arg(args, "multiple") && !save;
  const std::string title = text_arg(args, "title", save ? "Guardar" : "Abrir");
  GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, save ? "_Guardar" : "_Abrir", "_Cancelar");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(fc, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  const std::string start = text_arg(args, "defaultPath");
  if (!start.empty()) gtk_file_chooser_set_current_folder(fc, start.c_str());

  // Stays null when the user cancels, which the page can tell apart from a path or a list.
  Json answer(nullptr);
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (multiple) {
      answer = Json::array();
      // Both the list and its strings belong to the caller: each name is copied into the answer
      // before it is freed, then the list's nodes go.
      GSList* files = gtk_file_chooser_get_filenames(fc);
      for (GSList* f = files; f; f = f->next) {
        answer.push_back(static_cast<char*>(f->data));
        g_free(f->data);
      }
      g_slist_free(files);
    } else if (char* file = gtk_file_chooser_get_filename(fc)) {
      answer = file;
      g_free(file);
    }
  }
  // A native chooser is a plain GObject, not a widget, so it is released by unref rather than
  // destroyed.
  g_object_unref(chooser);
  return answer;
}

// Message box; with buttons "okCancel" it is a confirmation answering true or false.
Result<Json> message(GtkWindow* parent, const Json& args) {
  const std::string kind = text_arg(args, "kind", "info");
  GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                            : GTK_MESSAGE_INFO;
  const bool confirm = text_arg(args, "buttons") == "okCancel";
  // The text goes through "%s" so that a percent sign in it, as in "50% done", isn't read as a
  // format directive. A confirmation shows the question type whatever kind was asked for.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, confirm ? GTK_MESSAGE_QUESTION : type,
                             confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text_arg(args, "message").c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), text_arg(args, "title", "Tarnwick").c_str());
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the box by its frame or with Escape gives another response code, so it answers false
  // just as Cancel does.
  return Json(response == GTK_RESPONSE_OK);
}

}  // namespace

void run_dialog(DesktopApp& app, const std::string& label, const std::string& op, const Json& args,
                std::function<void(Result<Json>)> done) {
  // Answer from a later main-loop turn so the page's call is never answered re-entrantly.
  app.post_to_main([&app, label, op, args, done = std::move(done)] {
    // Looked up when the task runs; if the window is gone, the parent is null and the dialog opens
    // without one.
    GtkWindow* parent = app.gtk_window(label);
    if (op == "open") return done(choose(parent, args, false));
    if (op == "save") return done(choose(parent, args, true));
    if (op == "message") return done(message(parent, args));
    done(Err(ErrKind::NotFound, "Command plugin:dialog|" + op + " not found"));
  });
}

}  // namespace tw
