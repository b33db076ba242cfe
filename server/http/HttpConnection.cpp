/*
 * Drives one socket through an asynchronous cycle. It waits for the first bytes, reads the header
 * under the limits, answers Expect: 100-continue and reads the body. It then hands the request to
 * the worker pool and writes the reply back on the socket's executor. After that it either waits
 * for the next request or shuts down and drains. Every handler captures a shared_ptr, so the
 * connection lives while an operation is pending, and its destructor leaves the connection table.
 * The table is told of each step, which lets it choose whom to displace or time out.
 */
#include "http/HttpConnection.h"

#include "http/ApiReply.h"
#include "http/ByteRange.h"
#include "http/ConnectionTable.h"
#include "http/FileSliceBody.h"
#include "http/IncomingRequest.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/http/empty_body.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {
// Bytes of a refused request still read after the answer, so that a client
// busy sending its body reads the refusal instead of a reset connection.
constexpr std::uint64_t kMaxDrainBytes = 16 * 1024 * 1024;
// Together with kMaxDrainBytes this bounds the drain: it ends at two seconds, at 16 MiB or at the
// first error.
constexpr auto kDrainTime = std::chrono::seconds(2);
} // namespace

// m_buffer's maximum size is the header limit plus 64 KiB, which bounds what one client can make
// the connection hold.
HttpConnection::HttpConnection(asio::ip::tcp::socket socket, const RouteTable &routes,
                               const HttpLimits &limits, const TrustedProxies &proxies, asio::thread_pool &workers,
                               ConnectionTable &table)
    : m_stream(std::move(socket))
    , m_buffer(limits.maxHeaderBytes + 64 * 1024)
    , m_routes(routes)
    , m_limits(limits)
    , m_proxies(proxies)
    , m_workers(workers)
    , m_table(table)
{
    beast::error_code ec;
    // If the peer is already gone, the address stays empty.
    const auto remote = m_stream.socket().remote_endpoint(ec);
    if (!ec)
        m_remoteAddress = remote.address().to_string();
}

HttpConnection::~HttpConnection()
{
    // Runs once the last pending handler drops its shared_ptr; since the table only holds a weak
    // pointer, this is what frees the place and the address count.
    m_table.remove(this);
}

void HttpConnection::start()
{
    awaitRequest();
}

void HttpConnection::close()
{
    // The close runs on the socket's executor rather than the caller's thread; the captured
    // shared_ptr keeps the connection alive until then.
    asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        beast::error_code ec;
        self->m_stream.socket().close(ec);
    });
}

// Waits, at most the idle time, for the first bytes of the next request; the
// request's own deadline starts with them.
void HttpConnection::awaitRequest()
{
    // Each request gets a fresh parser, since a Beast parser serves a single message, and the
    // limits are set before any byte is parsed.
    m_parser.emplace();
    IncomingRequest::limit(*m_parser, m_limits);
    // Bytes left over from the previous read, such as a pipelined request, mean the next request
    // has already begun, so the idle wait is skipped.
    if (m_buffer.size() > 0) {
        m_table.requestStarted(this);
        readHeader();
        return;
    }
    m_stream.expires_after(m_limits.idleTimeout);
    // This read only learns that a request has begun; readHeader then parses what it put in the
    // buffer.
    m_stream.async_read_some(m_buffer.prepare(4096),
                             [self = shared_from_this()](beast::error_code ec, std::size_t read) {
                                 if (ec)
                                     return; // idle too long, closed by the client, or stopping
                                 self->m_buffer.commit(read);
                                 self->m_table.requestStarted(self.get());
                                 self->readHeader();
                             });
}

void HttpConnection::readHeader()
{
    // The deadline runs from the first byte through the whole body; readBody does not reset it.
    m_stream.expires_after(m_limits.requestTimeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                self->onHeader(ec);
                            });
}

void HttpConnection::onHeader(beast::error_code ec)
{
    if (ec) {
        // An error with no refusal ends the connection without an answer: no operation is started,
        // so the connection is released.
        if (const auto refusal = IncomingRequest::readFailure(ec))
            refuse(refusal->status, refusal->message);
        return;
    }
    const auto &header = m_parser->get();
    if (const auto refusal = IncomingRequest::headerFailure(header, m_limits)) {
        refuse(refusal->status, refusal->message);
        return;
    }
    // The interim 100 goes only while a body is still expected; the captured proceed keeps that
    // response alive until the write ends.
    if (beast::iequals(header[http::field::expect], "100-continue") && !m_parser->is_done()) {
        auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(m_stream, *proceed,
                          [self = shared_from_this(), proceed](beast::error_code error, std::size_t) {
                              if (!error)
                                  self->readBody();
                          });
        return;
    }
    readBody();
}

void HttpConnection::readBody()
{
    if (m_parser->is_done()) {
        onRequest({});
        return;
    }
    // The deadline set with the first byte still runs.
    http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->onRequest(ec);
    });
}

