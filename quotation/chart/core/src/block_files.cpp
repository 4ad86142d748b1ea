// Block files.
#include "chart/block_files.h"

int MergeBlockDefinitions() { return 1; }
