// The receiver of pushed packets: the connection manager hands every packet of the push
// connection to each registered receiver, on the connection's I/O thread.
#pragma once

namespace trading {

class CPacket;

class CPacketReceiver {
  public:
    // Handles one pushed packet; the packet is valid during the call only.
    virtual int OnPush(CPacket& packet) = 0;
    virtual ~CPacketReceiver() = default;
};

}  // namespace trading
