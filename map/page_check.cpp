#include "map/page_check.h"

#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include "map/map_log.h"

namespace korvane {
namespace {

bool CheckableUrl(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The value of header field `name` (lower case) in `lines`, empty when it is not there.
QByteArray Field(const QList<QByteArray>& lines, const QByteArray& name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

PageCheck::PageCheck(const QString& userAgent, QObject* parent) : QObject(parent), userAgent_(userAgent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &PageCheck::DeadlinePassed);
}

PageCheck::~PageCheck()
{
    Drop();
}

void PageCheck::Navigate(const QString& address)
{
    Drop();
    deadline_.stop();
    const QUrl url(address);
    if (address.isEmpty() || !CheckableUrl(url)) {
        QTimer::singleShot(0, this, [this] { emit navigationCompleted(false, 0); });
        return;
    }
    redirects_ = 0;
    // However slowly the server sends, the check ends here.
    deadline_.start(timeoutMs);
    Request(url);
}

void PageCheck::Request(const QUrl& url)
{
    Drop();
    url_ = url;
    header_.clear();
    auto* socket = new QSslSocket(this);
    socket_ = socket;
    // What the socket may hold unread: the header's room and a little.
    socket->setReadBufferSize(kHeaderMax + 1);
    connect(socket, &QSslSocket::readyRead, this, &PageCheck::Arrived);
    connect(socket, &QSslSocket::errorOccurred, this, &PageCheck::Broken);
    connect(socket, &QSslSocket::disconnected, this, &PageCheck::Broken);
    if (url.scheme() == QLatin1String("https")) {
        connect(socket, &QSslSocket::encrypted, this, &PageCheck::Send);
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        connect(socket, &QSslSocket::connected, this, &PageCheck::Send);
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }
}

void PageCheck::Send()
{
    if (!socket_)
        return;
    QByteArray target = url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    const QByteArray host = url_.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + userAgent_.toUtf8()
                   + "\r\nAccept: */*\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
}

void PageCheck::Arrived()
{
    if (!socket_)
        return;
    header_ += socket_->read(kHeaderMax + 1 - header_.size());
    qsizetype end = header_.indexOf("\r\n\r\n");
    if (end < 0)
        end = header_.indexOf("\n\n");
    if (end < 0 || end > kHeaderMax) {
        if (header_.size() > kHeaderMax)
            End(false, 0, QStringLiteral("an answer header longer than %1 bytes").arg(kHeaderMax));
        return;
    }
    QList<QByteArray> lines = header_.left(end).replace("\r\n", "\n").split('\n');
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!lines.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        End(false, 0, QStringLiteral("not an HTTP answer"));
        return;
    }
    lines.removeFirst();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const QByteArray location = Field(lines, "location");
    if (!redirect || location.isEmpty()) {
        End(status >= 200 && status < 300, status, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QUrl next = url_.resolved(QUrl::fromEncoded(location));
    if (++redirects_ > kRedirectsMax)
        End(false, status, QStringLiteral("more than %1 redirects").arg(kRedirectsMax));
    else if (!CheckableUrl(next) || (url_.scheme() == QLatin1String("https") && next.scheme() != url_.scheme()))
        End(false, status, QStringLiteral("a redirect to %1 is not followed").arg(next.toString()));
    else
        Request(next);
}

void PageCheck::Broken()
{
    if (!socket_)
        return;
    // What arrived before the server closed may still hold the whole header.
    if (socket_->bytesAvailable() > 0) {
        Arrived();
        if (!socket_)
            return;
    }
    End(false, 0, socket_->errorString());
}

void PageCheck::DeadlinePassed()
{
    if (socket_)
        End(false, 0, QStringLiteral("no whole answer within %1 ms").arg(timeoutMs));
}

void PageCheck::Drop()
{
    if (!socket_)
        return;
    QSslSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void PageCheck::End(bool success, int status, const QString& failure)
{
    const QUrl url = url_;
    Drop();
    deadline_.stop();
    // A check repeated while offline fails the same way every time: said once.
    const QString outcome = success ? QString() : failure;
    if (!success && outcome != lastFailure_)
        qCInfo(lcMap) << "page check failed:" << url << status << outcome;
    lastFailure_ = outcome;
    emit navigationCompleted(success, status);
}

} // namespace korvane
