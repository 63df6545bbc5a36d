// A stand-in for a hung Wine program told to end: Wine answers TERM by ending one thread, so at
// the first TERM this program's first thread ends while another runs on. Its stat line then says
// Z, as of a process that ended, until the last thread ends; later TERMs change nothing, and only
// KILL ends it. It never says it is ready.
//   first_thread_ends LOCK_FILE SECONDS
// It holds LOCK_FILE locked (flock) as long as any thread of it runs, so a test can tell that it
// has ended without its number, and ends by itself after SECONDS, outliving no test.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* RunOn(void* seconds) {
  ::sleep(*static_cast<unsigned*>(seconds));
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: first_thread_ends LOCK_FILE SECONDS\n", stderr);
    return 2;
  }
  const int lock = ::open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  static unsigned seconds = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  // TERM blocked in both threads: only the sigwait below takes it, and after it none.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  pthread_t other;
  if (pthread_create(&other, nullptr, RunOn, &seconds) != 0) return 1;
  int received = 0;
  sigwait(&term, &received);
  pthread_exit(nullptr);
}
