// The short connections of the trading client: connect, send one request, receive one reply,
// disconnect. RSA to the authentication server, Triple DES to the transaction and risk servers,
// plain to the query server; replies plain, gzip or Triple DES by their flag byte.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/blocking_socket.h"
#include "trading/packet.h"
#include "trading/session_env.h"
#include "trading/utility.h"

namespace trading {

// Results of a short exchange.
enum ShortResult : int {
    kShortOk = 0,
    kShortFailed = -1,
    kShortConnectFailed = -100,  // the server (or the proxy) could not be reached
};

// The TCP side of a short point: target address, proxy, socket. Every wait is bounded by the
// exchange's time-out (seconds).
class CTcpShortComm {
  public:
    // Takes the address from the section's "ip" and "port"; 0 for a section, -1 without.
    int Init(CConfig* section);
    void SetIp(const std::string& host, int port);
    void SetProxy(ProxyType type, const std::string& host, int port, const std::string& user,
                  const std::string& password);
    // 0 connected (through the proxy's tunnel when one is set); kShortConnectFailed when the
    // server or proxy cannot be reached; -1 for a missing address or a proxy that refuses.
    int Connect(int timeoutSeconds);
    void DisConnect();
    // The count sent, or -1.
    int SendData(std::string_view bytes, int timeoutSeconds);
    // One reply framed by its 8-digit length field, the field included; 0 or -1.
    int ReceivePacket(std::string* packet, int timeoutSeconds);

    std::string host() const;
    int port() const;

  private:
    mutable std::mutex mutex_;  // the address may be re-pointed while another thread sends
    std::string host_;
    int port_ = 0;
    ProxySettings proxy_;
    net::BlockingSocket socket_;
};

// The protocol of a short point: turns the request into wire bytes and the reply back.
class CTcpShortProcess {
  public:
    virtual ~CTcpShortProcess() = default;
    virtual int Init(CConfig* section);
    // -1 failure; 0 sent nothing (the framework sends the plain encoding); >= 1 sent.
    virtual int SendReq(CPacket& request) = 0;
    // 1 decoded into the response; 0 a plain reply the framework decodes; -1 failure.
    virtual int RecvRsp(const std::string& reply, CPacket& response) = 0;
    // One exchange on a connected socket: 0 when a reply was received and decoded.
    int SendPacket(CPacket& request, CPacket& response, int timeoutSeconds);

    void SetComm(CTcpShortComm* comm) { comm_ = comm; }

  protected:
    // Sends wire bytes within the exchange's time-out: -1, or the count sent (at least 1).
    int SendWire(std::string_view bytes);

    CTcpShortComm* comm_ = nullptr;
    int timeout_ = 5;
};

// A synchronous connection point, as the connection manager keeps it.
class CConnectPointSync {
  public:
    virtual ~CConnectPointSync() = default;
    virtual int Init(CConfig* section) = 0;
    virtual void Close() = 0;
    // 0, kShortConnectFailed, or another non-zero failure.
    virtual int Send(CPacket& request, CPacket& response, int timeoutSeconds) = 0;
    virtual void SetProxy(ProxyType type, const std::string& host, int port,
                          const std::string& user, const std::string& password) = 0;
    // Points later exchanges at another server.
    virtual void SetIp(const std::string& host, int port) = 0;
};

// A short point over the protocol P. One exchange at a time; different points run in parallel.
template <class P>
class CTcpShortCpCli : public CConnectPointSync {
  public:
    int Init(CConfig* section) override {
        CVornGuard guard(mutex_);
        section_ = section;
        if (comm_.Init(section) != 0) return -1;
        process_ = std::make_unique<P>();
        process_->Init(section);
        process_->SetComm(&comm_);
        return 0;
    }
    void Close() override {
        CVornGuard guard(mutex_);
        comm_.DisConnect();
        process_.reset();
    }
    int Send(CPacket& request, CPacket& response, int timeoutSeconds) override {
        CVornGuard guard(mutex_);
        if (!process_) return kShortFailed;  // a point whose initialisation failed
        int rc = comm_.Connect(timeoutSeconds);
        if (rc != 0) return rc == kShortConnectFailed ? kShortConnectFailed : kShortFailed;
        int result = process_->SendPacket(request, response, timeoutSeconds);
        comm_.DisConnect();
        return result;
    }
    void SetProxy(ProxyType type, const std::string& host, int port, const std::string& user,
                  const std::string& password) override {
        comm_.SetProxy(type, host, port, user, password);
    }
    void SetIp(const std::string& host, int port) override { comm_.SetIp(host, port); }

    P* process() { return process_.get(); }
    CTcpShortComm& comm() { return comm_; }

  private:
    std::unique_ptr<P> process_;
    CConfig* section_ = nullptr;
    CTcpShortComm comm_;
    CVornMutex mutex_;
};

// Authentication server: requests RSA-encrypted with the server certificate, replies decrypted
// with the client key of a PKCS#12 file.
class CProcessInterfaceB1C : public CTcpShortProcess {
  public:
    // "private_key" (default "client.pfx"), "public_key" (default "server.crt"), both in the
    // program folder, and "private_pwd", the key file's password.
    int Init(CConfig* section) override;
    int SendReq(CPacket& request) override;
    int RecvRsp(const std::string& reply, CPacket& response) override;

    const std::string& clientKeyPath() const { return clientKey_; }
    const std::string& serverCertPath() const { return serverCert_; }

  private:
    std::string clientKey_;
    std::string serverCert_;
    std::string password_;
};

// Transaction server: requests Triple DES behind the header "%08d%d%s"; replies through the
// shared reply decoder.
class CProcessInterfaceB2C : public CTcpShortProcess {
  public:
    // "SessionID", "3DesKey" (24 characters), "3DesIV" (8 characters).
    int Init(CConfig* section) override;
    int SendReq(CPacket& request) override;
    int RecvRsp(const std::string& reply, CPacket& response) override;

  protected:
    std::string key_;
    std::string iv_;
    std::string sessionId_;
};

// Query server: requests go out plain; replies through the shared reply decoder.
class CProcessInterfaceB3C : public CProcessInterfaceB2C {
  public:
    int SendReq(CPacket&) override { return 0; }
};

// Risk server: requests as the transaction server's; replies decoded with its own rules.
class CProcessInterfaceB4C : public CProcessInterfaceB2C {
  public:
    // Also "ReplyKey", the key of replies with flag 2.
    int Init(CConfig* section) override;
    int RecvRsp(const std::string& reply, CPacket& response) override;

  private:
    std::string replyKey_;
};

// The Triple DES settings of the reply decoder.
struct ReplyKeys {
    std::string keyA;  // flag 2
    std::string keyB;  // flag 3
    std::string iv;
};

// The reply decoder of the transaction and query servers: one per process.
class CSufRecvHandler {
  public:
    void Configure(const ReplyKeys& keys);
    // length < 9: -1. Flag byte (offset 8) 1: gzip; 2: Triple DES with key A; 3: with key B
    // (after the session id); any other value: 0, a plain reply. 1 when decoded, -1 when the
    // reply does not inflate, decrypt or decode.
    int HandleReply(std::string_view reply, CPacket& response);
    int Inflate(std::string_view reply, CPacket& response);
    int Decrypt(std::string_view reply, CPacket& response, const std::string& key);

    std::string GetKeyA() const;
    std::string GetKeyB() const;
    std::string GetIv() const;
    std::string GetSessionId() const { return SessionEnv().SessionId(); }

  private:
    mutable std::mutex mutex_;
    ReplyKeys keys_;
};

}  // namespace trading
