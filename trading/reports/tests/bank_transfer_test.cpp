// The bank transfer window against the test trading server: the confirmation, the fund password
// as its short digest, the card password RSA encrypted with the certificate's key (and nothing
// sent without a certificate), the day's list, the web deposit address checked before opening.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports_fixture.h"
#include "trading/login_transactions.h"
#include "trading/reference_data.h"
#include "trading/reports/bank_transfer.h"

using namespace trading::reports;
using reports_test::ReportsTest;

namespace {

// Drives the transfer window through button messages and checks what reached the test server, the
// message boxes and the browser hook. Setup logs in, makes sure both access way codes exist,
// records addresses in place of opening them, and clears the bank signing, which is shared by the
// whole process. Fill and Click play the user, after which a test reads the server's request log
// and the boxes gathered by the base fixture. The card password is checked by decrypting it with
// the test server's own key. Settings that outlive a window are put back by the test that changes
// them, signing and certificate folder by setup and teardown.
class BankTransferTest : public ReportsTest {
  protected:
    void SetUp() override {
        // The base setup has to run first: it starts the server and writes the settings that Login
        // reads.
        ReportsTest::SetUp();
        ASSERT_TRUE(Login());
        trading::CReferenceData& refs = trading::shell::SessionManager().Refs();
        const int ways = trading::CodeListIndex("access_way");
        if (refs.CodeList(ways).empty()) {  // the session's lists outlive a test
            refs.AddCodeEntry(ways, {"access_way", "1", "存入"});
            refs.AddCodeEntry(ways, {"access_way", "2", "取出"});
        }
        SetBrowserOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        // One test writes a bank number into this shared object and another counts the request
        // that loads it, so every test begins from an empty signing.
        ProcessBankSigning() = BankSigning();
    }
    void TearDown() override {
        // The opener captures this fixture, so it must be unhooked before the fixture is
        // destroyed.
        SetBrowserOpener(nullptr);
        // Takes away the certificate that the card password test installs; left in place, it would
        // spoil that test's first step, which needs none. A folder that does not exist is no error
        // here.
        std::filesystem::remove_all(shell_test::Folder().dir + "Trade");
        ReportsTest::TearDown();
    }
    // The amount in words is a fixed text and does not follow the amount, so only a test that
    // enters 100.5 can check it in the confirmation.
    void Fill(CTradeForm_R1Dlg& dlg, const std::string& amount, const std::string& password) {
        dlg.SetDlgItemText(kAmountEdit, amount);
        dlg.SetDlgItemText(kAmountWords, "壹佰元伍角");
        dlg.SetDlgItemText(kFundPassword, password);
    }
    // The message is sent, not posted, so the button's handler has finished when Click returns and
    // the request log can be read at once.
    void Click(CTradeForm_R1Dlg& dlg, int id) { dlg.SendMessage(ui::WM_COMMAND, ui::WPARAM(id), 0); }
    std::vector<std::string> opened;
};

// The plaintext of the hexadecimal card password, decrypted with the server's key.
std::string DecryptCardPassword(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "4A" becomes 0x4A and 256 digits become 128 bytes. The bound i
    // + 1 < size also copes with an empty text, and an odd last digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const std::string dir = shell_test::Folder().dir;
    shell_test::WriteFile(dir + "card.bin", bytes);
    // The padding mode has to match the one used for encrypting. The key is the private half of
    // server.crt, which the test installs as the bank's certificate.
    std::system(("openssl pkeyutl -decrypt -inkey '" + dir + "server.key' -pkeyopt rsa_padding_mode:pkcs1 -in '" +
                 dir + "card.bin' -out '" + dir + "card.txt' 2>/dev/null")
                    .c_str());
    return shell_test::ReadFile(dir + "card.txt");
}

}  // namespace

