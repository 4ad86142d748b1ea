// The objects that travel between the quotation client and the formula library are made and
// freed by one heap, the client's: AllocSharedObject and FreeSharedObject make and free each of
// them by a small type code. They are plain functions so that the formula library can call them
// through the pointers it is given (FormulaAllocProc, FormulaFreeProc).
#pragma once

#include <cstdint>
#include <vector>

#include "common/formula_cell.h"
#include "common/info_index.h"

// Type codes.
enum SharedObjectType : int {
    kSharedBytes = 0,       // value: byte count; n zero bytes
    kSharedInfoIndex = 1,   // value: InfoIndexArray*; one InfoIndex appended to it
    kSharedIndexList = 2,   // value: InfoIndexListArray*; one InfoIndexList appended to it
    kSharedCellBuffer = 3,  // value: source FormulaCellBuffer* or 0; a (deep) copy
    kSharedCellArray = 4,   // value: cell count; FormulaValueCell[n], each without value
    kSharedEmptyText = 5,   // value unused; an empty std::string
    kSharedTextCopy = 6,    // value: source std::string* or 0; a copy of its text
};

using InfoIndexArray = std::vector<InfoIndex*>;

// An index list of the formula manager: it owns the blocks of its array.
struct InfoIndexList {
    int32_t word = 0;
    InfoIndexArray entries;
    int32_t count = 0;

    InfoIndexList() = default;
    InfoIndexList(const InfoIndexList&) = delete;
    InfoIndexList& operator=(const InfoIndexList&) = delete;
    ~InfoIndexList();
};

using InfoIndexListArray = std::vector<InfoIndexList*>;

// The object of `type` made from `value`, or nullptr (bad count, missing array, failed
// allocation, unknown type). Nothing is appended or copied when the allocation fails.
void* AllocSharedObject(intptr_t value, int type);
// Frees what AllocSharedObject made with the same type; nullptr is accepted. An unknown type
// frees nothing. Large freed cell arrays are kept for the next request of the same count.
void FreeSharedObject(void* object, int type);
// Gives the kept cell arrays back to the system (when the charts that used them are gone).
void FreeKeptCellArrays();
