// The desktop's own openers, run through the command runner in a separate process whose
// desktop is a temporary one: the default application of every type is a script that records
// what it was given, and the file manager is a stand-in service on a private session bus.
// No real application is ever started.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "../support/eventually.h"
#include "../support/process_gone.h"
#include "core/json.h"
#include "core/text.h"
#include "desktop_test_support.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;

class SystemOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip inside SetUp also keeps the test's body from running, so no test goes on without the
    // command runner.
    if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    gittest::init_repo(repo);
    gittest::commit_files(repo, {{"docs/notes.txt", "notas\n"}}, "inicio");
    root = fs::canonical(repo).string();
    // The script appends one line per argument, so the file holds the launches of a whole test in
    // the order they happened.
    desktoptest::write_script(dir / "record.sh", "printf '%s\\n' \"$@\" >> '" + record + "'\n");
    // This lies under the folder given as XDG_DATA_HOME, where applications are looked up. `%u`
    // hands over one item per launch, and the MimeType line covers the two types these tests open:
    // folders and plain text.
    gittest::write_file(dir / "data/applications/recorder.desktop",
                        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (dir / "record.sh") +
                            " %u\nMimeType=inode/directory;text/plain;\n");
    // Found through XDG_CONFIG_HOME, this makes the recorder the default for both types.
    gittest::write_file(dir / "config/mimeapps.list",
                        "[Default Applications]\ninode/directory=recorder.desktop\ntext/plain=recorder.desktop\n");
    // The system folders hold only the MIME database, so no installed application is known.
    fs::create_directories(dir / "system");
    // The database is still needed: it is what tells that a .txt file is text/plain, the type the
    // recorder is registered for.
    fs::create_directory_symlink("/usr/share/mime", dir / "system/mime");
    // An empty folder for XDG_CONFIG_DIRS, so that the machine's own default applications are not
    // read.
    fs::create_directories(dir / "system-config");
  }

  // Runs one command in the temporary desktop; answers the runner's JSON line.
  std::string invoke(const std::string& name, const Json& args, const std::string& bus_address) {
    platform::ChildSpec spec;
    spec.program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
    // The runner takes the command's name and its arguments as one JSON text. A refusal by the
    // command also comes back as JSON on standard output, so the tests compare that text whole.
    spec.args = {name, args.dump()};
    spec.cwd = dir.path();
    // Without these variables the child is not told to use the desktop portal and is given no
    // display of the real session.
    spec.env_remove = {"GTK_USE_PORTAL", "DISPLAY", "WAYLAND_DISPLAY"};
    spec.env_set = {{"XDG_DATA_HOME", dir / "data"},           {"XDG_CONFIG_HOME", dir / "config"},
                    {"XDG_DATA_DIRS", dir / "system"},         {"XDG_CONFIG_DIRS", dir / "system-config"},
                    {"DBUS_SESSION_BUS_ADDRESS", bus_address}, {"HOME", dir.path()}};
    auto run = platform::run_child(spec);
    // EXPECT is used because ASSERT cannot return from a function that gives back a value. It
    // checks only that the child ran properly, not what the command answered.
    EXPECT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
    return gittest::trimmed(run.out);
  }

  std::string recorded() { return gittest::read_file(record); }
  // Counts line ends, so a line still being written is not taken for a whole one. More lines than
  // asked also satisfy it; the tests then compare the full text to catch extra launches.
  bool recorded_lines(std::size_t count) {
    const std::string text = recorded();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
  }

  gittest::TempDir dir;
  std::string repo = dir / "repo";
  std::string record = dir / "recorded.txt";
  std::string root;
};

std::string file_uri(const std::string& path) {
  // The path must be absolute for this GLib call. The URI comes back escaped and owned by the
  // caller, so it is copied before being freed.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri;
  g_free(uri);
  return out;
}

