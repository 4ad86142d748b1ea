/*
 * Checks a registry that hands out integer keys for live objects and finds the object again by key
 * and type. A LiveKey member ties the key to the lifetime of its owner, so a lookup after
 * destruction gives null. The tests cover order, revocation, type separation and use from several
 * threads.
 */
#include "base/live_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "base/thread.h"

namespace {

// The member initializer passes the enclosing object, so the key is registered during construction
// and revoked when the member is destroyed.
struct Request {
    base::LiveKey<Request> key{this};
};
struct Session {
    base::LiveKey<Session> key{this};
};

TEST(LiveObjectsTest, KeysAreMonotonicAndRevokedAtDestruction) {
    auto a = std::make_unique<Request>();
    auto b = std::make_unique<Request>();
    const uint32_t ka = a->key.key(), kb = b->key.key();
    EXPECT_NE(0u, ka);
    EXPECT_GT(kb, ka);
    EXPECT_EQ(a.get(), base::LookupLive<Request>(ka));
    EXPECT_EQ(b.get(), base::LookupLive<Request>(kb));

    a.reset();
    EXPECT_EQ(nullptr, base::LookupLive<Request>(ka));  // a late answer finds nothing
    auto c = std::make_unique<Request>();
    EXPECT_GT(c->key.key(), kb);  // never reused
    EXPECT_EQ(nullptr, base::LookupLive<Request>(ka));

    EXPECT_EQ(nullptr, base::LookupLive<Request>(0));
    EXPECT_EQ(nullptr, base::LookupLive<Request>(0xFFFFFFFF));
    // Revoking an old key or zero must do no harm, since the destructor has already revoked ka.
    base::RevokeLiveObject(ka);  // twice: ignored
    base::RevokeLiveObject(0);
}

TEST(LiveObjectsTest, AKeyNeverReachesAnObjectOfAnotherKind) {
    Session s;
    Request r;
    EXPECT_EQ(nullptr, base::LookupLive<Request>(s.key.key()));
    EXPECT_EQ(nullptr, base::LookupLive<Session>(r.key.key()));
    EXPECT_EQ(&s, base::LookupLive<Session>(s.key.key()));
}

TEST(LiveObjectsTest, ThreadsGetDistinctKeys) {
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<uint32_t>> keys(kThreads);
    std::vector<std::unique_ptr<base::Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<base::Thread>());
        ASSERT_TRUE(threads.back()->Start([&keys, t] {
            for (int i = 0; i < kEach; ++i) {
                Request r;
                // The key is recorded only if it leads back to this very object, so the size check
                // below also proves that each lookup worked. The object dies at the end of the
                // pass, while other threads register theirs.
                if (base::LookupLive<Request>(r.key.key()) == &r) keys[t].push_back(r.key.key());
            }
        }));
    }
    for (auto& th : threads) th->Join();
    std::set<uint32_t> all;
    for (auto& k : keys) {
        EXPECT_EQ(static_cast<size_t>(kEach), k.size());
        EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
        all.insert(k.begin(), k.end());
    }
    // A set drops duplicates, so 4 * 2000 = 8000 entries mean that no two threads got the same
    // key.
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), all.size());
}

}  // namespace
