// Critical sections, version, thread and process ids, ticks and Sleep.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <win32/windows.h>

namespace {

// Entries are counted per owner: three enters, the Try among them, need three leaves before
// another thread gets in. The probes run with the count at 3, 1 and 0.
TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);  // the owner enters again
  EXPECT_TRUE(TryEnterCriticalSection(&section));

  BOOL other_got_it = TRUE;
  // The probe needs its own thread, since the owner's Try would just enter again. The join ends
  // the write to other_got_it before the check reads it.
  std::thread([&] { other_got_it = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(other_got_it);

  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] { other_got_it = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(other_got_it);  // still entered once
  LeaveCriticalSection(&section);

  std::thread([&] {
    other_got_it = TryEnterCriticalSection(&section);
    // The thread that entered must leave before it ends, or the section would still be owned when
    // it is deleted below.
    if (other_got_it) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(other_got_it);
  DeleteCriticalSection(&section);
}

// The counter is a plain long, so only the section keeps increments from being lost: 4 threads
// times 10000 must give exactly 40000.
TEST(CriticalSections, SerialiseCountingFromManyThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        ++counter;
        LeaveCriticalSection(&section);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

TEST(ProcessAndTime, VersionIsSixPointOne) {
  // The major version sits in the low byte and the minor in the next, so 6.1 makes the low word
  // 0x0106.
  DWORD version = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(version)), 6);
  EXPECT_EQ(HIBYTE(LOWORD(version)), 1);
  EXPECT_EQ(version & 0x80000000u, 0u);  // NT family
}

TEST(ProcessAndTime, ThreadsHaveTheirOwnIdsAndLastErrors) {
  DWORD main_id = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  SetLastError(ERROR_FILE_NOT_FOUND);
  // Starting at 99 shows that the ERROR_SUCCESS checked below was really read in the new thread.
  DWORD other_id = 0, other_error = 99;
  std::thread([&] {
    other_id = GetCurrentThreadId();
    other_error = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  }).join();
  EXPECT_NE(other_id, main_id);
  EXPECT_NE(other_id, 0u);
  EXPECT_EQ(other_error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetCurrentThreadId(), main_id);
}

TEST(ProcessAndTime, AForkedChildHasItsOwnThreadId) {
  // An id remembered from before the fork would be copied into the child, and the comparison with
  // its pid would then fail.
  const DWORD parent_id = GetCurrentThreadId();  // known to this thread before the fork
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's one thread is the process's first: its id is the child's pid.
    const DWORD ids[2] = {GetCurrentThreadId(), static_cast<DWORD>(::getpid())};
    // The ids go back through the pipe because a failed expectation in the child would not be
    // counted in the parent.
    const bool written = ::write(pipe_ends[1], ids, sizeof ids) == sizeof ids;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  DWORD ids[2] = {};
  EXPECT_EQ(::read(pipe_ends[0], ids, sizeof ids), static_cast<ssize_t>(sizeof ids));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_NE(ids[0], parent_id);
  EXPECT_EQ(GetCurrentThreadId(), parent_id);
}

TEST(ProcessAndTime, SleepWaitsAtLeastItsTimeOnTheTickCount) {
  ULONGLONG before64 = GetTickCount64();
  DWORD before = GetTickCount();
  Sleep(30);
  // For example, from 0xFFFFFFF0 to 0x0000000E the difference is 30.
  EXPECT_GE(GetTickCount() - before, 30u);  // unsigned difference: correct across a wrap
  EXPECT_GE(GetTickCount64() - before64, 30u);
}

TEST(Interlocked, IncrementAndDecrementReturnTheNewValue) {
  LONG value = 5;
  // Returning the old value instead would give 5 here and 6 on the next line.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
}

}  // namespace
