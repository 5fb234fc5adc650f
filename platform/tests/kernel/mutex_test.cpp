// CreateMutexW: a second holder, in this process or another, is told ERROR_ALREADY_EXISTS;
// closing the handle or ending the process releases the mutex.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include <win32/windows.h>

#include "kernel/lock_folder.h"

#include "test_support.h"

namespace {

// Checks mutexes as markers of a running holder: the tests ask who created a name first and never
// wait for ownership. CreateMutexW returns a handle in both cases, so only GetLastError, read
// straight after it, tells a new mutex from an existing one. The fixture points CHECKPASS_LOCK_DIR
// at a temporary folder, which keeps the names away from other programs; two tests remove the
// setting to reach the user's own folder. The tests across processes fork children, and where a
// child must hold the lock for a while, pipes fix the order of events.
class NamedMutexes : public ::testing::Test {
 protected:
  void SetUp() override { environment_.Set("CHECKPASS_LOCK_DIR", locks_.path()); }

  // Declared before environment_, so it is destroyed after it: the folder outlives the object that
  // manages the setting naming it.
  TempFolder locks_;
  ScopedEnvironment environment_;
};

TEST_F(NamedMutexes, SecondHolderInTheSameProcessIsToldItExists) {
  HANDLE first = CreateMutexW(nullptr, TRUE, u"qelmor_check_password_sem");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, u"qelmor_check_password_sem");
  // An existing name still yields a handle of its own, so there are two to close before the name
  // is free again.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second, first);
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(CloseHandle(first));

