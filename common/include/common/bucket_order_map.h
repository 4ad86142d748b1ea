// A hash map that enumerates in the order of the framework's hash maps: buckets in ascending
// order and, inside a bucket, the entry added last first. Where the winner of a search over several
// entries depends on that order (the bourse map of the code tables), this map keeps it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class BucketOrderMap {
  public:
    using BucketOf = size_t (*)(const Key& key, size_t bucketCount);

    BucketOrderMap(size_t bucketCount, BucketOf bucketOf)
        : buckets_(bucketCount == 0 ? 1 : bucketCount), bucketOf_(bucketOf) {}

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Value* Find(const Key& key) {
        for (auto& entry : Bucket(key)) {
            if (entry.first == key) return &entry.second;
        }
        return nullptr;
    }
    const Value* Find(const Key& key) const { return const_cast<BucketOrderMap*>(this)->Find(key); }

    // False (and `value` left untouched) when the key is present already.
    bool Insert(const Key& key, Value&& value) {
        if (Find(key) != nullptr) return false;
        Bucket(key).emplace_back(key, std::move(value));  // the back is visited first
        ++size_;
        orderStale_ = true;
        return true;
    }

    // Moves the value out into *out (when given) and removes the key; false when absent.
    bool Erase(const Key& key, Value* out = nullptr) {
        auto& bucket = Bucket(key);
        for (auto it = bucket.begin(); it != bucket.end(); ++it) {
            if (it->first == key) {
                if (out != nullptr) *out = std::move(it->second);
                bucket.erase(it);
                --size_;
                orderStale_ = true;
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& bucket : buckets_) bucket.clear();
        size_ = 0;
        orderStale_ = true;
    }

    // Calls f(key, value) for every entry in enumeration order. The map must not change meanwhile.
    template <typename F>
    void ForEach(F&& f) {
        for (auto& bucket : buckets_) {
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) f(it->first, it->second);
        }
    }

    // The first entry in enumeration order for which pred(key, value) holds, or null.
    template <typename P>
    Value* FindFirst(P&& pred) {
        for (auto& bucket : buckets_) {
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
                if (pred(it->first, it->second)) return &it->second;
            }
        }
        return nullptr;
    }

    // The values in enumeration order, kept until the map next changes: a map that is searched
    // far more often than it changes walks this instead of its buckets.
    const std::vector<Value*>& InOrder() {
        if (orderStale_) {
            order_.clear();
            ForEach([&](const Key&, Value& value) { order_.push_back(&value); });
            orderStale_ = false;
        }
        return order_;
    }

  private:
    std::vector<std::pair<Key, Value>>& Bucket(const Key& key) {
        return buckets_[bucketOf_(key, buckets_.size()) % buckets_.size()];
    }

    std::vector<std::vector<std::pair<Key, Value>>> buckets_;
    BucketOf bucketOf_;
    size_t size_ = 0;
    std::vector<Value*> order_;
    bool orderStale_ = true;
};
