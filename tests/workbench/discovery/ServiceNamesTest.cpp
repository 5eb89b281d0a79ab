#include "discovery/ServiceNames.h"

#include <gtest/gtest.h>

using namespace Larkspan;

namespace {

TEST(ServiceNames, WellKnownPortsAndUnknownOnes)
{
    const std::pair<quint16, const char*> table[] = {
        {20, "File Transfer Protocol (FTP)"},
        {21, "Unknown"},
        {22, "Secure Shell (SSH)"},
        {23, "Telnet"},
        {25, "Simple Mail Transfer Protocol (SMTP)"},
        {587, "Simple Mail Transfer Protocol (SMTP)"},
        {43, "WHOIS"},
        {53, "Domain Name System"},
        {80, "Hyper Text Transfer Protocol (HTTP)"},
        {102, "Microsoft Exchange ISO-TSAP"},
        {110, "Post Office Protocol 3 (POP3)"},
        {995, "Post Office Protocol 3 (POP3)"},
        {119, "NNTP"},
        {123, "Network Time Protocol"},
        {135, "Microsoft RPC EPMAP"},
        {137, "Samba file share"},
        {138, "Samba file share"},
        {139, "Samba file share"},
        {445, "Samba file share"},
        {143, "Internet Message Access Protocol (IMAP)"},
        {993, "Internet Message Access Protocol (IMAP)"},
        {194, "Internet Relay Chat"},
        {443, "Hyper Text Transfer Protocol Secure (HTTPS)"},
        {554, "Real Time Streaming Protocol (RTSP)"},
        {563, "NNTPS"},
        {691, "Microsoft Exchange"},
        {989, "File Transfer Protocol Secure (FTPS)"},
        {990, "File Transfer Protocol Secure (FTPS)"},
        {25564, "Minecraft Server"},
        {25565, "Unknown"},
        {8080, "Unknown"},
        {0, "Unknown"},
        {65535, "Unknown"},
    };
    for (const auto& [port, name] : table) {
        EXPECT_EQ(GetServiceName(port), QString::fromLatin1(name)) << port;
    }
}

} // namespace
