/*
 * Handles picture uploads and serves the stored pictures back. An upload is checked for presence,
 * size and the picture type its bytes reveal. It is then written to the storage directory under a
 * fresh random name and recorded in the arquivos table with the caller's company and name, and the
 * client gets back an address built from the configured base or the request's Host header. The
 * public /files route only serves a name that has both an arquivos row and a file on disk, and
 * sends it with the content type recorded at upload.
 */
#include "resources/StorageRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/Router.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <sodium.h>

using namespace PageCatalog;

namespace {
// Pictures the client can show, by the type their bytes reveal, with the
// file extension they are stored under.
const QHash<QString, QString> kPictureTypes{
    {QStringLiteral("image/png"), QStringLiteral("png")},
    {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
    {QStringLiteral("image/gif"), QStringLiteral("gif")},
    {QStringLiteral("image/webp"), QStringLiteral("webp")},
};

// Draws 16 bytes from libsodium's random generator and hex-encodes them into 32 lowercase
// characters, the exact form the /files route pattern accepts, so every name handed out can be
// fetched back.
QString randomName()
{
    QByteArray bytes(16, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

// The base address the client reached this server at, from its Host header.
QString baseUrlOf(const HttpRequest &req)
{
    // A missing header yields an empty string, which the pattern rejects. The pattern accepts a
    // name or IPv4 address with an optional port (shop.local:8080) or a bracketed IPv6 address
    // with an optional port ([::1]:8080); anything else, such as a header with a slash or a space,
    // is refused before it reaches the returned address.
    const QString host = QString::fromStdString(req.header("Host"));
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    if (!form.match(host).hasMatch())
        throw HttpError::badRequest(QStringLiteral("Cabeçalho Host inválido."));
    return QStringLiteral("http://") + host;
}
} // namespace

StorageRoutes::StorageRoutes(Database &database, QString directory, QString publicUrl)
    : m_database(database)
    , m_directory(std::move(directory))
    , m_publicUrl(std::move(publicUrl))
{
    while (m_publicUrl.endsWith(u'/'))
        m_publicUrl.chop(1);
}

void StorageRoutes::registerRoutes(Router &router)
{
    // Product pictures, piece photos at order entry and in orders, and the
    // company logo are uploaded.
    router.post(
        "/api/Storage/upload", Access::write({kProdutos, kNovoPedido, kPedidos, kConfiguracoes}),
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // An empty directory means storage was not set up, so the upload is refused with 503
            // before the body is looked at.
            if (m_directory.isEmpty())
                throw HttpError(
                    503, QStringLiteral("O armazenamento de arquivos não está configurado neste servidor."));
            const FormField *part = req.formField("file");
            if (!part)
                throw HttpError::badRequest(
                    QStringLiteral("Envie a imagem no campo \"file\" de um formulário multipart."));
            if (part->content.empty())
                throw HttpError::badRequest(QStringLiteral("O arquivo enviado está vazio."));
            // Content is limited to kMaxBytes (5 MiB); the check runs on the raw part before it is
            // copied into a QByteArray.
            if (static_cast<qsizetype>(part->content.size()) > kMaxBytes)
                throw HttpError(413, QStringLiteral("A imagem excede o tamanho máximo de 5 MB."));

            const QByteArray bytes = QByteArray::fromStdString(part->content);
            // The declared type is the sender's claim; the bytes decide.
            const QString type = QMimeDatabase().mimeTypeForData(bytes).name();
            // A file whose bytes show it is, say, plain text is refused even when sent as
            // image/png. The extension stored comes from the detected type, so a PNG named
            // photo.jpg is saved as .png.
            if (!kPictureTypes.contains(type))
                throw HttpError::badRequest(
                    QStringLiteral("Apenas imagens PNG, JPEG, GIF ou WebP são aceitas."));

            // The base address is resolved before anything is written, so a bad Host header
            // rejects the request without leaving a file behind.
            const QString base = m_publicUrl.isEmpty() ? baseUrlOf(req) : m_publicUrl;
            const QString name = randomName() + u'.' + kPictureTypes.value(type);
            // QSaveFile writes to a temporary file and moves it into place only on commit(), so a
            // failed or short write leaves no partial picture under the final name.
            QSaveFile file(QDir(m_directory).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
                qWarning("storage: cannot write %s", qPrintable(file.fileName()));
                throw HttpError(500, QStringLiteral("Não foi possível gravar a imagem. Tente novamente."));
            }
            // The row is written after the file, and it is the row that the /files route checks
            // before serving.
            auto lease = m_database.lease();
            Sql::exec(lease.db(),
                      QStringLiteral("INSERT INTO arquivos (nome, cod_empresa, content_type, tamanho, "
                                     "created_at, created_by) VALUES (?, ?, ?, ?, ?, ?)"),
                      {name, caller.companyId, type, bytes.size(), Sql::now(), caller.username});
            const QString url = base + QStringLiteral("/files/") + name;
            ApiReply::ok(res,
                         QJsonArray{QJsonObject{
                             {"url", url}, {"nome", name}, {"contentType", type}, {"tamanho", bytes.size()}}},
                         QStringLiteral("Imagem enviada com sucesso."));
        });

    // Pictures are shown by address (product lists, receipts), so they are
    // served without a session; their 128-bit random names are the guard.
    router.publicFile(R"(/files/([0-9a-f]{32}\.(png|jpg|gif|webp)))", [this](const HttpRequest &req,
                                                                             HttpResponse &res) {
        // Capture 1 is the whole name with its extension, already limited by the route pattern to
        // 32 hex characters and one of the four picture extensions, so it cannot name a path
        // outside the directory.
        const QString name = QString::fromStdString(req.capture(1));
        QString type;
        {
            // The lease is held only inside this block for the lookup and released before the file
            // system is touched.
            auto lease = m_database.lease();
            QSqlQuery query = Sql::exec(
                lease.db(), QStringLiteral("SELECT content_type FROM arquivos WHERE nome = ?"), {name});
            if (!query.next())
                throw HttpError::notFound(QStringLiteral("Arquivo não encontrado."));
            type = query.value(0).toString();
        }
        const QString path = QDir(m_directory).filePath(name);
        // A row without its file on disk is answered with the same 404 as an unknown name.
        if (!QFileInfo(path).isFile())
            throw HttpError::notFound(QStringLiteral("Arquivo não encontrado."));
        // The type comes from the row recorded at upload, not from the extension in the address.
        res.setHeader("Content-Type", type.toStdString());
        res.setHeader("X-Content-Type-Options", "nosniff");
        // Each upload gets a fresh random name, so the bytes behind a name don't change and
        // clients may cache them for a year.
        res.setHeader("Cache-Control", "public, max-age=31536000, immutable");
        // The router is handed the file's local path, encoded with QFile::encodeName, rather than
        // the bytes.
        return QFile::encodeName(path).toStdString();
    });
}