void HttpConnection::onRequest(beast::error_code ec)
{
    if (ec) {
        // Body read failures take the same refusal mapping as header failures.
        onHeader(ec);
        return;
    }
    // A worker may take any time, so the request deadline stops here; send sets a new one for the
    // write.
    m_stream.expires_never();
    m_table.requestComplete(this);
    http::request<http::string_body> message = m_parser->release();
    // These are kept because the message moves to the worker, and the answer is built later on the
    // socket's side.
    m_keepAlive = message.keep_alive();
    m_head = message.method() == http::verb::head;
    m_range = std::string(message[http::field::range]);

    auto request = IncomingRequest::toRequest(std::move(message), m_remoteAddress, m_proxies);

    // The handler runs on a worker thread, and the reply is posted back to the stream's executor,
    // so socket work never runs on a worker.
    asio::post(m_workers, [self = shared_from_this(), request] {
        self->m_routes.dispatch(request, [self](RouteTable::Reply reply) {
            asio::post(self->m_stream.get_executor(),
                       [self, reply = std::make_shared<RouteTable::Reply>(std::move(reply))]() mutable {
                           self->answer(std::move(*reply));
                       });
        });
    });
}

// Answers a request that cannot be read to its end, then closes.
void HttpConnection::refuse(int status, const QString &message)
{
    // The request was not read to its end, so the connection cannot be reused; HEAD is cleared so
    // the error body is sent.
    m_keepAlive = false;
    m_head = false;
    RouteTable::Reply reply;
    ApiReply::error(reply.response, status, message);
    answer(std::move(reply));
}

void HttpConnection::answer(RouteTable::Reply reply)
{
    if (!reply.filePath.empty()) {
        answerWithFile(std::move(reply));
        return;
    }
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(reply.response.status));
    for (const auto &[name, value] : reply.response.headers)
        message->insert(name, value);
    message->body() = std::move(reply.response.body);
    message->keep_alive(m_keepAlive);
    // Runs before a HEAD body is cleared, so the header carries the length a GET would receive.
    message->prepare_payload();
    if (m_head)
        message->body().clear(); // Content-Length still tells the length
    send(std::move(message));
}

void HttpConnection::answerWithFile(RouteTable::Reply reply)
{
    beast::error_code ec;
    FileSliceBody::value_type body;
    // An open or size failure, for example a deleted file, becomes a 404 answered through the
    // string path.
    body.file.open(reply.filePath.c_str(), beast::file_mode::scan, ec);
    const std::uint64_t size = ec ? 0 : body.file.size(ec);
    if (ec) {
        RouteTable::Reply missing;
        ApiReply::error(missing.response, 404, QStringLiteral("Arquivo não encontrado."));
        answer(std::move(missing));
        return;
    }
    const ByteRange range = ByteRange::parse(m_range, size);
    if (range.kind() == ByteRange::Kind::Unsatisfiable) {
        RouteTable::Reply refused;
        ApiReply::error(refused.response, 416, QStringLiteral("Intervalo de bytes não atendido."));
        refused.response.setHeader("Content-Range", "bytes */" + std::to_string(size));
        answer(std::move(refused));
        return;
    }
    auto message = std::make_shared<http::response<FileSliceBody>>();
    message->version(11);
    for (const auto &[name, value] : reply.response.headers)
        message->insert(name, value);
    message->set(http::field::accept_ranges, "bytes");
    body.offset = range.first();
    body.length = range.length();
    if (range.kind() == ByteRange::Kind::Partial) {
        message->result(http::status::partial_content);
        // Example: first 700 and length 300 of 1000 give "bytes 700-999/1000".
        message->set(http::field::content_range, "bytes " + std::to_string(range.first()) + '-' +
                                                     std::to_string(range.first() + range.length() - 1) +
                                                     '/' + std::to_string(size));
    } else {
        message->result(http::status::ok);
    }
    message->body() = std::move(body);
    message->keep_alive(m_keepAlive);
    // Content-Length comes from FileSliceBody::size, that is the span's length, before a HEAD
    // answer zeroes it.
    message->prepare_payload();
    if (m_head)
        message->body().length = 0;
    send(std::move(message));
}

template<class Message>
void HttpConnection::send(std::shared_ptr<Message> message)
{
    // The write gets its own deadline, so a client that stops reading is cut off.
    m_stream.expires_after(m_limits.requestTimeout);
    http::async_write(m_stream, *message,
                      [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                          if (ec)
                              return;
                          // On a write error nothing more is started, and the connection is
                          // released.
                          if (self->m_keepAlive) {
                              // Marked idle before the wait, so displacement and the idle deadline
                              // treat it as kept alive.
                              self->m_table.waitingForNext(self.get());
                              self->awaitRequest();
                          } else
                              self->closeAfterAnswer();
                      });
}

// Ends the sending side and reads what the client still sends (bounded), so
// that its last answer is not lost to a reset.
void HttpConnection::closeAfterAnswer()
{
    beast::error_code ec;
    // Closing only the sending side ends the answer while the socket can still read.
    m_stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec)
        return;
    // Unread bytes of the refused request are discarded; only their count matters.
    m_buffer.consume(m_buffer.size());
    m_stream.expires_after(kDrainTime);
    drain();
}

void HttpConnection::drain()
{
    m_stream.async_read_some(m_buffer.prepare(64 * 1024),
                             [self = shared_from_this()](beast::error_code ec, std::size_t read) {
                                 self->m_drained += read;
                                 // Returning without a new read lets the last shared_ptr go, so
                                 // the stream is destroyed and its socket closed.
                                 if (ec || self->m_drained > kMaxDrainBytes)
                                     return;
                                 self->m_buffer.consume(self->m_buffer.size());
                                 self->drain();
                             });
}
