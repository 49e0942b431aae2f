// Reading a session shell's output pipe: what arrives while the reader looks without sleeping
// and what arrives after it has gone to sleep, the pipe's end, and a wait with nothing to read.
#include "terminal/shell_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../support/eventually.h"

namespace tw::terminal {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  void put(const std::string& text) const { ASSERT_EQ(::write(write, text.data(), text.size()), ssize_t(text.size())); }
  void close_write() {
    ::close(write);
    write = -1;
  }
  ~Pipe() {
    if (write >= 0) ::close(write);
  }
};

TEST(ShellOutputWait, TextIsTakenWhetherItCameBeforeDuringOrAfterTheSpin) {
  for (microseconds spin : {microseconds(0), microseconds(100), microseconds(200'000)}) {
    Pipe pipe;
    ShellOutput output(pipe.read);
    std::string into;
    pipe.put("ya estaba\n");
    EXPECT_EQ(output.receive(into, milliseconds(60'000), spin), ShellOutput::Wait::Chunk);
    EXPECT_EQ(into, "ya estaba\n");

    // Written by another thread while this one waits, possibly past the spin.
    std::thread writer([&] { pipe.put("llega luego\n"); });
    std::string later;
    while (later.size() < 12) ASSERT_EQ(output.receive(later, milliseconds(60'000), spin), ShellOutput::Wait::Chunk);
    writer.join();
    EXPECT_EQ(later, "llega luego\n");

    std::string nothing;
    EXPECT_EQ(output.receive(nothing, milliseconds(0), spin), ShellOutput::Wait::Timeout) << spin.count();
    EXPECT_EQ(nothing, "");

    pipe.put("\xE2\x82");  // the first two bytes of a three-byte character, then the end
    pipe.close_write();
    std::string tail;
    ShellOutput::Wait wait = ShellOutput::Wait::Chunk;
    while (wait == ShellOutput::Wait::Chunk) wait = output.receive(tail, milliseconds(60'000), spin);
    EXPECT_EQ(wait, ShellOutput::Wait::Disconnected);
    EXPECT_EQ(tail, "\xEF\xBF\xBD");  // a character cut short by the end stays cut short
  }
}

TEST(ShellOutputWait, ALookNeverSleepsAndGivesWayToAReaderThatWaits) {
  Pipe pipe;
  ShellOutput output(pipe.read);
  std::string into;
  pipe.put("listo\n");
  EXPECT_EQ(output.look(into, microseconds(100)), ShellOutput::Wait::Chunk);
  EXPECT_EQ(into, "listo\n");
  EXPECT_EQ(output.look(into, microseconds(100)), ShellOutput::Wait::Timeout);

  // Another reader waits on the silent pipe: a look, a drain and a discard that must not wait
  // come back at once with nothing.
  std::string waited;
  std::thread reader([&] { EXPECT_EQ(output.receive(waited, milliseconds(60'000)), ShellOutput::Wait::Chunk); });
  ASSERT_TRUE(testsupport::eventually([&] { return !output.discard(true); }));
  EXPECT_EQ(output.look(into, microseconds(100)), ShellOutput::Wait::Timeout);
  output.drain(into, true);
  EXPECT_EQ(into, "listo\n");
  pipe.put("para el otro\n");
  reader.join();
  EXPECT_EQ(waited, "para el otro\n");

  pipe.close_write();
  EXPECT_EQ(output.look(into, microseconds(100)), ShellOutput::Wait::Chunk);  // the end itself
  EXPECT_EQ(output.look(into, microseconds(100)), ShellOutput::Wait::Disconnected);
  EXPECT_EQ(into, "listo\n");
}

}  // namespace
}  // namespace tw::terminal
