// What the client hands the formula library beyond its formula tables: the column dictionary of
// the handshake and the keyboard wizard's market list, both in the library's channel records.
#pragma once

#include "formula_manager/host_channel.h"

// The column dictionary of the quote tables as the library reads it (group name -> id -> column
// name), built once from the grid's dictionary; it lives for the whole process because the
// library keeps its address.
const ColumnDictionary& FormulaColumnDictionary();

// Sends the keyboard wizard the instruments of every market (open kind 0x500): copies of the
// records, which the library copies again during the call; they are dropped afterwards.
void SendWizardMarketList();
