#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>
#include <string_view>
#include <vector>

// The proxies (load balancers) whose word on the client's address the
// server takes: a connection from one of them carries requests of many
// clients, each named by the X-Forwarded-For header the proxy adds. From
// anyone else that header is ignored, as any client could write it. The
// sign-in throttle and the per-address sign-in budget count the address
// found here.
class TrustedProxies
{
public:
    TrustedProxies() = default;
    // addresses: IPv4 or IPv6 addresses in text; false and the first one
    // that is no address in *invalid otherwise.
    bool set(const std::vector<std::string> &addresses, std::string *invalid);

    bool isEmpty() const { return m_addresses.empty(); }
    // Whether a connection from peer comes from a trusted proxy.
    bool contains(const std::string &peer) const;

    // The client behind a request from peer. forwardedFor holds the values
    // of its X-Forwarded-For headers in their order. Read from the right, as
    // each proxy appends the address it saw: the nearest address that is not
    // a trusted proxy is the client (a chain of trusted proxies passes it
    // along). An entry that is no address ends the search at the proxy that
    // wrote it, since what stands before it cannot be vouched for.
    std::string clientAddress(const std::string &peer, const std::vector<std::string_view> &forwardedFor) const;

private:
    static bool parse(std::string_view text, boost::asio::ip::address *address);
    bool contains(const boost::asio::ip::address &address) const;

    std::vector<boost::asio::ip::address> m_addresses;
};