// One window goes through refused, declined and accepted transfers in turn, so each click starts
// from the state the one before it left.
TEST_F(BankTransferTest, MoneyInWithTheFundPasswordAsItsDigest) {
    CTradeForm_R1Dlg dlg(nullptr);
    dlg.SetStandAlone(true);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    EXPECT_EQ(dlg.GetWindowText(), "出入金");
    EXPECT_EQ(server_->RequestsOf("3024").size(), 1u);  // the bank signing, once per run
    // Nothing leaves without an amount and a password.
    Click(dlg, kTransferInButton);
    EXPECT_EQ(boxes.back(), "发生金额不能为空");
    Fill(dlg, "100.5", "");
    Click(dlg, kTransferInButton);
    EXPECT_EQ(boxes.back(), "资金密码不能为空");
    Fill(dlg, "100.5", "135790");
    // The fixture's message box hook gives this answer to yes/no boxes; IDNO stops the transfer at
    // the confirmation.
    answer = ui::IDNO;
    Click(dlg, kTransferInButton);
    EXPECT_EQ(boxes.back(), "    转账金额为：100.5, 即 壹佰元伍角, 确实要转账吗?");
    // Emptying the log makes sent[0] below the accepted transfer, not a request made earlier by
    // this window.
    server_->ClearRequests();
    answer = ui::IDYES;
    Click(dlg, kTransferInButton);
    const auto sent = server_->RequestsOf("3021");
    ASSERT_GE(sent.size(), 2u);  // the transfer, then the day's list
    EXPECT_EQ(sent[0].Param("oper_flag"), "2");
    EXPECT_EQ(sent[0].Param("access_way"), "1");
    // Compared as a number, so that "100.5" and "100.50" would both pass.
    EXPECT_EQ(std::stod(sent[0].Param("exch_bal")), 100.5);
    EXPECT_EQ(sent[0].Param("fund_pwd"), trading::Md5Text("135790", true));
    // Sixteen characters are half of the 32 hexadecimal digits of a full MD5 digest.
    EXPECT_EQ(sent[0].Param("fund_pwd").size(), 16u);
    EXPECT_TRUE(sent[0].Param("card_pwd").empty());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "转账成功！"), boxes.end());
    // The password is wiped after a transfer, so another one needs it typed again.
    EXPECT_EQ(dlg.GetDlgItemText(kFundPassword), "");
    // The day's list; a credited serial is recorded once, however often it is listed.
    ASSERT_EQ(dlg.List().GetItemCount(), 3);
    EXPECT_EQ(dlg.List().GetItemText(0, 4), "1,000.50");
    Click(dlg, kRefreshList);
    const std::string records = trading::shell::SessionManager().FormatInOutRecords();
    // The first and the last occurrence fall on the same position, so the refresh has not added
    // the serial a second time.
    EXPECT_EQ(records.find("S00001"), records.rfind("S00001"));
    EXPECT_NE(records.find("-3000.5"), std::string::npos);  // money out is negative
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), reports_test::PicturePath("bank_transfer"));
    dlg.DestroyWindow();
}

TEST_F(BankTransferTest, WithoutBankSigningTheTransferGoesThrough3010) {
    // This is a copy: the change counts only after SetSession, which must come before the window
    // is created because the bank signing is asked for while it opens.
    trading::SessionValues values = trading::shell::AppSettings().Session();
    values.bankTransferMenu = 0;
    trading::shell::AppSettings().SetSession(values);
    CTradeForm_R1Dlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    EXPECT_TRUE(server_->RequestsOf("3024").empty());  // no bank signing to load
    Fill(dlg, "100.5", "135790");
    Click(dlg, kTransferInButton);
    const auto sent = server_->RequestsOf("3010");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("access_way"), "1");
    EXPECT_EQ(std::stod(sent[0].Param("exch_bal")), 100.5);
    EXPECT_EQ(sent[0].Param("fund_pwd"), trading::Md5Text("135790", true));
    EXPECT_EQ(sent[0].Param("branch_id"), "B0001");
    // The transfer itself went out as 3010, so a 3021 in the log can only be the request for the
    // day's list.
    EXPECT_TRUE(server_->RequestsOf("3021").size() >= 1u);  // the list refreshed afterwards
    dlg.DestroyWindow();
    // The settings live on after this test, so the menu value is set back for the tests that
    // expect bank signing.
    values.bankTransferMenu = 1;
    trading::shell::AppSettings().SetSession(values);
}

