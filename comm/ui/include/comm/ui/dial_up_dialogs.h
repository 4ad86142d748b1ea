// The dial-up dialogs: the dial parameters before dialling, the progress of the dial and the
// question whether to hang up. They dial through a DialUpService; the platform's service reports
// that no remote-access service is available, so on this system the connect path reports that
// and connects directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/communication.h"
#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateDialParam = 1000;
inline constexpr ui::UINT kTemplateDialStatus = 1050;
inline constexpr ui::UINT kTemplateDialClose = 129;
// A dial event to the status dialog: wParam the connection state, lParam the error code.
inline constexpr ui::UINT kDialEventMessage = 1801;
// The remote-access service's dial event message.
inline constexpr ui::UINT kRemoteAccessDialEvent = 0xCCCD;
// The status dialog's animation tick (every 500 ms).
inline constexpr std::uintptr_t kDialAnimationTimer = 0x5162;
inline constexpr const char* kDialUpCaption = "拨号网络";
inline constexpr const char* kDefaultNumberText = "<缺省号码>";

enum DialControl : int {
    kIdDialEntryName = 1000,
    kIdDialPhone = 1006,
    kIdDialUser = 1002,
    kIdDialPassword = 1004,
    kIdDialSavePassword = 1009,
    kIdDialIconFrame = 1055,
    kIdDialStatusLabel = 1052,
    kIdDialStatusText = 1053,
    kIdDialHidden = 1000,
};

// The connection states the status dialog follows.
enum class DialState : int {
    kOpenPort = 0,
    kPortOpened = 1,
    kAuthenticate = 5,
    kAuthNotify = 19,
    kLogonNetwork = 21,
    kConnected = 0x2000,
    kDisconnected = 0x2001,
    kStartFailed = -1,
};

// The remote-access dial parameters as the service stores them (1,060 bytes).
struct DialParams {
    uint32_t size = 1060;
    char entryName[257] = {};
    char phoneNumber[129] = {};
    char callbackNumber[129] = {};
    char userName[257] = {};
    char password[257] = {};
    char domain[16] = {};
    uint32_t subEntry = 0;
    uint32_t callbackId = 0;
};
static_assert(sizeof(DialParams) == 1060);

using DialConnection = std::uintptr_t;

// What the dialogs need of a remote-access service.
class DialUpService {
  public:
    virtual ~DialUpService() = default;
    virtual bool Available() const = 0;
    // Starts an asynchronous dial; the events reach DialEventCallback. 0 or an error code.
    virtual unsigned StartDial(const DialParams& params, DialConnection* connection) = 0;
    virtual void HangUp(DialConnection connection) = 0;
    virtual std::string ErrorText(unsigned code) = 0;
};

// The platform's service: none is bound on this system (see the configuration store).
DialUpService& PlatformDialUpService();

// The service's notifier: posts kDialEventMessage to the registered status dialog.
void DialEventCallback(ui::UINT message, int state, unsigned error);

class CDlgDialParam : public CTavBaseDialog {
  public:
    CDlgDialParam(DialParams* params, ui::Window* parent);

    std::string entryName, phoneNumber, userName, password;
    int savePassword = 0;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;

  private:
    DialParams* params_;
};

class CDlgDialStatus : public CTavBaseDialog {
  public:
    CDlgDialStatus(DialConnection* connection, const DialParams& params, DialUpService& service,
                   ui::Window* parent);
    ~CDlgDialStatus() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    int frame() const { return frame_; }
    bool connected() const { return connected_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(std::uintptr_t id);
    void OnDestroy();
    ui::LRESULT OnDialEvent(ui::WPARAM state, ui::LPARAM error);

  private:
    void ShowFrame();
    void SetStatus(ui::UINT textId);

    DialConnection* connection_;
    DialParams params_;
    DialUpService& service_;
    std::string entryName_;
    int frame_ = -1;
    int step_ = 1;
    bool connected_ = false;
};

class CDlgDialClose : public CTavBaseDialog {
  public:
    explicit CDlgDialClose(ui::Window* parent);
    // The focus starts on "否": Enter keeps the line.
    bool OnInitDialog() override;
};

// The dial-up step of the connect path for the entry: 1 when the line is up (or nothing had to be
// dialled), 0 when the user cancelled or the dial failed, -1 when no remote-access service is
// available (the caller then connects directly and reports kDialUpNotAvailableText).
int BringUpDialUp(const std::string& entry, DialUpService& service);
// The same for the system's default entry or the configured one.
int BringUpDialUp(const std::string& entry, bool systemDefault, DialUpService& service);
