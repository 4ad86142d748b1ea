// The local disk connection: the local store with the shape of the communication library's
// calls, so that the page frame talks to the local data tree as to one more connection. Each
// connect makes one local store, which is the connection handle.
#pragma once

#include <base/runtime_class.h>

#include <cstdint>

#include "common/comm_binding.h"
#include "common/connect_param.h"

class CQXDisk;

// Control codes of SendData.
inline constexpr uint16_t kDiskStoreAnswer = 0x0C11;    // store a received answer
inline constexpr uint16_t kDiskAnswerRequest = 0x0C12;  // answer a request with the given flag
inline constexpr uint16_t kDiskNoOperation = 0x0C13;

// The control block of SendData. Any other control code answers a request with flag 1.
struct DiskSendBlock {
    uint16_t code = 0;
    uint32_t value = 0;  // handed on to the store of answers, not used there
    int32_t length = 0;  // bytes at `packet`
    const char* packet = nullptr;
    int32_t secondWord = 0;  // 0x0C11: the length again; 0x0C12: the dispatch flag
};

class CQXDiskCommunication : public base::Object {
    BASE_RUNTIME_CLASS_ABSTRACT(CQXDiskCommunication, base::Object)
    CQXDiskCommunication() = default;
    ~CQXDiskCommunication() override = default;

    // Makes a store bound to the block's notify window and "TAV Comm Data", writes its handle
    // into the block's handle slot (a live key of a uint32_t) and lists it. 1, or 0 with
    // "内存不足".
    virtual int Init(tagConnectParam* param);
    // 1 when the handle is listed, else 0 with "非法的通讯句柄".
    virtual int IsConnect(TavHandle handle);
    // Releases a listed handle: 1; else 0 with "非法的通讯句柄".
    virtual int Disconnect(TavHandle handle);
    // By the block's control code; the result of the dispatch when it is not 0, else 0 with
    // "一般性错误" (also for storing and the no-op code). `blockSize` is not used.
    virtual int SendData(TavHandle handle, const DiskSendBlock* block, int blockSize);
    // Always 0 with "本版本不支持此功能".
    virtual int SendFile(TavHandle handle, int file);
    // 0 when there is no last error; else 1, and at most size - 1 bytes of it and a NUL.
    virtual int GetLastError(char* buffer, int size);
    // Deletes a listed handle's store and takes it off the list.
    virtual void ReleaseHandle(TavHandle handle);

    // The store of a listed handle, or null (the data jobs call it directly).
    static CQXDisk* FindDisk(TavHandle handle);
};

// The process-wide object, made when the program starts; null once deleted.
CQXDiskCommunication* GetDiskCommunication();
// At shutdown: releases every handle and deletes the object.
void DeleteDiskCommunication();
