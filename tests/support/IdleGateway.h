#pragma once

#include "platform/PortMappingGateway.h"

namespace LarkspanTest {

// A gateway that is never reached: for tests that only build the UPnP tab.
class TIdleGateway final : public Platform::IPortMappingGateway {
public:
    Platform::TGatewayOutcome AddMapping(quint16, const QString&, const QString&, const std::atomic<bool>&) override
    {
        return {};
    }
    Platform::TGatewayOutcome DeleteMapping(quint16, const QString&, const std::atomic<bool>&) override { return {}; }
    Platform::TGatewayListing ListMappings(const std::atomic<bool>&) override { return {}; }
    void Forget() override {}
};

} // namespace LarkspanTest
