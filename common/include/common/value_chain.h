// Short chains of value nodes that chart data objects attach to instruments. A chain is owned
// through its first node: deleting a node deletes the rest of its chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChainNode {
    ChainNode() = default;
    ~ChainNode();
    ChainNode(const ChainNode&) = delete;
    ChainNode& operator=(const ChainNode&) = delete;

    // The node n + 1 places after this one (n = 0: the next node), or null when the chain is
    // shorter.
    ChainNode* GetNth(int n) const;
    // Hangs `count` new zero nodes behind this node. A node already behind this one is replaced
    // without being freed: use it on fresh nodes only.
    void Append(int count);

    std::intptr_t value = 0;  // a number, or the address of the data the node refers to
    ChainNode* next = nullptr;
};

// Chain heads; owns its chains.
class ChainArray {
  public:
    ChainArray() = default;
    ~ChainArray() { DeleteAll(); }
    ChainArray(const ChainArray&) = delete;
    ChainArray& operator=(const ChainArray&) = delete;

    // A new zero head with three zero nodes behind it, appended to the array.
    ChainNode* NewChain();
    void DeleteAll();

    int GetSize() const { return static_cast<int>(heads_.size()); }
    ChainNode* GetAt(int i) const { return heads_[static_cast<size_t>(i)]; }

  private:
    std::vector<ChainNode*> heads_;
};
