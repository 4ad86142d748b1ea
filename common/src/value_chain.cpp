/*
 * Keeps singly linked chains of nodes and an array that owns their heads; deleting a head frees
 * the whole chain behind it.
 */
#include "common/value_chain.h"

ChainNode::~ChainNode() {
    // Iteratively, so that a long chain cannot exhaust the stack.
    ChainNode* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        ChainNode* following = rest->next;
        // Unlinked first, or the node's own destructor would free the nodes this loop still has to
        // visit.
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

ChainNode* ChainNode::GetNth(int n) const {
    ChainNode* node = next;
    for (int i = 0; i < n && node != nullptr; ++i) node = node->next;
    return node;
}

void ChainNode::Append(int count) {
    ChainNode* tail = this;
    for (int i = 0; i < count; ++i) {
        tail->next = new ChainNode;
        tail = tail->next;
    }
}

ChainNode* ChainArray::NewChain() {
    auto* head = new ChainNode;
    // The head plus three nodes: GetNth(0) is the one after the head, GetNth(2) the last,
    // GetNth(3) null.
    head->Append(3);
    heads_.push_back(head);
    return head;
}

void ChainArray::DeleteAll() {
    for (ChainNode* head : heads_) delete head;
    heads_.clear();
}
