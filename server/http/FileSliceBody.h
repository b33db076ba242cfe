#pragma once

#include <boost/beast/core/file.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <algorithm>
#include <cstdint>

// A Beast body that sends part of a file straight from the disk, a block at
// a time, so that serving a picture never holds the picture in memory.
struct FileSliceBody
{
    struct value_type
    {
        boost::beast::file file;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    static std::uint64_t size(const value_type &body) { return body.length; }

    class writer
    {
    public:
        using const_buffers_type = boost::asio::const_buffer;

        template<bool isRequest, class Fields>
        writer(boost::beast::http::header<isRequest, Fields> &, value_type &body)
            : m_body(body)
        {
        }

        void init(boost::beast::error_code &ec)
        {
            m_remaining = m_body.length;
            m_body.file.seek(m_body.offset, ec);
        }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code &ec)
        {
            if (m_remaining == 0) {
                ec = {};
                return boost::none;
            }
            const auto amount = static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining, sizeof m_block));
            const std::size_t read = m_body.file.read(m_block, amount, ec);
            if (ec)
                return boost::none;
            if (read == 0) {
                // The file shrank after its length was announced.
                ec = boost::beast::http::error::short_read;
                return boost::none;
            }
            m_remaining -= read;
            return std::make_pair(const_buffers_type(m_block, read), m_remaining > 0);
        }

    private:
        value_type &m_body;
        std::uint64_t m_remaining = 0;
        char m_block[64 * 1024];
    };
};
