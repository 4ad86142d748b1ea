// Writes the seed corpora of the trading session's fuzz targets with the session's own writers:
//   trading_fuzz_seeds <folder of the corpora>   (trading/session/fuzz/corpus)
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "trading/packet.h"
#include "trading/utility.h"

namespace {

namespace fs = std::filesystem;
using namespace trading;
using Params = std::vector<std::pair<std::string, std::string>>;

// Set by main before the first Write; every seed path is built under it.
fs::path gRoot;

// Creates the target's folder if needed and replaces a seed of the same name. Binary mode matters
// because seeds hold raw bytes, which newline translation would change on Windows. The temporary
// stream is closed at the end of the statement.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(gRoot / target);
    std::ofstream(gRoot / target / name, std::ios::binary) << bytes;
}

// A packet without its length field, as the targets take it.
std::string Unframed(const CPacket& packet) { return packet.Encode().substr(kLengthFieldWidth); }

// Builds a successful reply. Only the transaction code and the parameters differ between seeds;
// the header is cleared first, so fields not set here are zero bytes and the output is the same on
// every run.
CTradePacket Reply(const char* code, const Params& params) {
    tagReqHead head;
    std::memset(&head, 0, sizeof head);
    WriteHeadField(head.serial_no, "0a3f09c1");
    WriteHeadField(head.flag18, "1");
    WriteHeadField(head.tran_code, code);
    WriteHeadField(head.flag25, "1");
    WriteHeadField(head.kind27, "01");
    WriteHeadField(head.kind30, "1");
    WriteHeadField(head.user_id, "10000001");
    CTradePacket packet;
    packet.SetHeader(head);
    packet.SetReply(true);
    packet.SetRspCode("00000000");
    for (const auto& [key, value] : params) packet.AddParameter(key, value);
    return packet;
}

// A push has no request header: it is identified by its name alone, followed by the parameters in
// the order given.
CBroadcastPacket Push(const char* name, const Params& params) {
    CBroadcastPacket packet(name);
    for (const auto& [key, value] : params) packet.AddParameter(key, value);
    return packet;
}

// The compact quotation form: (field, value) pairs with 4-byte big-endian values, in base64.
std::string Zip(const std::vector<std::pair<int, uint32_t>>& fields) {
    std::string bytes;
    for (auto [field, value] : fields) {
        // The field number sits above two low bits that are set to 01: field 4 gives 0x11, field 8
        // gives 0x21. Numbers above 63 would lose their top bits in the cast to one byte.
        bytes.push_back(static_cast<char>((field << 2) | 1));
        // Highest byte first: 30050 is 0x7562 and is written as 00 00 75 62.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(value >> shift));
    }
    // Base64 turns the raw bytes into text that can be a parameter value. Three fields take 15
    // bytes and become 20 characters.
    return base::Base64Encode(bytes);
}

// The second row leaves out "amount", so the seed also covers a table whose rows have different
// keys.
std::string Table() {
    HashtableMsg table;
    table.InsertMap({{"exch_code", "Au99.99"}, {"price", "300.50"}, {"amount", "2"}});
    table.InsertMap({{"exch_code", "Ag(T+D)"}, {"price", "5.1"}});
    return table.ToString();
}

// The outer list mixes a nested list with a plain string, so both kinds of element appear in one
// seed.
std::string List() {
    ArrayListMsg rows;
    ArrayListMsg row;
    row.AddValue("M030000");
    row.AddValue("出入金");
    rows.AddValue(row);
    rows.AddValue("exch_code");
    return rows.ToString();
}