  // Released: the next one is the first again.
  HANDLE again = CreateMutexW(nullptr, TRUE, u"qelmor_check_password_sem");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
  EXPECT_FALSE(ReleaseMutex(again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(NamedMutexes, NamesThatDifferOnlyInUnsafeCharactersStayApart) {
  // Used directly as file names, some of these would name a subfolder or the parent folder;
  // replacing the awkward characters with "_" would make "a/b" and "a_b" the same lock.
  const char16_t* names[] = {u"a/b", u"a_b", u"a b", u"a\\b", u"..", u"\u53e3\u4ee4"};
  std::vector<HANDLE> handles;
  for (const char16_t* name : names) {
    HANDLE handle = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << Narrow(name);
    // The handles stay open through the loop, so two names that share a lock would show up as
    // ERROR_ALREADY_EXISTS.
    handles.push_back(handle);
  }
  // Every lock file sits in the lock folder itself.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(locks_.path()))
    EXPECT_EQ(entry.path().parent_path().string(), locks_.path());
  for (HANDLE handle : handles) CloseHandle(handle);
}

TEST_F(NamedMutexes, HolderInAnotherProcessIsSeenUntilItEnds) {
  // One pipe for each direction: the child reports that it holds the mutex, and the parent later
  // tells it to end.
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  // The fork comes before the parent creates the mutex, so the child inherits no handle to it.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE mine = CreateMutexW(nullptr, TRUE, u"kernel-test-cross-process");
    char created = (mine && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
    (void)!::write(to_parent[1], &created, 1);
    // Blocks until the parent writes, which keeps the mutex held while the parent tries the name.
    char go;
    (void)!::read(to_child[0], &go, 1);
    ::_exit(0);  // ends without closing: the process's end releases it
  }
  char created = 0;
  // Waiting for this byte ensures the child has made its attempt; without it the parent could get
  // to the name first.
  ASSERT_EQ(::read(to_parent[0], &created, 1), 1);
  EXPECT_EQ(created, 'y');

  HANDLE second = CreateMutexW(nullptr, TRUE, u"kernel-test-cross-process");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Closed before the child ends, so that success at the last attempt depends on the child alone.
  CloseHandle(second);

  char go = 'x';
  ASSERT_EQ(::write(to_child[1], &go, 1), 1);
  int status = 0;
  // The child must be gone before the next attempt, or its lock could still be there.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  HANDLE after = CreateMutexW(nullptr, TRUE, u"kernel-test-cross-process");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(after);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

TEST_F(NamedMutexes, ChildProcessIsToldTheParentHoldsIt) {
  HANDLE held = CreateMutexW(nullptr, TRUE, u"kernel-test-parent-holds");
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Tries the name in a new process and reports by exit code: 0 for a new mutex, 1 for an existing
  // one, 2 for no handle, and -1 if the child did not exit normally. The child leaves through
  // _exit, so it does not run the destructors of the fixture it copied.
  auto probe = [] {
    pid_t child = ::fork();
    if (child == 0) {
      HANDLE mine = CreateMutexW(nullptr, TRUE, u"kernel-test-parent-holds");
      ::_exit(!mine ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(probe(), 1);  // already exists
  CloseHandle(held);
  EXPECT_EQ(probe(), 0);  // released by the close
}

// A lock folder that was named but cannot be used gives no mutex: it is not swapped for the
// usual folder, where it would meet the copies it was to be kept apart from.
TEST_F(NamedMutexes, ANamedLockFolderThatCannotBeUsedGivesNoMutex) {
  const std::string missing = locks_.path() + "/missing";
  const std::string open_to_all = locks_.path() + "/open";
  ASSERT_EQ(::mkdir(open_to_all.c_str(), 0755), 0);
  for (const std::string& folder : {missing, open_to_all, std::string("relative")}) {
    environment_.Set("CHECKPASS_LOCK_DIR", folder);
    EXPECT_EQ(CreateMutexW(nullptr, TRUE, u"kernel-test-named-folder"), nullptr) << folder;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << folder;
  }
}

TEST_F(NamedMutexes, WithoutTheTestSettingTheUsersOwnTemporaryFolderIsUsed) {
  environment_.Set("CHECKPASS_LOCK_DIR", std::nullopt);
  // This folder is shared by all runs of the same user, so the process id keeps their names apart.
  const std::u16string name = Wide("kernel-test-own-folder-" + std::to_string(::getpid()));
  HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  std::string folder = "/tmp/checkpass-" + std::to_string(::getuid());
  struct stat info;
  // lstat does not follow links, so a link at this path would fail the directory check.
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  CloseHandle(second);
  CloseHandle(first);
}

// The environment differs between processes of one user (su -, sudo -u, cron): the lock
// does not depend on it.
TEST_F(NamedMutexes, ProcessesWithDifferentEnvironmentsFindTheSameLock) {
  environment_.Set("CHECKPASS_LOCK_DIR", std::nullopt);
  const std::u16string name = Wide("kernel-test-environments-" + std::to_string(::getpid()));
  TempFolder elsewhere;
  struct Environment {
    std::optional<std::string> runtime, tmpdir, home;
  };
  // The two environments disagree on all three variables, so a lock folder derived from any of
  // them would differ between the processes.
  const Environment first_environment{locks_.path(), locks_.path(), locks_.path()};
  const Environment second_environment{std::nullopt, elsewhere.path(), elsewhere.path()};
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  // Called only in the children, so the parent's environment is untouched. A missing value removes
  // the variable, since an inherited one would blur the difference.
  auto apply = [](const Environment& e) {
    for (const auto& [variable, value] : {std::pair{"XDG_RUNTIME_DIR", e.runtime},
                                          std::pair{"TMPDIR", e.tmpdir}, std::pair{"HOME", e.home}})
      if (value)
        setenv(variable, value->c_str(), 1);
      else
        unsetenv(variable);
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    apply(first_environment);
    HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
    char created = (mine && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
    (void)!::write(to_parent[1], &created, 1);
    char go;
    (void)!::read(to_child[0], &go, 1);
    ::_exit(0);
  }
  char created = 0;
  ASSERT_EQ(::read(to_parent[0], &created, 1), 1);
  EXPECT_EQ(created, 'y');
  // Forked from the parent, not from the first child, and only after that child has reported; it
  // can learn of the lock only through the lock folder.
  pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    apply(second_environment);
    HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
    ::_exit(!mine ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the second environment did not see the first's lock";
  char go = 'x';
  // The first child is released only now, so it held the lock during the second child's whole
  // attempt.
  ASSERT_EQ(::write(to_child[1], &go, 1), 1);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

TEST_F(NamedMutexes, UnnamedMutexesAreIndependent) {
  HANDLE a = CreateMutexW(nullptr, TRUE, nullptr);
  HANDLE b = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The first mutex is still open, yet the second counts as new: without a name there is nothing
  // to share.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(a);
  CloseHandle(b);
}

}  // namespace

// A /tmp/checkpass-<uid> made by another user (or a link in its place) would leave every
// copy without the lock, and each would run a window of its own: the user's runtime folder
// takes its place, the same one for every copy. The roots are folders of the test's own.
class LockFolderFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    temporary_ = root_.path() + "/tmp";
    runtime_ = root_.path() + "/run-user";
    ASSERT_EQ(::mkdir(temporary_.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(temporary_.c_str(), 01777), 0);  // as /tmp, whatever the umask
    ASSERT_EQ(::mkdir(runtime_.c_str(), 0755), 0);
    own_runtime_ = runtime_ + "/" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(own_runtime_.c_str(), 0700), 0);
  }
  std::string Shared() const { return temporary_ + "/checkpass-" + std::to_string(::getuid()); }

  TempFolder root_;
  std::string temporary_, runtime_, own_runtime_;
};

TEST_F(LockFolderFallback, TheSharedNameIsUsedWhileItIsTheUsers) {
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), Shared());
  struct stat info {};
  ASSERT_EQ(::lstat(Shared().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), Shared());
}

TEST_F(LockFolderFallback, ALinkOrAnOpenFolderInItsPlaceSendsTheLockToTheRuntimeFolder) {
  const std::string fallback = own_runtime_ + "/checkpass";
  ASSERT_EQ(::symlink(own_runtime_.c_str(), Shared().c_str()), 0);
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), fallback);
  ASSERT_EQ(::unlink(Shared().c_str()), 0);
  ASSERT_EQ(::mkdir(Shared().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Shared().c_str(), 0777), 0);
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), fallback);
  EXPECT_TRUE(platform::IsPrivateFolder(fallback, ::getuid()));
  // Without a runtime folder of the user's there is no safe place at all.
  ASSERT_EQ(::chmod(own_runtime_.c_str(), 0777), 0);
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), "");
}

// Another local user makes the name first: a child of the test turned into that user (here
// "nobody") creates the folder in the shared root, as an attacker would.
TEST_F(LockFolderFallback, AFolderAnotherUserMadeIsLeftAndCopiesStillMeet) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as a second local user";
  constexpr uid_t kOther = 65534;
  const std::string shared = Shared();
  ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);  // the other user may reach the root
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(2);
    ::_exit(::mkdir(shared.c_str(), 0755) == 0 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other user made nothing (" << status << ")";
  struct stat info {};
  ASSERT_EQ(::lstat(shared.c_str(), &info), 0);
  ASSERT_EQ(info.st_uid, kOther);

  const std::string fallback = own_runtime_ + "/checkpass";
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), fallback);
  // A second copy makes the same choice, so the two meet in one lock.
  EXPECT_EQ(platform::LockFolderUnder(temporary_, runtime_, ::getuid()), fallback);
}
