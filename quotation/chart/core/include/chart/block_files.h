// Block files: system blocks listed by category in "block.def", user blocks in
// "UsrDefblock.def", the members of each in "<Block folder><name>.blk", and the block market
// 0x1400 whose instruments stand for the blocks.
#pragma once

// Merges the previous system definition and the user definition into a new "block.def" unless
// that merge was done already. Returns 1.
int MergeBlockDefinitions();
