// The named proxies: the dialog that describes one and the list in which one is the default.
#pragma once

#include <ui/ctl_listview.h>
#include <ui/image_list.h>

#include <string>

#include "common/site_info.h"
#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateProxySetting = 130;
inline constexpr ui::UINT kTemplateProxyList = 11020;
inline constexpr const char* kProxySectionPrefix = "代理1-";

enum ProxyControl : int {
    kIdProxyAddress = 1068,
    kIdProxyUser = 1036,
    kIdProxyPort = 1069,
    kIdProxyPassword = 1016,
    kIdProxyName = 1070,
    kIdProxySocks4 = 1093,
    kIdProxySocks5 = 11002,
    kIdProxyHttpConnect = 1092,
    kIdProxyHttpGet = 1094,
    kIdProxySocks4A = 1095,
    kIdProxyListView = 11018,
};

// A named proxy of the configuration file: the record under section = key = name, its
// password protected; false when the file or the record is missing or the name is no proxy's.
bool ReadProxyRecord(const std::string& name, StoredProxyRecord* record);
bool WriteProxyRecord(const std::string& name, const StoredProxyRecord& record);

class CDlgProxySetting : public CTavBaseDialog {
  public:
    explicit CDlgProxySetting(ui::Window* parent);

    std::string address, user, password, name;
    int port = 0;
    int type = 0;
    std::string nameAtOpening;
    std::string sectionName;  // result: "代理1-" + name

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnType(ui::UINT id);
};

class ZORDlgProxyList : public CTavBaseDialog {
  public:
    explicit ZORDlgProxyList(ui::Window* parent);

    bool OnInitDialog() override;
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnMakeDefault();
    void UpdateButtons();
    ui::ListCtrl& List() { return list_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnListDblClk(ui::NMHDR*, ui::LRESULT* result);
    void OnListChanged(ui::NMHDR*, ui::LRESULT* result);

  private:
    int AppendRow(const std::string& section, const StoredProxyRecord& record, int at = -1);
    bool IsDefaultRow(int row) const;
    ui::ListCtrl list_;
    ui::ImageList images_;
};