TEST_F(BankTransferTest, TheCardPasswordTravelsEncryptedAndNeedsTheCertificate) {
    ProcessBankSigning().bankNo = "B01";
    // With this flag money out takes the card password: the request below carries card_pwd and
    // leaves fund_pwd empty.
    ProcessBankSigning().cardPwdForOut = "1";
    CTradeForm_R1Dlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    Fill(dlg, "20", "246810");
    Click(dlg, kTransferOutButton);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "银行证书无法读取，不能转账！");
    // Neither the transfer nor a list refresh was sent, so the first 3021 seen later is the
    // transfer.
    EXPECT_TRUE(server_->RequestsOf("3021").empty());

    const std::string certDir = shell_test::Folder().dir + "Trade/Cert";
    std::filesystem::create_directories(certDir);
    // The test server's certificate stands in for the bank's, since its private key is at hand for
    // decrypting. The same open window finds the file on the next click.
    std::filesystem::copy_file(shell_test::Folder().dir + "server.crt",
                               certDir + "/wqbtC00000000C01.crt",
                               std::filesystem::copy_options::overwrite_existing);
    Fill(dlg, "20", "246810");
    Click(dlg, kTransferOutButton);
    const auto sent = server_->RequestsOf("3021");
    ASSERT_FALSE(sent.empty());
    const std::string card = sent[0].Param("card_pwd");
    EXPECT_EQ(card.size(), 256u);  // one 128-byte block of a 1024-bit key
    EXPECT_EQ(card.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_TRUE(sent[0].Param("fund_pwd").empty());
    EXPECT_EQ(sent[0].Param("access_way"), "2");
    // PKCS#1 padding holds random bytes, so the encrypted text differs from run to run and only
    // the decrypted one can be compared.
    EXPECT_EQ(DecryptCardPassword(card), "246810");
    dlg.DestroyWindow();
}

TEST_F(BankTransferTest, OnlyAWebAddressOfTheServerReachesTheBrowser) {
    EXPECT_TRUE(IsWebAddress("https://bank.example/pay?id=1"));
    EXPECT_TRUE(IsWebAddress("http://10.0.0.1:8080/in"));
    // These cover a wrong scheme, a missing or empty host, a space in the host and a character
    // before the scheme.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https:///x",
                            "http://a b", "ftp://bank", "-https://x"})
        EXPECT_FALSE(IsWebAddress(bad)) << bad;

    std::string url = "https://bank.example/pay?id=1";
    // The web flag in this reply sends the window on to 3301, with the serial S7 taken from the
    // same reply.
    server_->On("3021", [](const trade_server::Request&) {
        trade_server::Reply reply;
        reply.Add("oper_flag", "2").Add("serial_no", "S7").Add("exch_date", "20240102")
            .Add("is_web_trans", "1");
        return reply;
    });
    // The address is captured by reference, so assigning url later changes what the next 3301
    // reply carries.
    server_->On("3301", [&url](const trade_server::Request&) {
        trade_server::Reply reply;
        reply.Add("oper_flag", "1").Add("trans_ferin_url", url);
        return reply;
    });
    CTradeForm_R1Dlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    Fill(dlg, "50", "135790");
    Click(dlg, kTransferInButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], url);
    EXPECT_EQ(server_->RequestsOf("3301").back().Param("serial_no"), "S7");
    url = "file:///etc/passwd";
    Fill(dlg, "50", "135790");
    Click(dlg, kTransferInButton);
    // The count stays at the one address opened before: the file address was answered by the
    // server but not opened.
    EXPECT_EQ(opened.size(), 1u);
    dlg.DestroyWindow();
}