// One push behind the 2-byte length (little-endian) that trading_push reads.
std::string PushRecord(const CBroadcastPacket& packet) {
    // The target puts the marker and the length field back itself, so both are removed here;
    // leaving the marker in would double it.
    const std::string body = Unframed(packet).substr(1);  // without the push marker
    std::string out(2, '\0');
    // Low byte first: a body of 300 bytes (0x012C) gives 2C 01. Two bytes can describe at most
    // 65535, so a longer body would get a wrong length.
    out[0] = static_cast<char>(body.size() & 0xFF);
    out[1] = static_cast<char>(body.size() >> 8);
    return out + body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    gRoot = argv[1];

    // Carries a table and a list as parameter values, so reading its body reaches both nested
    // parsers.
    const CTradePacket login = Reply("8001", {{"rsp_msg", "登录成功"},
                                              {"session_id", "S1"},
                                              {"htm_server_list", Table()},
                                              {"alm_menu", List()}});
    const CTradePacket query =
        Reply("4101", {{"rsp_msg", "ok"}, {"oper_flag", "1"}, {"fund", "1000.5"}});
    const CBroadcastPacket quote = Push("onRecvDeferQuotation", {{"instID", "Au(T+D)"},
                                                                 {"name", "黄金延期"},
                                                                 {"last", "300.5"},
                                                                 {"lastClose", "299"},
                                                                 {"high", "301"},
                                                                 {"low", "298"},
                                                                 {"volume", "1200"},
                                                                 {"quoteTime", "10:15:30"},
                                                                 {"upDownRate", "0.5"}});
    // The same kind of data as the quote above, but packed into sZipBuff instead of one parameter
    // per field, so both quotation forms are seeded.
    const CBroadcastPacket compact =
        Push("onRecvSpotQuotation",
             {{"instID", "Au99.99"}, {"sZipBuff", Zip({{4, 30050}, {5, 29900}, {8, 30100}})}});

    // The first byte is the codec target's mode. Modes 0 and 1 add the length field themselves, so
    // these packets go in without it; mode 2 takes the bytes as they are and needs the full
    // encoding. Modes 3 to 5 parse a bare list, table or body text.
    Write("trading_packet_codec", "reply", std::string(1, '\0') + Unframed(login));
    Write("trading_packet_codec", "push", std::string(1, '\1') + Unframed(quote));
    Write("trading_packet_codec", "framed_reply", std::string(1, '\2') + login.Encode());
    Write("trading_packet_codec", "list", std::string(1, '\3') + List());
    Write("trading_packet_codec", "table", std::string(1, '\4') + Table());
    Write("trading_packet_codec", "body", std::string(1, '\5') + query.BodyText());

    // The target reads records until the input is used up and feeds them to one session, so
    // several pushes can share a seed.
    Write("trading_push", "quotations", PushRecord(quote) + PushRecord(compact));
    // The match repeats the L1 and O1 of the order before it, so the order must come first for the
    // match to refer to a known one. The cancel names L2, which no earlier push in this seed
    // introduces.
    Write("trading_push", "orders",
          PushRecord(Push("onRecvRtnSpotOrder", {{"localOrderNo", "L1"},
                                                 {"orderNo", "O1"},
                                                 {"instID", "Au99.99"},
                                                 {"buyOrSell", "b"},
                                                 {"price", "300"},
                                                 {"amount", "2"},
                                                 {"remainAmount", "2"},
                                                 {"status", "o"}})) +
              PushRecord(Push("onRecvRtnSpotMatch", {{"localOrderNo", "L1"},
                                                     {"orderNo", "O1"},
                                                     {"matchNo", "M1"},
                                                     {"instID", "Au99.99"},
                                                     {"price", "300"},
                                                     {"volume", "2"}})) +
              PushRecord(Push("onRecvRtnDeferOrderCancel",
                              {{"localOrderNo", "L2"}, {"offSetFlag", "0"}})));
    Write(
        "trading_push", "system",
        PushRecord(Push("onSysInit", {{"exch_date", "20240105"}, {"sys_date", "20240105"}})) +
            PushRecord(Push("onSysStatChange", {{"m_sys_stat", "1"}, {"exch_date", "20240105"}})) +
            PushRecord(Push("onNewBourseBulletin", {{"seq_no", "1"}, {"title", "通知"}})) +
            PushRecord(Push("onCustRiskDegreeChange", {{"risk_degree1", "0.8"}})) +
            PushRecord(Push("onRecvRtnDeferInstStateUpdate",
                            {{"instID", "Au(T+D)"}, {"tradeState", "2"}})));
    Write("trading_push", "force_logout",
          PushRecord(Push("onForceLogout", {{"rsp_msg", "重复登录"}})));

    // The first byte chooses the form (modulo 10): even forms go to the shared reply decoder,
    // odd ones to the risk server's.
    const std::string inner = Unframed(query);
    for (int form = 0; form < 8; ++form) {
        // Forms 0 and 1 are decoded as they stand and need the length field; from form 2 on the
        // target adds it before packing. Form 5, for example, is odd and 5 / 2 is 2, so it goes to
        // the risk decoder, encrypted with its reply key.
        const std::string packet = form < 2 ? query.Encode() : inner;
        Write("trading_reply", "form" + std::to_string(form),
              std::string(1, static_cast<char>(form)) + packet);
    }
    // Form 8 sends the rest to the shared decoder as an already packed part. The target derives
    // the flag from its size, 1 + size % 3, so changing the length of this seed also changes how
    // it is decoded.
    Write("trading_reply", "raw_packed", std::string(1, '\x08') + "0000000" + inner);
    return 0;
}
