// What the display settings ask of the frame-side host of the page frame, which is built with
// the page frame: the host installs itself here when it starts and removes itself when it ends.
#pragma once

#include <cstdint>

class StockUserInfo;

class SettingsHost {
  public:
    virtual ~SettingsHost() = default;
    // The registered message "Compile Data" with this code and parameter to the frame's window.
    virtual void SendCompileData(int code, std::intptr_t parameter) = 0;
    // True when there is an active page; `stock` then gets its current instrument (may be null).
    virtual bool GetActivePageStock(StockUserInfo** stock) = 0;
};

// Frees the process-wide local data store at shut-down; installed by its owner.
using DiskStoreReleaser = void (*)();
void SetDiskStoreReleaser(DiskStoreReleaser releaser);

// The installed host, or null while there is none.
SettingsHost* GetSettingsHost();
void SetSettingsHost(SettingsHost* host);
