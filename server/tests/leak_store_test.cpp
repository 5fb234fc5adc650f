// The store of the served set across replacements: no thread keeps a replaced set past the
// requests it was running, whether it serves again or not.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "store/leak_set.h"
#include "store/md5_hasher.h"

namespace checkpass::server {
namespace {

using namespace std::chrono_literals;

Md5Digest Md5Of(std::string_view password) {
  return Md5Hasher().Hash(password);
}

std::shared_ptr<const LeakSet> SetOf(std::initializer_list<std::string_view> passwords) {
  std::vector<Md5Digest> digests;
  for (const std::string_view password : passwords) digests.push_back(Md5Of(password));
  LeakSet set;
  set.Add(DigestSet::FromDigests(std::move(digests)));
  return std::make_shared<const LeakSet>(std::move(set));
}

TEST(LeakStore, AReplacedSetGoesOnceTheRequestsRunningOnItEnd) {
  std::weak_ptr<const LeakSet> first;
  LeakStore store([&] {
    auto set = SetOf({"letmein"});
    first = set;
    return set;
  }());
  // Threads that served from the first set and now wait idle, as serving threads do.
  std::promise<void> replaced;
  std::shared_future<void> replaced_seen = replaced.get_future().share();
  std::vector<std::thread> idle;
  idle.reserve(3);
  std::atomic<int> served{0};
  for (int i = 0; i < 3; ++i) {
    idle.emplace_back([&] {
      EXPECT_TRUE(store.Current()->Contains(Md5Of("letmein")));
      ++served;
      replaced_seen.wait();
      EXPECT_TRUE(store.Current()->Contains(Md5Of("dragon")));
    });
  }
  // One thread in the middle of a request on the first set.
  std::promise<void> leased;
  std::promise<void> finish;
  std::thread busy([&] {
    const LeakStore::Lease lease = store.Current();
    leased.set_value();
    finish.get_future().wait();
    EXPECT_TRUE(lease->Contains(Md5Of("letmein")));  // still readable to its end
  });
  leased.get_future().wait();
  while (served < 3) std::this_thread::yield();
  // The main thread took the set too, as the service's listening line does.
  EXPECT_EQ(store.Current()->size(), 1u);

  auto replacing = std::async(std::launch::async, [&] { store.Replace(SetOf({"dragon"})); });
  EXPECT_EQ(replacing.wait_for(100ms), std::future_status::timeout);  // waits for the request
  EXPECT_FALSE(first.expired());
  finish.set_value();
  replacing.get();
  EXPECT_TRUE(first.expired());  // no thread, idle or not, holds it any more
  replaced.set_value();
  busy.join();
  for (std::thread& thread : idle) thread.join();
}

TEST(LeakStore, LeasesNestAndAThreadMayReplaceDuringItsOwn) {
  LeakStore store(SetOf({"letmein"}));
  LeakStore other(SetOf({"dragon"}));
  std::weak_ptr<const LeakSet> first = store.Snapshot();
  {
    const LeakStore::Lease outer = store.Current();
    {
      const LeakStore::Lease inner = other.Current();  // another store, nested
      EXPECT_TRUE(inner->Contains(Md5Of("dragon")));
    }
    store.Replace(SetOf({"monkey"}));
    {
      const LeakStore::Lease inner = store.Current();  // the new set, beside the old
      EXPECT_TRUE(inner->Contains(Md5Of("monkey")));
    }
    EXPECT_TRUE(outer->Contains(Md5Of("letmein")));
    EXPECT_FALSE(first.expired());
  }
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(store.Current()->Contains(Md5Of("monkey")));
}

}  // namespace
}  // namespace checkpass::server
