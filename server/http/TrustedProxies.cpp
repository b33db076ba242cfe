/*
 * Turns address texts into boost addresses and tests peers against the configured proxies kept in
 * m_addresses. parse trims blanks and folds IPv4-mapped IPv6 into plain IPv4, so one peer compares
 * equal however the listener reports it. set, both contains overloads and clientAddress all go
 * through parse. clientAddress splits every X-Forwarded-For value on commas and walks the entries
 * from the right for as long as each parsed one is a trusted proxy.
 */
#include "http/TrustedProxies.h"

#include <algorithm>

namespace {
// Only spaces and tabs are stripped; header entries after a comma usually start with a space, as
// in "a, b".
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

bool TrustedProxies::parse(std::string_view text, boost::asio::ip::address *address)
{
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address(std::string(trimmed(text)), ec);
    if (ec)
        return false;
    // A dual-stack listener sees IPv4 peers as ::ffff:a.b.c.d.
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        *address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6());
    else
        *address = parsed;
    return true;
}

// Parses into a local list first, so a failing entry leaves the previous proxies in place; an
// empty input list clears them.
bool TrustedProxies::set(const std::vector<std::string> &addresses, std::string *invalid)
{
    std::vector<boost::asio::ip::address> parsed;
    for (const std::string &text : addresses) {
        boost::asio::ip::address address;
        if (!parse(text, &address)) {
            *invalid = text;
            return false;
        }
        parsed.push_back(address);
    }
    m_addresses = std::move(parsed);
    return true;
}

bool TrustedProxies::contains(const boost::asio::ip::address &address) const
{
    return std::find(m_addresses.begin(), m_addresses.end(), address) != m_addresses.end();
}

bool TrustedProxies::contains(const std::string &peer) const
{
    boost::asio::ip::address address;
    // With no proxies configured, the peer text is never parsed.
    return !m_addresses.empty() && parse(peer, &address) && contains(address);
}

std::string TrustedProxies::clientAddress(const std::string &peer,
                                          const std::vector<std::string_view> &forwardedFor) const
{
    boost::asio::ip::address hop;
    // An untrusted or unparsable peer comes back as given, without trimming or mapping.
    if (m_addresses.empty() || !parse(peer, &hop) || !contains(hop))
        return peer;
    std::vector<std::string_view> entries;
    for (std::string_view header : forwardedFor) {
        std::size_t start = 0;
        // Using <= keeps an empty entry for a trailing comma or an empty header: "a," yields "a"
        // and "", and an empty entry then fails to parse.
        while (start <= header.size()) {
            const std::size_t comma = std::min(header.find(',', start), header.size());
            entries.push_back(header.substr(start, comma - start));
            start = comma + 1;
        }
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        boost::asio::ip::address address;
        if (!parse(*entry, &address))
            break;
        hop = address;
        if (!contains(hop))
            break;
    }
    return hop.to_string();
}
