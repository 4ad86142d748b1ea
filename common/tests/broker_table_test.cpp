/*
 * Checks how BrokerTable loads broker.ini and finds a broker by Chinese name, English name or
 * seat. A test writes the file into the temporary Setting folder, loads a table and compares the
 * brokers and their seats in order. The last test covers the table shared by the whole process,
 * which LookupBroker makes when it is first needed and FreeBrokerTable drops.
 */
#include "common/broker_table.h"

#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <string>

#include "instrument_fixtures.h"

namespace {

class BrokerTableTest : public instrument_test::InstrumentTest {
  protected:
    std::string Path() { return Setting() + "broker.ini"; }
    static std::vector<std::string> Seats(const QXHKBroker* broker) {
        std::vector<std::string> seats;
        // A null broker gives an empty list, so a failed lookup shows as a mismatch and not as a
        // crash.
        for (int i = 0; broker != nullptr && i < broker->SeatCount(); ++i) {
            seats.push_back(broker->SeatText(i));
        }
        return seats;
    }
};

TEST_F(BrokerTableTest, BrokersAreFoundByNameAndEverySeat) {
    WriteFile(Path(),
              "[BROKER]\r\nNUM=6\r\n[DETAIL]\r\n"
              "NC0=高盛\r\nNE0=Goldman\r\nCS0=1000\r\nCE0=1003\r\nCO0=2001,2002\r\nTEL0=123\r\n"
              "nc1=摩根\r\nNE1=Morgan\r\nCO1=0099\r\n"
              "NC2=高盛\r\nNE2=Other\r\nCS2=5000\r\nCE2=5000\r\n"
              "NC3=瑞银\r\nNE3=Goldman\r\nCO3=12\r\n"
              "NC4=太多\r\nNE4=Many\r\nCS4=1\r\nCE4=300\r\n"
              "NC5=反向\r\nNE5=Reversed\r\nCS5=9\r\nCE5=1\r\nCO5=7,,8\r\n");
    BrokerTable table;
    // Six brokers are announced and four kept: number 2 repeats the Chinese name of number 0, and
    // number 4 spans 300 seats.
    EXPECT_EQ(table.Load(nullptr), 4);

    const QXHKBroker* goldman = table.Lookup("高盛");
    ASSERT_NE(goldman, nullptr);
    // The range CS to CE comes first, both ends included, then the seats listed in CO.
    EXPECT_EQ(Seats(goldman),
              (std::vector<std::string>{"1000", "1001", "1002", "1003", "2001", "2002"}));
    EXPECT_EQ(goldman->Telephone(), "123");
    for (const char* seat : {"1000", "1002", "2002"}) EXPECT_EQ(table.Lookup(seat), goldman);

    // Empty CS and CE read as 0: the seats 0000 and 0099.
    const QXHKBroker* morgan = table.Lookup("Morgan");
    ASSERT_NE(morgan, nullptr);
    EXPECT_EQ(Seats(morgan), (std::vector<std::string>{"0000", "0099"}));

    // A second broker with the same Chinese name is ignored; one with the same English name
    // takes that name over.
    EXPECT_EQ(table.Lookup("Other"), nullptr);
    // The repeated broker is dropped whole, so its seat is unknown too.
    EXPECT_EQ(table.Lookup("5000"), nullptr);
    const QXHKBroker* ubs = table.Lookup("瑞银");
    ASSERT_NE(ubs, nullptr);
    EXPECT_EQ(table.Lookup("Goldman"), ubs);
    // A two-digit seat is two characters and two NUL bytes, found by its text.
    EXPECT_EQ(std::string(ubs->seats[1].data(), 4), std::string("12\0\0", 4));
    EXPECT_EQ(table.Lookup("12"), ubs);

    // Over 200 seats: skipped. A reversed range has no seats of its own, only the listed ones.
    EXPECT_EQ(table.Lookup("Many"), nullptr);
    const QXHKBroker* reversed = table.Lookup("Reversed");
    ASSERT_NE(reversed, nullptr);
    // The empty piece in "7,,8" adds no seat.
    EXPECT_EQ(Seats(reversed), (std::vector<std::string>{"7", "8"}));

    EXPECT_EQ(table.Lookup(""), nullptr);
    EXPECT_EQ(table.Lookup("nobody"), nullptr);
}

TEST_F(BrokerTableTest, SeatNumbersAreExactlyFourCharacters) {
    WriteFile(Path(),
              "[BROKER]\r\nNUM=1\r\n[DETAIL]\r\nNC0=长\r\nNE0=Long\r\nCS0=99998\r\nCE0=99999\r\n"
              "CO0=123456\r\nNC1=ignored\r\n");
    BrokerTable table;
    ASSERT_EQ(table.Load(nullptr), 1);
    const QXHKBroker* broker = table.Lookup("Long");
    ASSERT_NE(broker, nullptr);
    // Longer numbers are cut to their first four characters: 99998 and 99999 both become 9999, and
    // the duplicate stays in the list. NC1 lies beyond NUM=1 and is not loaded.
    EXPECT_EQ(Seats(broker), (std::vector<std::string>{"9999", "9999", "1234"}));
}

TEST_F(BrokerTableTest, MissingFileOrCountGivesAnEmptyTable) {
    BrokerTable table;
    EXPECT_EQ(table.Load(nullptr), -1);
    WriteFile(Path(), "[BROKER]\r\nCOUNT=3\r\n");
    EXPECT_EQ(table.Load(nullptr), -1);
    WriteFile(Path(), "[BROKER]\r\nNUM=-2147483648\r\n");
    // The smallest int is treated like a missing count.
    EXPECT_EQ(table.Load(nullptr), -1);
    EXPECT_TRUE(table.Brokers().empty());
}

TEST_F(BrokerTableTest, ProcessWideTableIsMadeOnFirstUseAndFreedOnRequest) {
    // An earlier test may have left a table loaded from another folder.
    FreeBrokerTable(true);
    WriteFile(Path(), "[BROKER]\r\nNUM=1\r\n[DETAIL]\r\nNC0=汇丰\r\nNE0=HSBC\r\nCO0=1111\r\n");
    ASSERT_NE(LookupBroker("1111"), nullptr);
    EXPECT_EQ(LookupBroker("HSBC"), GetBrokerTable()->Lookup("汇丰"));
    FreeBrokerTable(false);
    // After a free with false a lookup does not make the table again; the free with true below
    // allows it.
    EXPECT_EQ(LookupBroker("HSBC"), nullptr);
    FreeBrokerTable(true);
    EXPECT_NE(LookupBroker("HSBC"), nullptr);  // made and loaded again
    FreeBrokerTable(true);
}

}  // namespace