// A private session bus; with `serve_file_manager`, a stand-in file manager on it records the
// items it is asked to show.
class PrivateBus {
 public:
  // The bus knows no activatable services, so asking for a missing name starts nothing.
  PrivateBus(const std::string& folder, bool serve_file_manager) {
    const std::string config = folder + "/bus.conf";
    gittest::write_file(config, "<busconfig><type>session</type><listen>unix:dir=" + folder +
                                    "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                                    "send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>\n");
    // The daemon keeps its standard output open, so its address goes through a file.
    const std::string printed = folder + "/bus.address";
    platform::ChildSpec spec;
    spec.program = "/bin/sh";
    // The shell is there for the redirections. The "sh" after the script becomes `$0`, so the
    // configuration is `$1` and the address file `$2`; as arguments, their paths are not read as
    // shell code. With `--fork` the first process ends once the daemon is set up, which lets
    // `run_child` return.
    spec.args = {
        "-c",
        "exec /usr/bin/dbus-daemon --config-file=\"$1\" --fork --print-address=1 --print-pid=1 >\"$2\" 2>/dev/null",
        "sh", config, printed};
    spec.cwd = "/";
    auto run = platform::run_child(spec);
    const std::string out = gittest::read_file(printed);
    auto lines = split_lines(out);
    // Leaving here keeps `ready_` false and `pid_` at 0, so the test stops at its `ready()` check
    // and the destructor has no process to end.
    if (run.exit_code != 0 || lines.size() < 2) return;
    address_ = std::string(lines[0]);
    pid_ = std::stoi(std::string(lines[1]));
    // `address_` is set before the thread starts, because `serve` reads it without a lock.
    if (serve_file_manager) thread_ = std::thread([this] { serve(); });
    // The name must be owned before a test sends its request; otherwise the opener would find no
    // file manager and take its other road. The wait ends when `serve` sets `serving_`.
    ready_ = !serve_file_manager || testsupport::eventually([this] { return serving_.load(); });
  }
  ~PrivateBus() {
    // The thread ends first, so `serve` can close its connection while the daemon is still
    // running.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // The daemon removes its socket from the test's folder as it ends: the folder goes only
    // after it has.
    if (pid_ > 0 && ::kill(pid_, SIGTERM) == 0 &&
        !testsupport::eventually([this] { return testsupport::process_gone(pid_); }))
      ::kill(pid_, SIGKILL);
  }
  bool ready() const { return ready_ && !address_.empty(); }
  const std::string& address() const { return address_; }
  std::vector<std::string> shown() {
    // `on_call` fills the list from the serving thread, so it is copied under the lock.
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  // GDBus takes plain function pointers, so this is static and gets its object through the user
  // data given at registration.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* bus = static_cast<PrivateBus*>(self);
    if (std::string(method) == "ShowItems") {
      GVariantIter* uris = nullptr;
      const gchar* startup = nullptr;
      // "as" yields an iterator that must be freed, while "&s" only lends a pointer into the
      // message. Each URI is lent in the same way, so it is copied into a string.
      g_variant_get(parameters, "(as&s)", &uris, &startup);
      const gchar* uri = nullptr;
      std::lock_guard lock(bus->mutex_);
      while (g_variant_iter_next(uris, "&s", &uri)) bus->shown_.emplace_back(uri);
      g_variant_iter_free(uris);
    }
    // The reply goes out after the URIs are stored, so a caller that waited for it already finds
    // them in `shown()`.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve() {
    GError* error = nullptr;
    GMainContext* context = g_main_context_new();
    // GDBus delivers an object's calls to the context that was the thread's default at
    // registration. Pushing a private one first makes `on_call` run in this thread, from the loop
    // below.
    g_main_context_push_thread_default(context);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startupId' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{&PrivateBus::on_call, nullptr, nullptr, {}};
    if (connection != nullptr && node != nullptr) {
      // The object is registered before the name is requested, so whoever sees the name finds a
      // handler already in place.
      g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      GVariant* owned = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (owned != nullptr) {
        g_variant_unref(owned);
        serving_ = true;
      }
      while (!stop_) g_main_context_iteration(context, FALSE), std::this_thread::yield();
    }
    // Clean-up releases only what was created, since the connection or the description may be null
    // after a failure. The context is popped by the thread that pushed it, and released last.
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (connection != nullptr) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::string address_;
  // Zero means that no daemon was started. The destructor tests for it because `kill` with 0 would
  // signal the test's own process group.
  int pid_ = 0;
  bool ready_ = false;
  // Started in the constructor's body, when the members declared after it already exist.
  std::thread thread_;
  std::atomic<bool> serving_{false};
  // The serving loop never blocks waiting for events, so it notices this flag without being woken.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST_F(SystemOpener, FilesAndFoldersOpenWithTheirDefaultApplication) {
  // No socket exists at this address, so opening files and folders must work with no session bus
  // at all.
  const std::string no_bus = "unix:path=" + (dir / "no-bus");
  EXPECT_EQ(invoke("open_repository_folder", {{"repoPath", repo}}, no_bus), R"({"ok":null})");
  // The runner may answer before the application it launched has written its line. Waiting here
  // also fixes the order of the two lines compared at the end.
  ASSERT_TRUE(testsupport::eventually([&] { return recorded_lines(1); }));
  EXPECT_EQ(invoke("open_repository_file",
                   {{"repoPath", repo}, {"filePath", "docs/notes.txt"}, {"showInFolder", false}}, no_bus),
            R"({"ok":null})");
  ASSERT_TRUE(testsupport::eventually([&] { return recorded_lines(2); }));
  EXPECT_EQ(recorded(), root + "\n" + root + "/docs/notes.txt\n");
}

TEST_F(SystemOpener, RefusedPathsLaunchNothing) {
  const std::string no_bus = "unix:path=" + (dir / "no-bus");
  // The path leads back to a real file inside the repository and is still refused, because of its
  // "..". In the next call the explicit length of 19 (14 characters, the NUL and 4 more) keeps the
  // string from ending at the NUL.
  EXPECT_EQ(invoke("open_repository_file",
                   {{"repoPath", repo}, {"filePath", "../repo/docs/notes.txt"}, {"showInFolder", false}}, no_bus),
            R"({"error":"La ruta del archivo debe ser relativa al repositorio.","kind":"validation"})");
  // A NUL byte would cut the path to the file before it ("docs/notes.txt").
  EXPECT_EQ(invoke("open_repository_file",
                   {{"repoPath", repo}, {"filePath", std::string("docs/notes.txt\0.bak", 19)}, {"showInFolder", false}},
                   no_bus),
            R"({"error":"El archivo seleccionado no tiene una ruta válida.","kind":"validation"})");
  // record.sh does exist in the folder the runner works in, so only the demand for an absolute
  // path can stop it.
  EXPECT_EQ(invoke("open_repository_in_editor", {{"repoPath", repo}, {"editorPath", "record.sh"}}, no_bus),
            R"({"error":"Selecciona una ruta absoluta al IDE.","kind":"validation"})");
  // Nothing of the launches above reaches the recorder (a later launch would be seen first).
  EXPECT_EQ(invoke("open_repository_folder", {{"repoPath", repo}}, no_bus), R"({"ok":null})");
  ASSERT_TRUE(testsupport::eventually([&] { return recorded_lines(1); }));
  EXPECT_EQ(recorded(), root + "\n");
}

TEST_F(SystemOpener, ShowInFolderAsksTheFileManagerToSelectTheFile) {
  // The bus is local to the test's body, so it ends before the fixture removes the folder that
  // holds its socket.
  PrivateBus bus(dir.path(), true);
  ASSERT_TRUE(bus.ready());
  EXPECT_EQ(invoke("open_repository_file", {{"repoPath", repo}, {"filePath", "docs/notes.txt"}, {"showInFolder", true}},
                   bus.address()),
            R"({"ok":null})");
  EXPECT_EQ(bus.shown(), std::vector<std::string>{file_uri(root + "/docs/notes.txt")});
  // The file manager took the request, so the default application must not be started as well.
  EXPECT_EQ(recorded(), "");
}

TEST_F(SystemOpener, WithoutAFileManagerOnTheBusTheFilesFolderOpens) {
  // Here the bus answers but nobody owns the file manager's name. The opener must then fall back
  // to the default application for the file's folder, "docs", and not for the file.
  PrivateBus bus(dir.path(), false);
  ASSERT_TRUE(bus.ready());
  EXPECT_EQ(invoke("open_repository_file", {{"repoPath", repo}, {"filePath", "docs/notes.txt"}, {"showInFolder", true}},
                   bus.address()),
            R"({"ok":null})");
  ASSERT_TRUE(testsupport::eventually([&] { return recorded_lines(1); }));
  EXPECT_EQ(recorded(), root + "/docs\n");
}

}  // namespace
}  // namespace tw::desktop
