// Start-up constants: the order-flow column set, the lists of the settings dialog.
#include "trading/startup_tables.h"

#include <gtest/gtest.h>

#include "trading/common_helpers.h"

namespace {

using namespace trading;

// Ids, names, widths and alignments are parallel lists, so a column added to one of them must be
// added to the other three.
TEST(StartupTablesTest, OrderFlowColumnSetHasTwelveColumnsInEachList) {
    for (const char* text :
         {kEntrFlowColumnIds, kEntrFlowColumnNames, kEntrFlowColumnWidths, kEntrFlowColumnAligns}) {
        std::vector<std::string> items;
        SplitStdStrings(text, kListSeparator, items, false, false);
        EXPECT_EQ(items.size(), 12u) << text;
    }
    EXPECT_EQ(kProxyTypes.size(), 4u);
    EXPECT_EQ(kNetOperators.size(), 3u);
    EXPECT_STREQ(kNetOperators[1].code, "3");
    EXPECT_NE(RiskDegreeTipMessage(), 0u);
    // The message number must not change between calls, or sender and receiver would wait on
    // different numbers.
    EXPECT_EQ(RiskDegreeTipMessage(), RiskDegreeTipMessage());
}

}  // namespace
