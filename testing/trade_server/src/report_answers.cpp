// The test server's account data for the query, statement, bulletin, transfer and take-delivery
// windows: paged queries over generated rows, daily and monthly statements, member and exchange
// bulletins, bank transfers and their day's list, and take-delivery applications.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "trade_server/trade_server.h"

namespace trade_server {

namespace {

// The separator between field names, as two raw bytes that SplitItems compares as one pair.
const std::string kItemEnd = "\xA1\xC4";

// Splits a list of names at kItemEnd while stepping over whole characters, because a plain search
// could find the separator's bytes across two neighbouring characters. Empty items are dropped, so
// doubled or trailing separators do no harm.
std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte from 0x81 up begins a two-byte character. The bytes B0 A1 C4 E3 are therefore
        // taken as B0A1 and C4E3, and the A1 C4 in the middle does not split them. A lead byte at
        // the very end has no partner and is kept as a single byte.
        if (c >= 0x81 && i + 1 < text.size()) {
            if (text.compare(i, 2, kItemEnd) == 0) {
                if (!item.empty()) out.push_back(item);
                item.clear();
            } else {
                item += text.substr(i, 2);
            }
            // Skips the second byte of the pair; the loop's own step skips the first.
            ++i;
            continue;
        }
        item.push_back(text[i]);
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

// The format must contain exactly one int conversion; results longer than 63 bytes are cut.
std::string Num(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool Contains(const std::string& key, const char* part) { return key.find(part) != std::string::npos; }

// The value of field `key` in generated row `i` (from 0).
std::string FieldValue(const std::string& key, int i) {
    // The first match decides, so exact names stand before the searches for parts of a name. The
    // rows alternate between two values, which gives a listing both directions and both
    // instruments.
    if (key == "exch_code") return i % 2 ? "4042" : "4041";
    if (key == "offset_flag" || key == "b_offset_flag") return i % 2 ? "1" : "0";
    if (key == "bs") return i % 2 ? "s" : "b";
    if (key == "long_short") return i % 2 ? "s" : "l";
    // Every third row gets "2": rows 2, 5, 8 and so on.
    if (key == "access_way") return i % 3 == 2 ? "2" : "1";
    if (key == "in_account_flag") return "1";
    if (key == "serial_no") return Num("S%05d", i + 1);
    if (key == "order_no" || key == "entr_seq") return Num("O%06d", i + 1);
    if (key == "match_no") return Num("M%06d", i + 1);
    if (key == "local_order_no") return Num("L%06d", i + 1);
    if (key == "prod_code") return i % 2 ? "Ag(T+D)" : "Au(T+D)";
    if (key == "variety_id") return "Au99.99";
    if (key == "entr_stat" || key == "order_stat") return "c";
    if (key == "check_stat1" || key == "check_stat2") return "1";
    // From here parts of names decide, and their order matters: "update_time" contains "date" and
    // gets a date, and "can_use_amt" is answered as an amount before the "can_" test for money is
    // reached.
    if (Contains(key, "term_type")) return "03";
    // The remainder keeps the day between 01 and 28, so every date exists; row 28 starts again at
    // 20240101.
    if (Contains(key, "date")) return Num("202401%02d", 1 + i % 28);
    if (Contains(key, "time")) return Num("0930%02d", i % 60);
    if (Contains(key, "amount") || Contains(key, "amt")) return std::to_string(1 + i % 9);
    if (Contains(key, "price")) return Num("%d.50", 400 + i);
    // Three decimals give the client something to round: row 2 gets 10250.456.
    if (Contains(key, "bal") || Contains(key, "fare") || Contains(key, "margin") ||
        Contains(key, "can_") || key == "fee_value" || key == "storage_cost")
        return Num("%d.456", 10000 + 125 * i);
    if (key == "cancel_flag") return "0";
    if (key == "fee_code") return "01";
    if (key == "sub_fee_code") return "0101";
    if (key == "remark") return Num("备注%d", i + 1);
    // An unknown field answers with its own name and row number, such as "abc-1" in the first row,
    // so a value shown in the wrong column can be recognised.
    return key + Num("-%d", i + 1);
}

// Answers one page of a query over `total` generated rows. The request names the columns, and each
// row holds their values in the same order. The values depend only on field and row number, so a
// page reads the same each time it is fetched.
Reply PagedQuery(const Request& request, int total) {
    Reply reply;
    const std::vector<std::string> fields = SplitItems(request.Param("alm_view_field"));
    // A missing or zero page size becomes 1, which keeps the division below valid.
    const int perPage = std::max(1, std::atoi(request.Param("paginal_num").c_str()));
    int page = std::atoi(request.Param("curr_page").c_str());
    // Rounds up: 45 rows at 20 a page make 3 pages.
    const int pages = (total + perPage - 1) / perPage;
    // A page outside the range is moved to the nearest one: of 3 pages, 0 becomes 1 and 9 becomes
    // 3. The inner max keeps the upper bound at 1 when there are no rows, since clamp needs a
    // lower bound that is not above the upper one.
    page = std::clamp(page, 1, std::max(pages, 1));
    std::vector<std::vector<std::string>> rows;
    // Page 3 of 45 rows at 20 a page covers rows 40 to 44; the min stops the last page at the end
    // of the data.
    for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) {
        std::vector<std::string> row;
        for (const std::string& f : fields) row.push_back(FieldValue(f, i));
        rows.push_back(row);
    }
    // The corrected page size and page number are sent back, not the requested ones. Without rows
    // the reply gives page 1 of 0.
    reply.Add("oper_flag", "1")
        .Add("paginal_num", std::to_string(perPage))
        .Add("page_count", std::to_string(pages))
        .Add("curr_page", std::to_string(page))
        .Add("alm_result", ListText(rows));
    return reply;
}

// Builds a row from literal keys and copies the values into it; if a key occurs twice, the later
// value stays.
Row Pairs(std::initializer_list<std::pair<const char*, std::string>> values) {
    Row row;
    for (const auto& [k, v] : values) row[k] = v;
    return row;
}

// Builds the daily or the monthly statement from the same fixed figures. The length of exch_date
// chooses the form, and the form changes the table names, the number of trades and the dates of
// the transfers.
Reply Statement(const Request& request, int monthTrades) {
    const std::string date = request.Param("exch_date");
    // Six digits such as 202401 name a month; any other length is treated as a day.
    const bool month = date.size() == 6;
    // The monthly form of a table has "Month" after its name: AcctSettleRisk becomes
    // AcctSettleRiskMonth. The trade and transfer tables further down bypass this and keep one
    // name in both forms.
    auto key = [&](const std::string& daily, bool hasMonth) {
        return month && hasMonth ? daily + "Month" : daily;
    };
    Reply reply;
    reply.Add("oper_flag", "1");
    reply.Add(key("AcctSettleRisk", true),
              TableText({Pairs({{"acct_no", "C001"}, {"cust_abbr", "测试客户"},
                                {"account_no", "6222020200001234"}, {"risk_index", "12.5%"},
                                {"need_bal", "0"}})}));
    reply.Add(key("AcctSettleFund", true),
              TableText({Pairs({{"last_bal", "1000000"}, {"margin", "125000.5"},
                                {"deli_margin", "0"}, {"curr_bal", "1002345.678"},
                                {"reserve", "0"}, {"base_margin", "50000"},
                                {"curr_can_use", "827345.17"}, {"deli_prepare", "0"},
                                {"long_froz", "0"}, {"take_margin", "0"},
                                {"stor_fare_froz", "0"}, {"last_margin", "120000"},
                                {"last_take_margin", "0"}, {"last_stor_fare_froz", "0"}})}));
    // Outgoing amounts and fees carry a minus sign here, so a client must not subtract them again.
    reply.Add(key("AcctSettleFundDetail", true),
              TableText({Pairs({{"in_bal", "5000"}, {"out_bal", "-2000"}, {"surplus", "1234.5"},
                                {"exch_fare", "-123.45"}, {"defer_fee", "-12.3"}})}));
    std::vector<Row> storage;
    for (int i = 0; i < 3; ++i)
        storage.push_back(Pairs({{"variety_id", i ? "Ag99.99" : "Au99.99"},
                                 {"last_amt", std::to_string(1000 * (i + 1))},
                                 {"curr_can_use", std::to_string(900 * (i + 1))},
                                 {"curr_amt", std::to_string(1000 * (i + 1))}}));
    reply.Add(key("AcctSettleStorage", true), TableText(storage));
    std::vector<Row> defer;
    // The lots add up in every row: the last amount plus 2 opened less 1 closed gives the current
    // one, so the first row goes from 0 to 1 and the fourth from 3 to 4.
    for (int i = 0; i < 4; ++i)
        defer.push_back(Pairs({{"prod_code", i % 2 ? "Ag(T+D)" : "Au(T+D)"},
                               {"long_short", i % 2 ? "s" : "l"},
                               {"last_amt", std::to_string(i)}, {"open_amt", "2"},
                               {"cov_amt", "1"}, {"curr_amt", std::to_string(i + 1)},
                               {"open_price", Num("%d.125", 400 + i)},
                               {"hold_price", Num("%d.5", 401 + i)}}));
    reply.Add(key("AcctSettleDefer", true), TableText(defer));
    // One gain and one loss, so that both signs appear.
    reply.Add(key("AcctSettleSurplus", true),
              TableText({Pairs({{"prod_code", "Au(T+D)"}, {"settle_price", "401.25"},
                                {"market_surplus", "1200"}}),
                         Pairs({{"prod_code", "Ag(T+D)"}, {"settle_price", "5123"},
                                {"market_surplus", "-300.5"}})}));
    std::vector<Row> trades;
    // Only the monthly form follows monthTrades, which lets a caller ask for a long table; a day
    // has 12 trades.
    const int count = month ? monthTrades : 12;
    for (int i = 0; i < count; ++i)
        trades.push_back(Pairs({{"match_no", Num("M%06d", i + 1)},
                                {"order_no", Num("O%06d", i + 1)},
                                {"prod_code", i % 2 ? "Ag(T+D)" : "Au(T+D)"},
                                {"exch_code", i % 2 ? "4042" : "4041"},
                                {"match_price", Num("%d.5", 400 + i % 10)},
                                {"match_amt", std::to_string(1 + i % 5)},
                                {"match_bal", Num("%d000", 400 + i)},
                                {"exch_fare", Num("%d.25", 10 + i % 7)}}));
    reply.Add("AcctSettleMatchFlow", TableText(trades));
    std::vector<Row> flows;
    // A daily statement repeats the requested date in each row. The monthly one uses the fixed
    // days 20231210 to 20231212 whichever month was asked for. The third row differs in its
    // access_way.
    for (int i = 0; i < 3; ++i)
        flows.push_back(Pairs({{"exch_date", month ? Num("202312%02d", 10 + i) : date},
                               {"serial_no", Num("S%05d", i + 1)},
                               {"access_way", i == 2 ? "2" : "1"},
                               {"exch_bal", Num("%d000", i + 1)},
                               {"bk_date", month ? Num("202312%02d", 10 + i) : date},
                               {"bk_seq_no", Num("BK%08d", i + 1)}}));
    reply.Add("AcctSettleFundInOutFlow", TableText(flows));
    return reply;
}

// A URL-encoded UTF-8 text of an ASCII and UTF-8 source.
std::string UrlEncoded(const std::string& utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values and the
    // shift below must give an index from 0 to 15.
    for (unsigned char c : utf8) {
        if (std::isalnum(c)) {
            out.push_back(char(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out.push_back('%');
            // The upper four bits come first: the byte 0xE4 gives 14 and 4, written as %E4.
            // Punctuation is encoded in the same way.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

// Registers the answers of the report and account windows. The handlers capture at most a row
// count and build each reply from constants and the request, so they share no state, need no lock
// and answer a repeated request alike. Nothing a client submits here is remembered.
void TradeServer::AnswerReportTransactions(int queryRows, int monthTrades) {
    On("6002", [queryRows](const Request& r) { return PagedQuery(r, queryRows); });
    On("3069", [](const Request&) {
        Reply reply;
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> row(28);
            // Every column is first filled with its own index, "f0" to "f27", so that a client
            // reading the wrong column shows it. The columns set below then get realistic values.
            for (int j = 0; j < 28; ++j) row[size_t(j)] = Num("f%d", j);
            row[4] = "Au(T+D)";
            row[5] = i % 2 ? "s" : "b";
            row[6] = "401.456";
            row[7] = std::to_string(i + 1);
            row[8] = Num("F%05d", i + 1);
            row[22] = "0.85234";
            rows.push_back(row);
        }
        reply.Add("oper_flag", "1").Add("alm_result", ListText(rows));
        return reply;
    });
    // Describes a report by the names of its tables, which are the daily names Statement uses; the
    // requested report_id is echoed.
    On("6005", [](const Request& r) {
        Reply reply;
        reply.Add("oper_flag", "1")
            .Add("report_id", r.Param("report_id"))
            .Add("report_name", "客户结算单")
            .Add("alm_data_source", ListText({{"AcctSettleRisk"}, {"AcctSettleFund"}}));
        return reply;
    });
    On("6007", [monthTrades](const Request& r) { return Statement(r, monthTrades); });
    // Echoes the operation and always gives the same confirmation date.
    On("2201", [](const Request& r) {
        Reply reply;
        reply.Add("oper_flag", r.Param("oper_flag")).Add("affirm_date", "20231228");
        return reply;
    });
    On("8031", [](const Request& r) {
        Reply reply;
        std::vector<std::vector<std::string>> rows;
        const std::string id = r.Param("bulletin_id");
        for (int i = 1; i <= 3; ++i) {
            const std::string number = Num("B%03d", i);
            // Without an id all three bulletins are listed, otherwise only the one whose number
            // matches, such as B002. An unknown id gives an empty list and not an error.
            if (!id.empty() && id != number) continue;
            // The text mixes non-ASCII characters, spaces and a line break, so the client has to
            // decode all three; the break travels as %0A.
            rows.push_back({number, Num("会员公告%d", i),
                            UrlEncoded("\xE4\xBA\xA4\xE6\x98\x93 notice " + std::to_string(i) +
                                       "\nline 2"),
                            Num("2024010%d 093000", i)});
        }
        reply.Add("oper_flag", "1").Add("alm_result", ListText(rows));
        return reply;
    });
    // Returns one bulletin under whatever seq_no was asked for.
    On("8030", [](const Request& r) {
        Reply reply;
        reply.Add("oper_flag", "1")
            .Add("alm_result",
                 ListText({{r.Param("seq_no"), "交易所公告", UrlEncoded("market notice"),
                            "20240102 080000"}}));
        return reply;
    });
    On("3024", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1").Add("bank_no", "B01");
        return reply;
    });
    // Each transfer gets the same serial number, so a client cannot tell two of them apart by it.
    On("3010", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1").Add("serial_no", "S90001");
        return reply;
    });
    // oper_flag "1" lists the day's transfers; any other value is answered as a transfer just
    // carried out, with its serial number and date.
    On("3021", [](const Request& r) {
        Reply reply;
        reply.Add("oper_flag", r.Param("oper_flag"));
        if (r.Param("oper_flag") == "1") {
            std::vector<std::vector<std::string>> rows;
            for (int i = 0; i < 3; ++i) {
                // Fourteen columns read by position; those not set stay empty. The third row goes
                // in the opposite direction, and the second differs from the others in column 12.
                std::vector<std::string> row(14);
                row[0] = Num("S%05d", i + 1);
                row[4] = "6222020200001234";
                row[5] = "测试银行";
                row[6] = i == 2 ? "取出" : "存入";
                row[7] = Num("%d000.5", i + 1);
                row[8] = "1";
                row[11] = "已发送";
                row[12] = i == 1 ? "否" : "是";
                row[13] = "";
                rows.push_back(row);
            }
            reply.Add("alm_custtype_list", ListText(rows));
        } else {
            reply.Add("serial_no", "S90002").Add("exch_date", "20240102").Add("is_web_trans", "0");
        }
        return reply;
    });
    // Only hands out a fixed address for the client to open; the server itself contacts nothing.
    On("3301", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1").Add("trans_ferin_url", "https://bank.example/pay?id=1");
        return reply;
    });
    // The warehouses cover the cases a client has to tell apart: S01 serves two cities, joined by
    // a comma in one field, S02 has is_take "0", and S03 bears the same name as S01, so only
    // stor_id identifies a warehouse.
    On("1006", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1")
            .Add("htm_stor_info",
                 TableText({Pairs({{"stor_id", "S01"}, {"stor_name", "一号库"}, {"is_take", "1"},
                                   {"city_code", "C01,C02"}, {"addr", "测试路1号"}}),
                            Pairs({{"stor_id", "S02"}, {"stor_name", "二号库"}, {"is_take", "0"},
                                   {"city_code", "C02"}}),
                            Pairs({{"stor_id", "S03"}, {"stor_name", "一号库"}, {"is_take", "1"},
                                   {"city_code", "C01"}})}));
        return reply;
    });
    // C01 and C02 occur in the warehouses of 1006. C09 occurs in none, which gives the client a
    // city with nothing to choose.
    On("1007", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1")
            .Add("htm_code_list",
                 TableText({Pairs({{"city_code", "C01"}, {"city_name", "甲市"}}),
                            Pairs({{"city_code", "C02"}, {"city_name", "乙市"}}),
                            Pairs({{"city_code", "C09"}, {"city_name", "无库市"}})}));
        return reply;
    });
    On("5041", [](const Request&) {
        Reply reply;
        // Each date is a row of its own with a single column.
        reply.Add("oper_flag", "1")
            .Add("alm_take_sheet_date", ListText({{"20231230"}, {"20240102"}, {"20240105"},
                                                  {"20240107"}, {"20240108"}}));
        return reply;
    });
    On("5101", [](const Request& r) {
        Reply reply;
        reply.Add("oper_flag", r.Param("oper_flag"));
        // Only oper_flag "1" brings the application's details; other operations get just their
        // flag back.
        if (r.Param("oper_flag") == "1")
            reply.Add("htm_take_sheet_detail",
                      TableText({Pairs({{"local_sheet_no", "L0001"}, {"sheet_no", "T0001"},
                                        {"variety_id", "Au99.99"}, {"app_amount", "1000"},
                                        {"stor_id", "S01"}, {"stat", "1"},
                                        {"app_date", "20240102"}, {"take_man", "张三"},
                                        {"take_margin", "1234.567"}})}));
        return reply;
    });
    On("5103", [](const Request&) {
        // One application as a row of 37 columns read by position, the unset ones empty. The sheet
        // number, variety and warehouse agree with the application in 5101, and the warehouse's
        // name and address with S01 in 1006.
        std::vector<std::string> sheet(37);
        sheet[1] = "T0001";
        sheet[2] = "C001";
        sheet[3] = "制单员";
        sheet[4] = "测试客户";
        sheet[8] = "Au99.99";
        sheet[9] = "12345";
        sheet[14] = "S01";
        sheet[15] = "一号库";
        sheet[16] = "测试路1号";
        sheet[19] = "张三";
        sheet[20] = "身份证";
        sheet[21] = "110101199001011234";
        sheet[22] = "20240102";
        sheet[25] = "申请提货";
        Reply reply;
        // The inner braces make the sheet the only row of the list.
        reply.Add("oper_flag", "1").Add("alm_take_sheet_detail", ListText({sheet}));
        return reply;
    });
    // A single branch, the same for every request.
    On("9010", [](const Request&) {
        Reply reply;
        reply.Add("oper_flag", "1")
            .Add("htm_branch_info",
                 TableText({Pairs({{"branch_id", "B0001"}, {"branch_name", "测试营业部"}})}));
        return reply;
    });
}

}  // namespace trade_server
