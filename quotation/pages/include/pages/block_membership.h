// Adding an instrument to a block's file and taking it out again, as the block items of the
// context menus and the Insert key do. The file is replaced whole, never rewritten in place.
#pragma once

#include <string>

#include "common/code_info.h"

// Its own name: the chart core's `BlockEdit` names the display settings' block operations.
enum class MembershipEdit { kAdded, kRemoved, kUnchanged, kFailed };

// The instrument joins the end of the block (its file made when missing); kUnchanged when the
// block lists it already, kFailed for an unsafe name or a file that could not be written.
MembershipEdit AddToBlock(const std::string& block, const CodeInfo& code);
// Added when the block does not list it, else taken out.
MembershipEdit ToggleInBlock(const std::string& block, const CodeInfo& code);
